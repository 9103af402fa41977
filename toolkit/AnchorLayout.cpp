// SPDX-License-Identifier: GPL-3.0-or-later

#include "AnchorLayout.h"

#include <QLabel>
#include <QWidgetItem>

#include <algorithm>

// One laid-out widget: either placed by place, align and anchors, or, when edit is set, a label
// placed beside that edit.
struct AnchorLayout::Entry {
    std::unique_ptr<QLayoutItem> item;
    // For Align::None its distances to the design size's right and bottom edges are what the
    // anchors keep.
    QRect place;  // at the design size
    Align align = Align::None;
    Anchors anchors = kAnchorsTopLeft;
    QWidget* edit = nullptr;  // a label's edit
    int spacing = 0;
};

// With WA_LayoutOnEntireRect the rect covers the whole widget, so the inset acts only through the
// contents margins; no size constraint leaves the window free to resize.
AnchorLayout::AnchorLayout(QWidget* parent, QSize designSize, int inset) : QLayout(parent), m_designSize(designSize)
{
    parent->setAttribute(Qt::WA_LayoutOnEntireRect);
    setContentsMargins(inset, inset, inset, inset);
    setSizeConstraint(QLayout::SetNoConstraint);
}

AnchorLayout::~AnchorLayout() = default;

void AnchorLayout::addPlaced(QWidget* widget, const QRect& place, Align align, Anchors anchors)
{
    addChildWidget(widget);
    auto entry = std::make_unique<Entry>();
    entry->item = std::make_unique<QWidgetItem>(widget);
    entry->place = place;
    entry->align = align;
    entry->anchors = anchors;
    // The widget sits at its place even before the first layout pass.
    widget->setGeometry(place);
    m_entries.push_back(std::move(entry));
    invalidate();
}

// The label has no place of its own; each pass reads the edit's current geometry, so the edit
// should be laid out earlier in the same pass.
void AnchorLayout::addBeside(QLabel* label, QWidget* edit, int spacing)
{
    addChildWidget(label);
    auto entry = std::make_unique<Entry>();
    entry->item = std::make_unique<QWidgetItem>(label);
    entry->edit = edit;
    entry->spacing = spacing;
    m_entries.push_back(std::move(entry));
    invalidate();
}

// Only the layout's own entries are laid out; a widget added another way
// is left where it is.
void AnchorLayout::addItem(QLayoutItem* item) { delete item; }

QLayoutItem* AnchorLayout::itemAt(int index) const
{
    // Out-of-range indices give null, which ends QLayout's iteration.
    return index >= 0 && index < count() ? m_entries[static_cast<size_t>(index)]->item.get() : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // The caller takes ownership of the released item.
    QLayoutItem* item = m_entries[static_cast<size_t>(index)]->item.release();
    m_entries.erase(m_entries.begin() + index);
    return item;
}

int AnchorLayout::count() const { return static_cast<int>(m_entries.size()); }

QSize AnchorLayout::sizeHint() const { return m_designSize; }

// Zero, so the window can shrink below its design size.
QSize AnchorLayout::minimumSize() const { return QSize(0, 0); }

// Edge-aligned widgets take their places in creation order, then the rest
// fill what is left or keep to their anchors; labels follow their edits.
void AnchorLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // The rect less the inset; edge-aligned widgets consume it.
    QRect free = contentsRect();
    for (const auto& e : m_entries)
        if (e->align == Align::Top || e->align == Align::Bottom)
            place(*e, free, rect);
    for (const auto& e : m_entries)
        if (e->align == Align::None || e->align == Align::Client)
            place(*e, free, rect);
}

void AnchorLayout::place(const Entry& e, QRect& free, const QRect& whole) const
{
    QWidget* widget = e.item->widget();
    if (e.edit) {
        const QSize natural = widget->sizeHint();
        const QRect edit = e.edit->geometry();
        // E.g. edit at x 100, y 10, height 21, spacing 4, natural size 40×13: label at x 56, y 14.
        widget->setGeometry(edit.x() - e.spacing - natural.width(), edit.y() + (edit.height() - natural.height()) / 2,
                            natural.width(), natural.height());
        return;
    }
    QRect g = e.place;
    switch (e.align) {
    case Align::Top:
        g = QRect(free.left(), free.top(), free.width(), e.place.height());
        // E.g. free top 0, height 41: the widget takes 0..40, free then starts at 41.
        free.setTop(free.top() + e.place.height());
        break;
    case Align::Bottom:
        // QRect's bottom is inclusive, hence the +1: bottom 299 and height 30 give top 270, and
        // free ends at 269.
        g = QRect(free.left(), free.bottom() + 1 - e.place.height(), free.width(), e.place.height());
        free.setBottom(free.bottom() - e.place.height());
        break;
    case Align::Client:
        // Client takes what the edges left; the max keeps the size from going negative when they
        // overlap.
        g = QRect(free.left(), free.top(), std::max(free.width(), 0), std::max(free.height(), 0));
        break;
    case Align::None: {
        // E.g. design width 300, left 190, width 100: right is 10; at width 400 a right-only
        // anchor moves it to 400 − 10 − 100 = 290.
        const int right = m_designSize.width() - (e.place.left() + e.place.width());
        const int bottom = m_designSize.height() - (e.place.top() + e.place.height());
        if (e.anchors & AnchorRight) {
            // Anchored both ways, it keeps its left edge and stretches.
            if (e.anchors & AnchorLeft)
                g.setWidth(std::max(whole.width() - right - g.left(), 0));
            else
                g.moveLeft(whole.width() - right - g.width());
        }
        if (e.anchors & AnchorBottom) {
            if (e.anchors & AnchorTop)
                g.setHeight(std::max(whole.height() - bottom - g.top(), 0));
            else
                g.moveTop(whole.height() - bottom - g.height());
        }
        break;
    }
    }
    // Only a changed geometry is set, so an unchanged widget gets no move or resize.
    if (widget->geometry() != g)
        widget->setGeometry(g);
}

// ---- EvenRowsLayout ------------------------------------------------------

EvenRowsLayout::EvenRowsLayout(QWidget* parent, int sideMargin) : QLayout(parent), m_sideMargin(sideMargin)
{
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
}

// The layout owns its items and deletes them.
EvenRowsLayout::~EvenRowsLayout() { qDeleteAll(m_items); }

void EvenRowsLayout::addItem(QLayoutItem* item) { m_items.append(item); }

// QList::value gives null past the end.
QLayoutItem* EvenRowsLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* EvenRowsLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int EvenRowsLayout::count() const { return static_cast<int>(m_items.size()); }

QSize EvenRowsLayout::sizeHint() const { return QSize(); }

void EvenRowsLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // With no items the loop does not run, so n is never a divisor of zero.
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // Integer division tiles rows without gaps: height 100, three rows give tops 0, 33, 66 and
        // bottoms 33, 66, 100.
        const int top = rect.top() + rect.height() * i / n;
        const int bottom = rect.top() + rect.height() * (i + 1) / n;
        if (QWidget* w = m_items[i]->widget())
            w->setGeometry(rect.left() + m_sideMargin, top, rect.width() - 2 * m_sideMargin, bottom - top);
    }
}

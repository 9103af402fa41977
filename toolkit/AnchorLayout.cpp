// SPDX-License-Identifier: GPL-3.0-or-later

#include "AnchorLayout.h"

#include <QLabel>
#include <QWidgetItem>

#include <algorithm>

struct AnchorLayout::Entry {
    std::unique_ptr<QLayoutItem> Item;
    QRect Place;  // at the design size
    Align AlignTo = Align::None;
    Anchors AnchoredTo = kAnchorsTopLeft;
    QWidget* Edit = nullptr;  // a label's edit
    int Spacing = 0;
};

AnchorLayout::AnchorLayout(QWidget* parent, QSize designSize, int inset) : QLayout(parent), FDesignSize(designSize)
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
    entry->Item = std::make_unique<QWidgetItem>(widget);
    entry->Place = place;
    entry->AlignTo = align;
    entry->AnchoredTo = anchors;
    widget->setGeometry(place);
    FEntries.push_back(std::move(entry));
    invalidate();
}

void AnchorLayout::addBeside(QLabel* label, QWidget* edit, int spacing)
{
    addChildWidget(label);
    auto entry = std::make_unique<Entry>();
    entry->Item = std::make_unique<QWidgetItem>(label);
    entry->Edit = edit;
    entry->Spacing = spacing;
    FEntries.push_back(std::move(entry));
    invalidate();
}

// Only the layout's own entries are laid out; a widget added another way
// is left where it is.
void AnchorLayout::addItem(QLayoutItem* item) { delete item; }

QLayoutItem* AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? FEntries[static_cast<size_t>(index)]->Item.get() : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = FEntries[static_cast<size_t>(index)]->Item.release();
    FEntries.erase(FEntries.begin() + index);
    return item;
}

int AnchorLayout::count() const { return static_cast<int>(FEntries.size()); }

QSize AnchorLayout::sizeHint() const { return FDesignSize; }

QSize AnchorLayout::minimumSize() const { return QSize(0, 0); }

// Edge-aligned widgets take their places in creation order, then the rest
// fill what is left or keep to their anchors; labels follow their edits.
void AnchorLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect free = contentsRect();
    for (const auto& e : FEntries)
        if (e->AlignTo == Align::Top || e->AlignTo == Align::Bottom)
            place(*e, free, rect);
    for (const auto& e : FEntries)
        if (e->AlignTo == Align::None || e->AlignTo == Align::Client)
            place(*e, free, rect);
}

void AnchorLayout::place(const Entry& e, QRect& free, const QRect& whole) const
{
    QWidget* widget = e.Item->widget();
    if (e.Edit) {
        const QSize natural = widget->sizeHint();
        const QRect edit = e.Edit->geometry();
        widget->setGeometry(edit.x() - e.Spacing - natural.width(), edit.y() + (edit.height() - natural.height()) / 2,
                            natural.width(), natural.height());
        return;
    }
    QRect g = e.Place;
    switch (e.AlignTo) {
    case Align::Top:
        g = QRect(free.left(), free.top(), free.width(), e.Place.height());
        free.setTop(free.top() + e.Place.height());
        break;
    case Align::Bottom:
        g = QRect(free.left(), free.bottom() + 1 - e.Place.height(), free.width(), e.Place.height());
        free.setBottom(free.bottom() - e.Place.height());
        break;
    case Align::Client:
        g = QRect(free.left(), free.top(), std::max(free.width(), 0), std::max(free.height(), 0));
        break;
    case Align::None: {
        const int right = FDesignSize.width() - (e.Place.left() + e.Place.width());
        const int bottom = FDesignSize.height() - (e.Place.top() + e.Place.height());
        if (e.AnchoredTo & AnchorRight) {
            if (e.AnchoredTo & AnchorLeft)
                g.setWidth(std::max(whole.width() - right - g.left(), 0));
            else
                g.moveLeft(whole.width() - right - g.width());
        }
        if (e.AnchoredTo & AnchorBottom) {
            if (e.AnchoredTo & AnchorTop)
                g.setHeight(std::max(whole.height() - bottom - g.top(), 0));
            else
                g.moveTop(whole.height() - bottom - g.height());
        }
        break;
    }
    }
    if (widget->geometry() != g)
        widget->setGeometry(g);
}

// ---- EvenRowsLayout ------------------------------------------------------

EvenRowsLayout::EvenRowsLayout(QWidget* parent, int sideMargin) : QLayout(parent), FSideMargin(sideMargin)
{
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetNoConstraint);
}

EvenRowsLayout::~EvenRowsLayout() { qDeleteAll(FItems); }

void EvenRowsLayout::addItem(QLayoutItem* item) { FItems.append(item); }

QLayoutItem* EvenRowsLayout::itemAt(int index) const { return FItems.value(index); }

QLayoutItem* EvenRowsLayout::takeAt(int index)
{
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

int EvenRowsLayout::count() const { return static_cast<int>(FItems.size()); }

QSize EvenRowsLayout::sizeHint() const { return QSize(); }

void EvenRowsLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const int top = rect.top() + rect.height() * i / n;
        const int bottom = rect.top() + rect.height() * (i + 1) / n;
        if (QWidget* w = FItems[i]->widget())
            w->setGeometry(rect.left() + FSideMargin, top, rect.width() - 2 * FSideMargin, bottom - top);
    }
}

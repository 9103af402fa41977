// SPDX-License-Identifier: GPL-3.0-or-later

#include "ColorList.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <stdexcept>
#include <string>

namespace {

// The row data role one past Qt::UserRole, holding the colour value as an unsigned int.
constexpr int kColorRole = Qt::UserRole + 1;

// Paints each row as a swatch of its colour and its name; system colours
// are resolved to the desktop's colour each time they are painted.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The swatch is a square 4 pixels shorter than the row, and the text moves right by swatch
        // plus 6; for example, a 20-pixel row gives a 16-pixel swatch and text starting 22 pixels
        // in.
        const int swatch = opt.rect.height() - 4;
        opt.rect.adjust(swatch + 6, 0, 0, 0);
        QStyledItemDelegate::paint(p, opt, index);
        TColor c = ColorToRGB(static_cast<TColor>(index.data(kColorRole).toUInt()));
        // The box is placed by the unshifted option rect, 2 pixels in from its left and top edges.
        QRect box(option.rect.left() + 2, option.rect.top() + 2, swatch, swatch);
        p->fillRect(box, QColor(Red(c), Green(c), Blue(c)));
        p->setPen(option.palette.color(QPalette::Text));
        // Shrunk by one pixel so the one-pixel outline is drawn on the swatch's own pixels.
        p->drawRect(box.adjusted(0, 0, -1, -1));
    }
};

}  // namespace

ColorList::ColorList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new SwatchDelegate(this));
    // The user can move the selection but not clear it.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        // Puts the selection back on the current row when it has been cleared; the blocker stops
        // this reselection from calling this handler again. With no current row, nothing is
        // reselected.
        if (selectedItems().isEmpty() && currentRow() >= 0) {
            const QSignalBlocker block(this);
            item(currentRow())->setSelected(true);
        }
    });
}

void ColorList::setColors(std::span<const TNamedColor> colors)
{
    // Blocked so that listeners never see the emptied list or the rows as they are added.
    const QSignalBlocker block(this);
    clear();
    for (const TNamedColor& c : colors) {
        // The item is made with this list as its parent, so the list owns it; the name is read as
        // UTF-8.
        auto* row = new QListWidgetItem(QString::fromUtf8(c.Name), this);
        row->setData(kColorRole, static_cast<uint>(c.Value));
    }
}

TColor ColorList::colorAt(int row) const
{
    const QListWidgetItem* it = item(row);
    // A missing row raises, including -1 when there is no current row, which is what color()
    // passes in that case.
    if (!it)
        throw std::out_of_range("no colour row " + std::to_string(row));
    return static_cast<TColor>(it->data(kColorRole).toUInt());
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A layout by design places: each widget has a place at 96 dpi (Qt's
// logical pixels, which Qt scales to the screen's density), and on every
// resize it either takes an edge of the free area (top, bottom) or the whole
// free area that the edges leave (client), or keeps its distances to the
// edges its anchors name, stretching where it is anchored to both. A label
// can stand beside the edit it names: its right edge a spacing from the
// edit's left edge, centred on it, at its natural size.
//
// ASSUMPTION: the widget it lays out has Qt::WA_LayoutOnEntireRect set (the
// constructor sets it), so places are in the widget's own coordinates and
// the inset (a frame's width) only shrinks what the edge-aligned widgets
// share.

#include <QLayout>
#include <QRect>

#include <memory>
#include <vector>

class QLabel;

enum class Align { None, Top, Bottom, Client };

enum Anchor : unsigned { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };
using Anchors = unsigned;
constexpr Anchors kAnchorsTopLeft = AnchorLeft | AnchorTop;

class AnchorLayout : public QLayout {
public:
    // Lays out the widget's children within a parent whose design size is
    // given (anchors keep the distances that size gives), shrinking the
    // aligned widgets' area by the inset on each side.
    AnchorLayout(QWidget* parent, QSize designSize, int inset);
    ~AnchorLayout() override;

    // Adds a widget at its design place, in creation order.
    void addPlaced(QWidget* widget, const QRect& place, Align align, Anchors anchors);
    // Adds a label that stands left of its edit, spacing pixels from it.
    void addBeside(QLabel* label, QWidget* edit, int spacing);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry;
    void place(const Entry& entry, QRect& free, const QRect& whole) const;

    QSize m_designSize;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

// Its widgets one a row, the rows sharing the area evenly, a margin free at
// the left and right: the radio buttons of a group.
class EvenRowsLayout : public QLayout {
public:
    EvenRowsLayout(QWidget* parent, int sideMargin);
    ~EvenRowsLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int m_sideMargin;
    QList<QLayoutItem*> m_items;
};

// SPDX-License-Identifier: GPL-3.0-or-later

#include "LayoutPlaces.h"

namespace realprogram {

namespace {

// A place, and how much wider and taller than its design bounds it is.
struct Laid {
    Place At;
    int Wider = 0, Taller = 0;
};

Laid LayWindow(ClientSize client)
{
    const ClientSize design = DesignClientSize();
    return {{0, 0, client.Width, client.Height}, client.Width - design.Width, client.Height - design.Height};
}

// An edge-aligned control takes its parent's growth along its edge and
// moves with the edge it sits on; an unaligned one keeps its distance to the
// edges its anchors name, stretching where it is anchored to both.
Laid Lay(std::size_t row, ClientSize client)
{
    const ControlRow<MainWindow>& c = StoredLayout<MainWindow>::controls()[row];
    const Laid parent = c.at.parent ? Lay(RowOf(c.at.parent), client) : LayWindow(client);
    int wider = 0, taller = 0, right = 0, down = 0;
    switch (c.at.align) {
    case Align::Top: wider = parent.Wider; break;
    case Align::Bottom: wider = parent.Wider; down = parent.Taller; break;
    case Align::Client: wider = parent.Wider; taller = parent.Taller; break;
    case Align::None:
        if (c.at.anchors & AnchorRight)
            ((c.at.anchors & AnchorLeft) ? wider : right) = parent.Wider;
        if (c.at.anchors & AnchorBottom)
            ((c.at.anchors & AnchorTop) ? taller : down) = parent.Taller;
        break;
    }
    const QRect& p = c.at.place;
    const Place at{parent.At.Left + p.left() + right, parent.At.Top + p.top() + down, p.width() + wider,
                   p.height() + taller};
    return {at, wider, taller};
}

// The height of a group box's caption above its items.
constexpr int kGroupCaption = 15;

}  // namespace

ClientSize DesignClientSize()
{
    const QSize size = StoredLayout<MainWindow>::window().clientSize;
    return {size.width(), size.height()};
}

Place PlaceOfRow(std::size_t row, ClientSize client) { return Lay(row, client).At; }

int KindCount()
{
    const auto& choice = std::get<ChoiceRow<MainWindow>>(StoredLayout<MainWindow>::controls()[RowOf(&MainWindow::kindBox)].control);
    return static_cast<int>(choice.items.size());
}

Spot Middle(const Place& p) { return {p.Left + p.Width / 2, p.Top + p.Height / 2}; }

Spot CheckBoxSquare(const Place& p) { return {p.Left + 8, p.Top + p.Height / 2}; }

Spot UpArrow(const Place& p) { return {p.Left + p.Width / 2, p.Top + p.Height / 4}; }

Spot RadioItem(const Place& group, int item, int items)
{
    const int inside = group.Height - kGroupCaption;
    return {group.Left + 40, group.Top + kGroupCaption + inside * (2 * item + 1) / (2 * items)};
}

}  // namespace realprogram

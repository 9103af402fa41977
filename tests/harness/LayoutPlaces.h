// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where Rollbild's window has its controls, read from the window's stored
// layout (ui/MainWindowLayout.cpp), the table the window is built from:
// each control's design place, moved and stretched as its alignment and
// anchors move and stretch it when the window is larger than the layout's
// client area. A control is named by the window's member it fills.
// Positions are layout pixels (96 dpi) from the client area's top-left
// corner; a screen of another density scales them.

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "MainWindowLayout.h"

namespace realprogram {

struct Spot {
    int x, y;
};

struct Place {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

struct ClientSize {
    int Width = 0, Height = 0;
};

// The layout's row of the control that the member holds. Throws
// std::invalid_argument for a member the layout does not fill.
template <class T>
std::size_t RowOf(T* MainWindow::*member)
{
    const auto rows = StoredLayout<MainWindow>::controls();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool found = std::visit(
            [&](const auto& control) {
                if constexpr (std::is_same_v<decltype(control.member), T * MainWindow::*>)
                    return control.member == member;
                else
                    return false;
            },
            rows[i].control);
        if (found)
            return i;
    }
    throw std::invalid_argument("the layout fills no such member");
}

// The client area the layout is made for.
ClientSize DesignClientSize();

// Where the control of a row lies in a client area of that size.
Place PlaceOfRow(std::size_t row, ClientSize client);
template <class T>
Place PlaceOf(T* MainWindow::*member, ClientSize client)
{
    return PlaceOfRow(RowOf(member), client);
}

// How many items the layout gives the kind choice.
int KindCount();

// Where a user clicks: a button's middle; a check box's square, at its
// left end; an up-down's up arrow, in its upper half; an item of a radio
// group, its share of the group below the group's caption, in the middle
// of the item's circle and text.
Spot Middle(const Place& p);
Spot CheckBoxSquare(const Place& p);
Spot UpArrow(const Place& p);
Spot RadioItem(const Place& group, int item, int items);

}  // namespace realprogram

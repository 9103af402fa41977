// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where Rollbild's window has its controls, read from the window's stored
// layout (ui/MainFormLayout.h), the table the window is built from: each
// control's design bounds, moved and stretched as its Align and Anchors
// move and stretch it when the window is larger than the layout's client
// area. Positions are layout pixels (96 dpi) from the client area's
// top-left corner; a screen of another density scales them.

#include <string>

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

// The client area the layout is made for.
ClientSize DesignClientSize();

// Where the control the layout names lies in a client area of that size.
// Throws std::invalid_argument for a name the layout does not have.
Place PlaceOf(const std::string& control, ClientSize client);

// How many items the layout gives a radio group.
int ItemCount(const std::string& group);

// Where a user clicks: a button's middle; a check box's square, at its
// left end; an up-down's up arrow, in its upper half; an item of a radio
// group, its share of the group below the group's caption, in the middle
// of the item's circle and text.
Spot Middle(const Place& p);
Spot CheckBoxSquare(const Place& p);
Spot UpArrow(const Place& p);
Spot RadioItem(const Place& group, int item, int items);

}  // namespace realprogram

// SPDX-License-Identifier: GPL-3.0-or-later

#include "LayoutPlaces.h"
#include "MainFormLayout.h"

#include <stdexcept>

namespace realprogram {

namespace {

// A place, and how much wider and taller than its design bounds it is.
struct Laid {
    Place At;
    int Wider = 0, Taller = 0;
};

int IntSetting(const TLayoutValues& values, const std::string& name)
{
    for (const auto& [key, value] : values)
        if (key == name)
            return std::stoi(value);
    throw std::invalid_argument("the layout sets no " + name);
}

const TComponentSpec& Component(const std::string& name)
{
    for (const TComponentSpec& c : MainFormResource().Components)
        if (c.Name == name)
            return c;
    throw std::invalid_argument("the layout has no control " + name);
}

// An edge-aligned control takes its parent's growth along its edge and
// moves with the edge it sits on; an unaligned one keeps its distance to the
// edges its anchors name, stretching where it is anchored to both.
Laid Lay(const std::string& name, ClientSize client)
{
    const ClientSize design = DesignClientSize();
    if (name.empty())
        return {{0, 0, client.Width, client.Height}, client.Width - design.Width, client.Height - design.Height};
    const TComponentSpec& c = Component(name);
    const Laid parent = Lay(c.Parent, client);
    int wider = 0, taller = 0, right = 0, down = 0;
    switch (c.Align) {
    case alTop: wider = parent.Wider; break;
    case alBottom: wider = parent.Wider; down = parent.Taller; break;
    case alLeft: taller = parent.Taller; break;
    case alRight: taller = parent.Taller; right = parent.Wider; break;
    case alClient: wider = parent.Wider; taller = parent.Taller; break;
    case alNone:
        if (c.Anchors & akRight)
            ((c.Anchors & akLeft) ? wider : right) = parent.Wider;
        if (c.Anchors & akBottom)
            ((c.Anchors & akTop) ? taller : down) = parent.Taller;
        break;
    }
    const Place at{parent.At.Left + c.Bounds.Left + right, parent.At.Top + c.Bounds.Top + down,
                   c.Bounds.Width + wider, c.Bounds.Height + taller};
    return {at, wider, taller};
}

// The height of a group box's caption above its items.
constexpr int kGroupCaption = 15;

}  // namespace

ClientSize DesignClientSize()
{
    const TFormResource& r = MainFormResource();
    return {IntSetting(r.Settings, "ClientWidth"), IntSetting(r.Settings, "ClientHeight")};
}

Place PlaceOf(const std::string& control, ClientSize client) { return Lay(control, client).At; }

int ItemCount(const std::string& group)
{
    int items = 0;
    for (const auto& [key, value] : Component(group).Settings)
        items += key == "Items.Add";
    return items;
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

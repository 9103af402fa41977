// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The stored layout of a window: one table of components, read by the
// loader to build the window. Nothing here runs a handler.

#include <string>
#include <utility>
#include <vector>

#include "Controls.h"
#include "Graphics.h"

class TForm;

// Property or event name and its value, as texts.
using TLayoutValues = std::vector<std::pair<std::string, std::string>>;

// Position and size within the parent's client area, in 96-dpi design units.
struct TDesignBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TComponentSpec {
    std::string Name = {};
    std::string ClassName = {};
    std::string Parent = {};  // "" for the window itself
    TDesignBounds Bounds = {};
    TAlign Align = alNone;
    TAnchors Anchors = akLeft | akTop;
    int TabOrder = -1;  // within the parent; -1 for none
    TLayoutValues Settings = {};
    TLayoutValues Events = {};  // event name, handler name
    const std::vector<TNamedColor>* Colors = nullptr;  // a colour list's rows
};

struct TFormResource {
    std::string ClassName;
    TLayoutValues Settings;  // the window's own
    TLayoutValues Events;
    std::vector<TComponentSpec> Components;  // in creation order
};

// Every window is built from the stored layout of its own class; a class
// without one cannot be created.
extern bool RequireDerivedFormResource;

// Makes a layout known for its class; the pointer must stay valid.
void RegisterFormResource(const TFormResource* resource);
const TFormResource* FindFormResource(const std::string& className);

// Builds the window from the layout registered for the class name: its
// settings, its components with their settings, events and tab order.
// Raises on anything the layout names that does not exist.
void LoadFormFromResource(TForm& form, const std::string& className);

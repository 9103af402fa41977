#pragma once
// The stored layout of a window: one table of components, read by the
// toolkit to build the window. Nothing here runs a handler.

#include <string>
#include <utility>
#include <vector>

#include "Controls.h"

struct TComponentSpec {
    std::string Name;
    std::string ClassName;
    std::string Parent;  // "" for the window itself; for a dialog the window
    int Left = 0, Top = 0, Width = 0, Height = 0;  // 96-dpi design units
    TAlign Align = alNone;
    TAnchors Anchors = akLeft | akTop;
    int TabOrder = -1;
    std::vector<std::pair<std::string, std::string>> Settings;  // property, value
    std::vector<std::pair<std::string, std::string>> Events;    // event, handler
    const std::vector<TNamedColor>* Colors = nullptr;           // colour list rows
};

struct TFormResource {
    std::string ClassName;
    std::vector<std::pair<std::string, std::string>> Settings;  // the window's own
    std::vector<std::pair<std::string, std::string>> Events;
    std::vector<TComponentSpec> Components;  // in creation order
};

// Makes a layout known for its class; the pointer must stay valid.
void RegisterFormResource(const TFormResource* resource);
const TFormResource* FindFormResource(const std::string& className);

// SPDX-License-Identifier: GPL-3.0-or-later

#include "FormResource.h"
#include "Dialogs.h"
#include "ExtraControls.h"
#include "Forms.h"
#include "ImageControls.h"
#include "Runtime.h"
#include "StandardControls.h"
#include "UpDown.h"

#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>

// False by default: a class with no layout then loads as an empty window.
bool RequireDerivedFormResource = false;

namespace {

std::map<std::string, const TFormResource*>& Registry()
{
    // A function-local static is built on first use, so a registration from another file's static
    // initialiser still finds the map.
    static std::map<std::string, const TFormResource*> registry;
    return registry;
}

using Factory = std::function<TComponent*(TComponent*)>;

template <class T>
Factory Make()
{
    return [](TComponent* owner) -> TComponent* { return new T(owner); };
}

const std::map<std::string, Factory>& Classes()
{
    // Only these class names can appear in a layout; any other name makes the loader raise.
    static const std::map<std::string, Factory> classes = {
        {"TPanel", Make<TPanel>()},           {"TLabel", Make<TLabel>()},
        {"TLabeledEdit", Make<TLabeledEdit>()}, {"TUpDown", Make<TUpDown>()},
        {"TRadioGroup", Make<TRadioGroup>()}, {"TColorListBox", Make<TColorListBox>()},
        {"TCheckBox", Make<TCheckBox>()},     {"TButton", Make<TButton>()},
        {"TScrollBox", Make<TScrollBox>()},   {"TImage", Make<TImage>()},
        {"TSavePictureDialog", Make<TSavePictureDialog>()},
    };
    return classes;
}

// The width and height the layout gives a parent, for anchor distances.
TDesignBounds DesignSizeOf(const TFormResource& res, const std::string& parent)
{
    // A parent that names a component uses that component's design bounds. An empty or unmatched
    // name falls back to the window's ClientWidth and ClientHeight settings, and a size that is
    // not set stays 0.
    for (const TComponentSpec& s : res.Components)
        if (s.Name == parent)
            return s.Bounds;
    TDesignBounds window;
    for (const auto& [k, v] : res.Settings) {
        if (k == "ClientWidth")
            window.Width = StrToInt(v);
        if (k == "ClientHeight")
            window.Height = StrToInt(v);
    }
    return window;
}

void WireEvents(TForm& form, TComponent& target, const TLayoutValues& events, const std::string& className)
{
    for (const auto& [event, handler] : events) {
        TNotifyEvent method = form.MethodAddress(handler);
        // A handler the window's class does not know gives an empty event, which is raised as an
        // error.
        if (!method)
            throw EInvalidOperation("Method " + handler + " not found in " + className);
        target.SetEvent(event, std::move(method));
    }
}

void PlaceControl(TForm& form, TControl& control, const TComponentSpec& spec, const TFormResource& res)
{
    TWinControl* parent = &form;
    if (!spec.Parent.empty())
        parent = dynamic_cast<TWinControl*>(form.FindComponent(spec.Parent));
    if (!parent)
        throw EInvalidOperation("Parent " + spec.Parent + " of " + spec.Name + " not found");
    control.SetParent(parent);
    const TDesignBounds& b = spec.Bounds;
    control.SetDesignBounds(b.Left, b.Top, b.Width, b.Height);
    control.SetAlign(spec.Align);
    control.SetAnchors(spec.Anchors);
    control.SetTabOrder(spec.TabOrder);
    const TDesignBounds parentSize = DesignSizeOf(res, spec.Parent);
    // For example, a parent 400 wide and a control at Left 10 with Width 100 gives a right
    // distance of 290.
    control.AnchorRightDistance = parentSize.Width - (b.Left + b.Width);
    control.AnchorBottomDistance = parentSize.Height - (b.Top + b.Height);
}

// Focus moves through each parent's controls by their tab order, entering
// a container where it stands in its parent's order.
void CollectTabOrder(const TWinControl& parent, std::vector<QWidget*>& out)
{
    std::vector<TControl*> children;
    // Controls with a negative tab order are left out; stable_sort keeps creation order among
    // equal orders.
    for (TControl* c : parent.Controls())
        if (c->TabOrder() >= 0)
            children.push_back(c);
    std::stable_sort(children.begin(), children.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* c : children) {
        // A container that takes no focus adds none of its own, but its children follow it in the
        // chain.
        if (c->TakesFocus() && c->Handle())
            out.push_back(c->Handle());
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            CollectTabOrder(*wc, out);
    }
}

}  // namespace

// Registering a second layout for the same class name replaces the first.
void RegisterFormResource(const TFormResource* resource) { Registry()[resource->ClassName] = resource; }

const TFormResource* FindFormResource(const std::string& className)
{
    auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second;
}

void LoadFormFromResource(TForm& form, const std::string& className)
{
    const TFormResource* res = FindFormResource(className);
    if (!res) {
        if (RequireDerivedFormResource)
            throw EResNotFound("Form resource " + className + " not found");
        return;
    }
    // While the window and its components are loading, their events and alignment are held back.
    form.SetLoading(true);
    for (const auto& [name, value] : res->Settings)
        form.SetProperty(name, value);
    WireEvents(form, form, res->Events, className);

    std::vector<TComponent*> created;
    for (const TComponentSpec& spec : res->Components) {
        auto cls = Classes().find(spec.ClassName);
        if (cls == Classes().end())
            throw EInvalidOperation("Class " + spec.ClassName + " not found");
        // Each component is created with the window as its owner.
        TComponent* c = cls->second(&form);
        c->SetName(spec.Name);
        c->SetLoading(true);
        created.push_back(c);
        if (auto* control = dynamic_cast<TControl*>(c))
            PlaceControl(form, *control, spec, *res);
        if (spec.Colors)
            if (auto* list = dynamic_cast<TColorListBox*>(c))
                list->SetColors(*spec.Colors);
        // Settings are applied after placing, and events are wired after the settings, so settings
        // run with no handlers attached.
        for (const auto& [name, value] : spec.Settings)
            c->SetProperty(name, value);
        WireEvents(form, *c, spec.Events, className);
        form.BindComponent(spec.Name, c);
    }
    // Loaded runs only after every component exists, in creation order, so a component can depend
    // on its siblings.
    for (TComponent* c : created)
        c->Loaded();

    std::vector<QWidget*> chain;
    CollectTabOrder(form, chain);
    // Links each widget to the next, so focus follows the collected order.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    // Loading has to end before aligning, because the window skips alignment while it is loading.
    for (TComponent* c : created)
        c->SetLoading(false);
    form.SetLoading(false);
    form.AlignControls();
}

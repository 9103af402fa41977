#include "FormResource.h"
#include "Forms.h"
#include "QtBridge.h"
#include "Runtime.h"

#include <algorithm>

#include <functional>
#include <map>

namespace {

std::map<std::string, const TFormResource*>& Registry()
{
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
void DesignSizeOf(const TFormResource& res, const std::string& parent, int& w, int& h)
{
    for (const TComponentSpec& s : res.Components)
        if (s.Name == parent) {
            w = s.Width;
            h = s.Height;
            return;
        }
    w = h = 0;
    for (const auto& [k, v] : res.Settings) {
        if (k == "ClientWidth")
            w = StrToInt(v);
        if (k == "ClientHeight")
            h = StrToInt(v);
    }
}

// Focus moves through each parent's controls by their tab order, entering
// a container where it stands in its parent's order.
void CollectTabOrder(TWinControl& parent, std::vector<QWidget*>& out)
{
    std::vector<TControl*> children;
    for (TControl* c : parent.Controls())
        if (c->TabOrder() >= 0)
            children.push_back(c);
    std::stable_sort(children.begin(), children.end(),
                     [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl* c : children) {
        if (c->TakesFocus() && c->Handle())
            out.push_back(c->Handle());
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            CollectTabOrder(*wc, out);
    }
}

}  // namespace

void RegisterFormResource(const TFormResource* resource) { Registry()[resource->ClassName] = resource; }

const TFormResource* FindFormResource(const std::string& className)
{
    auto it = Registry().find(className);
    return it == Registry().end() ? nullptr : it->second;
}

void TForm::LoadFromResource(const std::string& className)
{
    const TFormResource* res = FindFormResource(className);
    if (!res) {
        if (RequireDerivedFormResource)
            throw EResNotFound("Form resource " + className + " not found");
        return;
    }
    SetLoading(true);
    for (const auto& [name, value] : res->Settings)
        SetProperty(name, value);
    for (const auto& [event, handler] : res->Events) {
        TNotifyEvent method = MethodAddress(handler);
        if (!method)
            throw EInvalidOperation("Method " + handler + " not found in " + className);
        SetEvent(event, std::move(method));
    }

    std::vector<TComponent*> created;
    for (const TComponentSpec& spec : res->Components) {
        auto cls = Classes().find(spec.ClassName);
        if (cls == Classes().end())
            throw EInvalidOperation("Class " + spec.ClassName + " not found");
        TComponent* c = cls->second(this);
        c->SetName(spec.Name);
        c->SetLoading(true);
        created.push_back(c);
        if (auto* control = dynamic_cast<TControl*>(c)) {
            TWinControl* parent = this;
            if (!spec.Parent.empty())
                parent = dynamic_cast<TWinControl*>(FindComponent(spec.Parent));
            if (!parent)
                throw EInvalidOperation("Parent " + spec.Parent + " of " + spec.Name + " not found");
            control->SetParent(parent);
            control->SetDesignBounds(spec.Left, spec.Top, spec.Width, spec.Height);
            control->SetAlign(spec.Align);
            control->SetAnchors(spec.Anchors);
            control->SetTabOrder(spec.TabOrder);
            int pw = 0, ph = 0;
            DesignSizeOf(*res, spec.Parent, pw, ph);
            control->AnchorRightDistance = pw - (spec.Left + spec.Width);
            control->AnchorBottomDistance = ph - (spec.Top + spec.Height);
        }
        if (spec.Colors)
            if (auto* list = dynamic_cast<TColorListBox*>(c))
                list->SetColors(*spec.Colors);
        for (const auto& [name, value] : spec.Settings)
            c->SetProperty(name, value);
        for (const auto& [event, handler] : spec.Events) {
            TNotifyEvent method = MethodAddress(handler);
            if (!method)
                throw EInvalidOperation("Method " + handler + " not found in " + className);
            c->SetEvent(event, std::move(method));
        }
        BindComponent(spec.Name, c);
    }
    for (TComponent* c : created)
        c->Loaded();

    std::vector<QWidget*> chain;
    CollectTabOrder(*this, chain);
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    for (TComponent* c : created)
        c->SetLoading(false);
    SetLoading(false);
    AlignControls();
}

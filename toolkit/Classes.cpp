// SPDX-License-Identifier: GPL-3.0-or-later

#include "Classes.h"
#include "Runtime.h"

#include <cstdio>

// ---- The event guard ----------------------------------------------------

namespace {

// A function-local static, so the handler exists on first use from any file, whatever the order of
// static initialisation; it stays empty until SetEventErrorHandler installs one.
TEventErrorHandler& ErrorHandler()
{
    static TEventErrorHandler handler;
    return handler;
}

void Report(const std::exception& e)
{
    // An empty std::function tests false, so without an installed handler the message goes to
    // standard error.
    if (ErrorHandler())
        ErrorHandler()(e);
    else
        std::fprintf(stderr, "%s\n", e.what());
}

}  // namespace

void SetEventErrorHandler(TEventErrorHandler handler) { ErrorHandler() = std::move(handler); }

void GuardEvent(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        Report(e);
    } catch (...) {
        // A thrown value that is no std::exception still reaches the handler, wrapped in an
        // Exception with a fixed message, so the handler always receives a std::exception.
        Report(Exception("Unknown error"));
    }
}

void FireEvent(const TNotifyEvent& event, TObject* sender)
{
    // An empty handler is skipped without entering the guard; the lambda captures event and sender
    // by reference, which holds because it runs before FireEvent returns.
    if (event)
        GuardEvent([&] { event(sender); });
}

// ---- TComponent ---------------------------------------------------------

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    // The new component registers with its owner while its own constructor is still running, and
    // from then on the owner's destructor frees it.
    if (owner)
        owner->Adopt(this);
}

TComponent::~TComponent() { DestroyComponents(); }

// FComponentList keeps raw pointers for lookup in creation order, and FOwned holds the same
// objects for freeing; both grow together, so the back of each is always the same component.
void TComponent::Adopt(TComponent* child)
{
    FComponentList.push_back(child);
    FOwned.emplace_back(child);
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component)
{
    component->FOwner = this;
    Adopt(component.release());
}

void TComponent::DestroyComponents()
{
    // Each component is removed from both lists before it is destroyed, so a destructor that walks
    // this owner's lists never meets the dying component; popping from the back frees the last
    // created first.
    while (!FOwned.empty()) {
        std::unique_ptr<TComponent> last = std::move(FOwned.back());
        FOwned.pop_back();
        FComponentList.pop_back();
        last.reset();
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // A linear search in creation order: with duplicate names the first one created wins, and an
    // unnamed component matches an empty name.
    for (TComponent* c : FComponentList)
        if (c->Name() == name)
            return c;
    return nullptr;
}

void TComponent::UnknownProperty(const std::string& name) const
{
    throw EInvalidOperation(std::string(ClassName()) + " " + Name() + " has no property " + name);
}

void TComponent::BadValue(const std::string& property, const std::string& text) const
{
    throw EInvalidOperation(std::string(ClassName()) + " " + Name() + ": \"" + text + "\" is no value of " + property);
}

void TComponent::SetProperty(const std::string& name, const std::string&) { UnknownProperty(name); }

void TComponent::SetEvent(const std::string& name, TNotifyEvent handler)
{
    // The name is matched against those given to PublishEvent, and the handler is moved into the
    // member whose address was stored there.
    for (const auto& [published, event] : FEvents)
        if (published == name) {
            *event = std::move(handler);
            return;
        }
    throw EInvalidOperation(std::string(ClassName()) + " " + Name() + " has no event " + name);
}

bool TComponent::BoolValue(const std::string& property, const std::string& text) const
{
    return EnumValue<bool>(property, text, {{"true", true}, {"false", false}});
}

int TComponent::IntValue(const std::string& property, const std::string& text) const
{
    // A text that TryStrToInt rejects raises through BadValue, so value is only returned once it
    // has been parsed.
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        BadValue(property, text);
    return value;
}

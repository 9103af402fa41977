// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The object and component base: ownership by name, properties and events
// as the stored layout gives them, and the guard every event runs under.

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject*)>;

// Where an error that escapes an event goes. The application installs its
// standard error report here; without one the error is written to stderr.
using TEventErrorHandler = std::function<void(const std::exception&)>;
void SetEventErrorHandler(TEventErrorHandler handler);

// Runs the work of one event. An error that escapes it goes to the event
// error handler instead of unwinding through the widget toolkit.
void GuardEvent(const std::function<void()>& work);
// Runs an event handler, if one is set, under the guard.
void FireEvent(const TNotifyEvent& event, TObject* sender);

// Owns the components created on it and frees them with itself, last
// created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    const char* ClassName() const override { return "TComponent"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    TComponent* Owner() const { return FOwner; }
    TComponent* FindComponent(const std::string& name) const;
    const std::vector<TComponent*>& Components() const { return FComponentList; }
    // Takes over a component made without an owner.
    void InsertComponent(std::unique_ptr<TComponent> component);

    // A property of the stored layout, given as text. Unknown names raise.
    virtual void SetProperty(const std::string& name, const std::string& value);
    // An event of the stored layout, by its published name; unknown names raise.
    void SetEvent(const std::string& name, TNotifyEvent handler);
    // After the whole layout is read: resolve references to other components.
    virtual void Loaded() {}
    bool Loading() const { return FLoading; }
    void SetLoading(bool loading) { FLoading = loading; }

protected:
    // Frees the owned components now (last created first).
    void DestroyComponents();
    [[noreturn]] void UnknownProperty(const std::string& name) const;
    // Makes an event settable from the stored layout under its name.
    void PublishEvent(const char* name, TNotifyEvent& event) { FEvents.emplace_back(name, &event); }

    // Layout values are texts, read strictly: a text that names no value
    // raises, as an unknown property name does.
    bool BoolValue(const std::string& property, const std::string& text) const;
    int IntValue(const std::string& property, const std::string& text) const;
    template <class E>
    E EnumValue(const std::string& property, const std::string& text,
                std::initializer_list<std::pair<const char*, E>> names) const
    {
        for (const auto& [name, value] : names)
            if (text == name)
                return value;
        BadValue(property, text);
    }

private:
    [[noreturn]] void BadValue(const std::string& property, const std::string& text) const;
    void Adopt(TComponent* child);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponentList;
    std::vector<std::unique_ptr<TComponent>> FOwned;
    bool FLoading = false;
    std::vector<std::pair<std::string, TNotifyEvent*>> FEvents;
};

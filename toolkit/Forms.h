// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window: a windowed control with a caption, a size and a place on the
// desktop, built from the stored layout of its class.

#include <functional>
#include <string>

#include "Controls.h"

enum TPosition { poDesigned, poDesktopCenter, poScreenCenter };
enum TWindowState { wsNormal, wsMaximized, wsFullScreen };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }
    void SetCaption(const std::string& c) override;
    void SetClientSize(int w, int h);
    TPosition Position() const { return FPosition; }
    TWindowState WindowState() const { return FWindowState; }
    void SetProperty(const std::string& name, const std::string& value) override;
    void AlignControls() override;
    bool TakesFocus() const override { return false; }

    // The window's class binds its component fields and handlers by name,
    // as the layout names them; an unknown handler gives an empty event.
    virtual void BindComponent(const std::string& name, TComponent* component);
    virtual TNotifyEvent MethodAddress(const std::string& name);

    // Shows the window as its WindowState says (or normal when asked),
    // placed as its Position says.
    void Show(bool maximised);
    void Close();

    TNotifyEvent OnResize;
    // Runs once the window has been closed; the application ends with its
    // main window through it.
    std::function<void()> OnClosed;

    // The widget's own notifications. The first OnResize waits until the
    // shown window is exposed, so it comes with the window's real size.
    void HandleResize();
    void HandleExposed();
    void HandleClosed();

private:
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    bool FExposed = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The application object with its event loop, and the screen cursor.

#include <exception>
#include <memory>
#include <string>

#include "Classes.h"
#include "DesktopSession.h"
#include "FormResource.h"
#include "Forms.h"

class QObject;

class TApplication : public TComponent {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    // Windows are scaled to the screen's density; set before Initialize.
    void SetScaled(bool s) { FScaled = s; }
    // The id of the program's desktop entry, by which task bars and docks
    // find its name and icon (the Wayland app id); set before Initialize.
    void SetDesktopId(const std::string& id) { FDesktopId = id; }
    // Starts the widget toolkit. Returns false (after saying why on standard
    // error) when no display can be reached.
    bool Initialize();

    // Creates a window of class T from its stored layout, hidden; the first
    // one becomes the main window. A layout that fails to load raises and
    // leaves nothing behind: no window, and the reference unchanged.
    template <class T>
    void CreateForm(T*& reference)
    {
        auto form = std::make_unique<T>(nullptr);
        LoadFormFromResource(*form, T::StoredClassName());
        reference = form.get();
        AddForm(std::move(form));
    }
    TForm* MainForm() const { return FMainForm; }
    // For tests that build and free windows themselves.
    void SetMainForm(TForm* form);

    // Shows the main window and runs the event loop until it closes.
    void Run();
    // The program's last step, given the status it ends with. On Wayland the
    // process ends here, without the toolkit's teardown: Qt's Wayland client
    // (6.4) can wait for ever while it stops its event threads, when one of
    // them has left a read for the main thread, which no longer reads (about
    // one end in 300 here). The program keeps nothing between runs, so there
    // is nothing to tear down. Elsewhere it returns the status, and the
    // teardown follows as usual.
    int EndProcess(int status);
    // Shows the main window as Run does, without running the loop.
    void ShowMainForm(bool maximised = true);
    // Handles all pending events, then returns.
    void ProcessMessages();
    bool Terminated() const { return FTerminated; }
    void Terminate();
    // For tests that build several windows in one process.
    void ResetTerminated() { FTerminated = false; }
    // The standard error report for an error that escaped an event.
    void HandleException(const std::exception& e);

private:
    void AddForm(std::unique_ptr<TForm> form);
    int& FArgc;
    char** FArgv;
    bool FScaled = false;
    std::string FDesktopId;
    bool FTerminated = false;
    TForm* FMainForm = nullptr;
    TDesktopSession FSession;
    std::unique_ptr<QObject> FApp;
};

extern TApplication* Application;

enum TCursor : int { crDefault = 0, crHourGlass = -11 };

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor c);

private:
    TCursor FCursor = crDefault;
};

TScreen* Screen();

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Qt started for the program: its desktop session made safe (DesktopSession),
// no display reached said in one line, the toolkit's own texts in German,
// none of Qt's settings read or written, the program's font, the desktop's
// colours and number formats. It ends Qt again with itself.

#include <memory>
#include <string>

#include "DesktopSession.h"

class QApplication;
class QWidget;

class ToolkitStart {
public:
    // desktopId: the id of the program's desktop entry, by which task bars
    // and docks find its name and icon (the Wayland app id); empty for none.
    ToolkitStart(int& argc, char** argv, const std::string& desktopId = std::string());
    ~ToolkitStart();
    ToolkitStart(const ToolkitStart&) = delete;
    ToolkitStart& operator=(const ToolkitStart&) = delete;

    // False when no display could be reached (said on standard error).
    bool started() const { return m_app != nullptr; }
    // Qt's event loop, until the program's window closes.
    int run();
    // The program's last step, given the status it ends with. On Wayland the
    // process ends here, without the toolkit's teardown: Qt's Wayland client
    // (6.4) can wait for ever while it stops its event threads, when one of
    // them has left a read for the main thread, which no longer reads (about
    // one end in 300 here). The program keeps nothing between runs, so there
    // is nothing to tear down. So too where a thread of the toolkit's pool
    // could not be started (a task limit), whose teardown would wait for it
    // for ever. Elsewhere it returns the status, and the teardown follows as
    // usual.
    int endProcess(int status);

private:
    TDesktopSession m_session;
    std::unique_ptr<QApplication> m_app;
};

// Shows the window maximised (or at its size), centred on the desktop's
// available area; its size and place so far are what restoring returns to.
void ShowCentred(QWidget& window, bool maximised);

// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoWindowReport.h"
#include "Program.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace realprogram {

namespace {

// Windows can vanish during the walk; returning 0 keeps a BadWindow from ending the process, which
// Xlib's default handler would do.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Every window with that title, at any depth, with its map state, and the
// window manager's check window when there is one.
void DescribeWindows(Display* display, Window parent, const char* title, std::ostringstream& out)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    // A window gone before it is queried contributes nothing, children included.
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        // Unnamed windows are not listed but are still searched below, as the recursion runs for
        // every child.
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, title) == 0) {
                // Zeroed so that a failed query prints a size of 0x0 at +0+0 and "unmapped".
                XWindowAttributes a{};
                XGetWindowAttributes(display, children[i], &a);
                // IsUnmapped, IsUnviewable and IsViewable are 0, 1 and 2, indexing these names.
                static const char* const kStates[] = {"unmapped", "unviewable", "viewable"};
                out << "  window 0x" << std::hex << children[i] << std::dec << " " << kStates[a.map_state & 3] << " "
                    << a.width << "x" << a.height << "+" << a.x << "+" << a.y << "\n";
            }
            XFree(name);
        }
        DescribeWindows(display, children[i], title, out);
    }
    if (children)
        XFree(children);
}

void DescribeDisplay(const std::string& name, const char* title, std::ostringstream& out)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        out << "the display " << name << " does not answer\n";
        return;
    }
    XErrorHandler old = XSetErrorHandler(IgnoreErrors);
    // The owner of ICCCM's manager selection for screen 0 is a window manager holding that screen.
    const Atom manager = XInternAtom(display, "WM_S0", False);
    out << "display " << name << ": window manager "
        << (XGetSelectionOwner(display, manager) != 0 ? "present" : "absent") << "; windows titled \"" << title
        << "\":\n";
    DescribeWindows(display, DefaultRootWindow(display), title, out);
    // Synced before the old handler returns, so errors still on their way from the walk meet
    // IgnoreErrors.
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
}

void DescribeProcess(long pid, std::ostringstream& out)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // No readable stat means the process no longer exists.
    if (!std::getline(stat, line)) {
        out << "the program (pid " << pid << ") has gone\n";
        return;
    }
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string waits;
    std::getline(wchan, waits);
    // The stat line starts "pid (comm) state"; cutting at the space after the state letter gives,
    // for example, "1234 (rollbild) S".
    out << "the program runs: " << line.substr(0, line.find(' ', line.find(')') + 2)) << ", CPU ticks "
        << CpuTicks(pid) << ", waits in " << (waits.empty() ? "?" : waits) << "\n";
    const QString gdb = QStandardPaths::findExecutable("gdb");
    if (gdb.isEmpty())
        return;
    QProcess trace;
    trace.setProcessChannelMode(QProcess::MergedChannels);
    // The output and errors of gdb go into the report, whether or not it could attach; the wait is
    // bounded at 60 s.
    trace.start(gdb, {"-p", QString::number(pid), "-batch", "-ex", "thread apply all bt"});
    trace.waitForFinished(60000);
    out << trace.readAll().toStdString();
}

}  // namespace

std::string NoWindowReport(const std::string& display, long pid, const char* title)
{
    std::ostringstream out;
    DescribeDisplay(display, title, out);
    DescribeProcess(pid, out);
    return out.str();
}

}  // namespace realprogram

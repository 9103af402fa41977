// Closing the window while the program is busy: the real executable runs on
// a virtual X display (Xvfb), is clicked through the XTest extension and is
// closed the way a window manager closes a window, with a WM_DELETE_WINDOW
// message. It must end on its own with status 0.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

// Xlib after Qt: its macros (Bool, Status, None) break Qt headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <poll.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Bounds against a hang, far beyond what a sanitizer build needs.
constexpr auto kStartBound = 60s;
constexpr int kExitBoundMs = 60000;

// An Xvfb server on a display number it picks itself.
class VirtualDisplay {
public:
    ~VirtualDisplay()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }

    // The reason when it could not start, or nothing.
    std::optional<std::string> Start()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return "Xvfb is not installed (Debian package xvfb)";
        int fds[2];
        if (pipe(fds) != 0)
            return std::string("pipe: ") + std::strerror(errno);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end first: it may itself be fd 3.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        const std::string path = xvfb.toStdString();
        std::vector<std::string> args = {path, "-displayfd", "3", "-screen", "0", "1600x1000x24",
                                         "-dpi", "96", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&FPid, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            FPid = -1;
            return std::string("cannot start Xvfb: ") + std::strerror(rc);
        }
        // Xvfb writes the display number, then a newline, once it accepts clients.
        std::string number;
        const auto deadline = Clock::now() + kStartBound;
        while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                char buf[16];
                const ssize_t n = read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                number.append(buf, static_cast<size_t>(n));
            }
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos)
            return "Xvfb did not report a display";
        FName.assign(1, ':').append(number, 0, number.find('\n'));
        return std::nullopt;
    }

    const std::string& Name() const { return FName; }

private:
    pid_t FPid = -1;
    std::string FName;
};

// The program under test, started on the given display.
class Program {
public:
    explicit Program(const std::string& display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        FProcess.start(ROLLBILD_EXE, {});
    }
    ~Program()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    QProcess& Process() { return FProcess; }

private:
    QProcess FProcess;
};

// A client of the display: finds the program's window, clicks into it,
// looks at it and asks it to close.
class Desktop {
public:
    explicit Desktop(const std::string& display) : FDisplay(XOpenDisplay(display.c_str())) {}
    ~Desktop()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    bool Connected() const { return FDisplay != nullptr; }

    // The viewable top-level window titled "Rollbild", or 0.
    Window WaitForWindow()
    {
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            if (Window w = FindWindow())
                return w;
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }

    XWindowAttributes Attributes(Window w)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(FDisplay, w, &a);
        return a;
    }

    void Click(Window w, int x, int y)
    {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(FDisplay, w, DefaultRootWindow(FDisplay), x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(FDisplay, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(FDisplay, 1, True, CurrentTime);
        XTestFakeButtonEvent(FDisplay, 1, False, CurrentTime);
        XFlush(FDisplay);
    }

    // What the window's picture area shows now.
    std::vector<unsigned long> Picture(Window w)
    {
        const XWindowAttributes a = Attributes(w);
        // Inside the scroll box: below the 200-pixel top band, above the
        // 40-pixel bottom band, clear of the bevels.
        const int left = 4, top = 204, width = a.width - 8, height = a.height - 248;
        std::vector<unsigned long> pixels;
        if (width <= 0 || height <= 0)
            return pixels;
        XImage* image = XGetImage(FDisplay, w, left, top, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    // Waits until the picture area holds a picture that has stopped changing.
    std::vector<unsigned long> SettledPicture(Window w)
    {
        std::vector<unsigned long> last;
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(300ms);
            std::vector<unsigned long> now = Picture(w);
            const bool drawn = !now.empty() && std::any_of(now.begin(), now.end(), [&](unsigned long p) {
                return p != now.front();
            });
            if (drawn && now == last)
                return now;
            last = std::move(now);
        }
        return {};
    }

    // Waits until the picture area differs from the one given.
    bool WaitForChange(Window w, const std::vector<unsigned long>& before)
    {
        const auto deadline = Clock::now() + kStartBound;
        while (Clock::now() < deadline) {
            if (Picture(w) != before)
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // What a window manager sends when the user clicks the close box.
    void RequestClose(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(FDisplay, w, False, NoEventMask, &e);
        XFlush(FDisplay);
    }

private:
    Window FindWindow()
    {
        Window root = DefaultRootWindow(FDisplay), parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(FDisplay, root, &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(FDisplay, children[i], &a) || a.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (XFetchName(FDisplay, children[i], &name) && name) {
                if (std::strcmp(name, "Rollbild") == 0)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* FDisplay;
};

// Where the controls sit in the window, at 96 dpi (the layout's positions).
struct Spot {
    int x, y;
};
constexpr Spot kFastDrawBox{1104 + 8, 52 + 9};     // "Schnelles Zeichnen", its box
constexpr Spot kUpDown2Up{328 + 8, 56 + 5};        // up arrow of the wheel's radius
// "Start der automatische Erzeugung" keeps its distance to the right edge.
Spot AutoStartButton(int windowWidth) { return {windowWidth - 478, 159 + 8 + 12}; }

class CloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (auto why = display.Start())
            GTEST_SKIP() << "no virtual display: " << *why;
    }

    // Starts the program and waits for its first picture.
    void StartProgram()
    {
        program.emplace(display.Name());
        ASSERT_TRUE(program->Process().waitForStarted(30000)) << "cannot start " << ROLLBILD_EXE;
        desktop.emplace(display.Name());
        ASSERT_TRUE(desktop->Connected());
        window = desktop->WaitForWindow();
        ASSERT_NE(window, 0u) << "the window never showed";
        firstPicture = desktop->SettledPicture(window);
        ASSERT_FALSE(firstPicture.empty()) << "the first picture never showed";
    }

    void ExpectEndsWithStatusZero()
    {
        QProcess& p = program->Process();
        ASSERT_TRUE(p.waitForFinished(kExitBoundMs)) << "the program did not end after the window was closed";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }

    VirtualDisplay display;
    std::optional<Program> program;
    std::optional<Desktop> desktop;
    Window window = 0;
    std::vector<unsigned long> firstPicture;
};

}  // namespace

// r one up from the layout's 120 gives a curve of about 1.8 million steps:
// drawn live, with the event pump at every step, it runs for minutes, so the
// close arrives in the middle of it and must end the drawing.
TEST_F(CloseTest, ClosingDuringALiveDrawingEndsTheProgramWithStatusZero)
{
    StartProgram();
    desktop->Click(window, kUpDown2Up.x, kUpDown2Up.y);
    desktop->Click(window, kFastDrawBox.x, kFastDrawBox.y);  // unchecked: draws live
    ASSERT_TRUE(desktop->WaitForChange(window, firstPicture)) << "no live drawing began";
    desktop->RequestClose(window);
    ExpectEndsWithStatusZero();
}

// The generator draws its first curve at once (fast, no events handled) and
// then waits about five seconds, handling events; the close is handled in
// that wait and must end the generator and the program.
TEST_F(CloseTest, ClosingDuringTheGeneratorsWaitEndsTheProgramWithStatusZero)
{
    StartProgram();
    const Spot start = AutoStartButton(desktop->Attributes(window).width);
    desktop->Click(window, start.x, start.y);
    ASSERT_TRUE(desktop->WaitForChange(window, firstPicture)) << "the generator drew nothing";
    desktop->RequestClose(window);
    ExpectEndsWithStatusZero();
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolkitStart.h"
#include "LocaleFormats.h"
#include "SystemColors.h"
#include "WindowManager.h"

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QSemaphore>
#include <QThreadPool>
#include <QTranslator>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

bool gStarting = false;

// While the toolkit starts, a display it cannot reach ends the program with
// one clear line instead of the toolkit's abort.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (gStarting && type == QtFatalMsg) {
        std::fprintf(stderr, "Rollbild: Keine Bildschirmanzeige erreichbar (DISPLAY=%s).\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        std::fflush(stderr);
        std::_Exit(2);
    }
    if (gStarting && type == QtWarningMsg && message.contains("display"))
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Every text of the program is German, so the widget toolkit's own texts
// (dialogs, context menus) are too, whatever the locale. Without the
// translation the program still runs, with the toolkit's English texts.
void LoadToolkitTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// The program keeps nothing between runs. The toolkit itself keeps state
// through QSettings (the file dialog's folder, history and view); every
// place it would read or write that state is a folder below a file, which
// cannot exist and cannot be created, so nothing is read and nothing is
// written.
void KeepNoToolkitSettings()
{
    const QString nowhere = QStringLiteral("/dev/null");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

std::atomic<bool> gThreadRefused{false};
QtMessageHandler gMessagesBefore = nullptr;
// A start of the toolkit's pool failed: the pool counts a thread at work
// that never ran, and its teardown would wait for it for ever.
bool gToolkitThreadLost = false;

// Notes that a thread could not be started, and passes every message on.
void ThreadStartHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QThread::start:")))
        gThreadRefused = true;
    if (gMessagesBefore)
        gMessagesBefore(type, context, message);
}

// Qt shares out its image work (fills, conversions and scaling of large
// areas) over its global thread pool, and the thread that asks waits for
// every part. Where the pool cannot start a thread (the task limit
// reached), Qt 6.4 loses the part the thread was to run, and the window
// waits for ever. So the pool's threads are started here, before the
// program's own threads take any task the limit leaves, kept for the whole
// run, and the pool is held to those it asked for: it never starts another.
// The program's own threads take what is left, down to none.
void KeepToolkitThreads()
{
    // The accessibility bridge's bus thread first, which the window's first
    // text would start.
    QAccessible::isActive();
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    // Each start's part waits until every part is let go, so each start
    // takes a thread of its own. Kept beyond this call for a part that
    // starts late.
    struct Gate {
        QSemaphore Running, Release;
    };
    static auto* const gate = new Gate;
    const int wanted = pool->maxThreadCount();
    int asked = 0;
    gThreadRefused = false;
    gMessagesBefore = qInstallMessageHandler(ThreadStartHandler);
    while (asked < wanted) {
        pool->start([] {
            gate->Running.release();
            gate->Release.acquire();
        });
        ++asked;
        // A thread refused says so at once; one that started runs its part
        // within moments, or the wait takes it as refused.
        if (gThreadRefused || !gate->Running.tryAcquire(1, 2000)) {
            gToolkitThreadLost = true;
            break;
        }
    }
    qInstallMessageHandler(gMessagesBefore);
    gate->Release.release(asked);
    // A start that failed counts as a thread at work for ever: with it
    // among those asked for, the pool never starts one again.
    pool->setMaxThreadCount(asked);
}

bool PlatformNeedsX11Display()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty())
        return qgetenv("WAYLAND_DISPLAY").isEmpty();
    return platform.startsWith("xcb");
}

}  // namespace

ToolkitStart::ToolkitStart(int& argc, char** argv, const std::string& desktopId)
{
    if (PlatformNeedsX11Display() && qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "Rollbild: Keine Bildschirmanzeige erreichbar (DISPLAY ist nicht gesetzt).\n");
        return;
    }
    KeepNoToolkitSettings();
    m_session.Prepare();
    // Only the toolkit's own dialogs: a file dialog of the desktop's (GTK's,
    // under GNOME) would be made with every save dialog, even one that is
    // then shown as the toolkit's own, and writes GTK's state into the home.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    gStarting = true;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    m_app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    gStarting = false;
    m_app->setApplicationName("Rollbild");
    if (!desktopId.empty())
        QGuiApplication::setDesktopFileName(QString::fromStdString(desktopId));
    LoadToolkitTranslations(*m_app);
    // The layout was made for a narrow 9-point face at 96 dpi; the desktop's
    // usual face is wider, so at 10 pixels every caption fits its control.
    QFont font = QApplication::font();
    font.setPixelSize(10);
    QApplication::setFont(font);
    // The program's window ends the loop when it closes (see run()), and a
    // message box closed last does not.
    m_app->setQuitOnLastWindowClosed(false);
    ResolveSystemColorsByPalette();
    LoadFormatSettingsFromSystem();
    KeepToolkitThreads();
}

ToolkitStart::~ToolkitStart()
{
    m_app.reset();
    m_session.Finish();
}

int ToolkitStart::run() { return QApplication::exec(); }

int ToolkitStart::endProcess(int status)
{
    if (!m_app || !(QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || gToolkitThreadLost))
        return status;
    m_session.Finish();
#if defined(__SANITIZE_ADDRESS__)
    // What the exit's own leak check would have found: with the toolkit
    // still in place, only what nothing holds any more. Not where a thread
    // could not be started: the check stops the threads from a task of its
    // own, which the same limit refuses, and it would end in an error.
    if (!gToolkitThreadLost)
        __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

void ShowCentred(QWidget& w, bool maximised)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        w.move(avail.x() + (avail.width() - w.width()) / 2, avail.y() + (avail.height() - w.height()) / 2);
    }
    if (!maximised) {
        w.show();
        return;
    }
    // Without a window manager nothing maximises the window; start it at
    // the desktop's size so it looks the same either way.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !WindowManagerRunning())
        w.setGeometry(screen->availableGeometry());
    w.showMaximized();
}

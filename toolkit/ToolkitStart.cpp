// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToolkitStart.h"
#include "LocaleFormats.h"
#include "SystemColors.h"
#include "WindowManager.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QTranslator>
#include <QWidget>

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
    FSession.Prepare();
    // Only the toolkit's own dialogs: a file dialog of the desktop's (GTK's,
    // under GNOME) would be made with every save dialog, even one that is
    // then shown as the toolkit's own, and writes GTK's state into the home.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    gStarting = true;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    FApp = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    gStarting = false;
    FApp->setApplicationName("Rollbild");
    if (!desktopId.empty())
        QGuiApplication::setDesktopFileName(QString::fromStdString(desktopId));
    LoadToolkitTranslations(*FApp);
    // The layout was made for a narrow 9-point face at 96 dpi; the desktop's
    // usual face is wider, so at 10 pixels every caption fits its control.
    QFont font = QApplication::font();
    font.setPixelSize(10);
    QApplication::setFont(font);
    // The program's window ends the loop when it closes (see run()), and a
    // message box closed last does not.
    FApp->setQuitOnLastWindowClosed(false);
    ResolveSystemColorsByPalette();
    LoadFormatSettingsFromSystem();
}

ToolkitStart::~ToolkitStart()
{
    FApp.reset();
    FSession.Finish();
}

int ToolkitStart::run() { return QApplication::exec(); }

int ToolkitStart::endProcess(int status)
{
    if (!FApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return status;
    FSession.Finish();
#if defined(__SANITIZE_ADDRESS__)
    // What the exit's own leak check would have found: with the toolkit
    // still in place, only what nothing holds any more.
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

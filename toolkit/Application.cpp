// SPDX-License-Identifier: GPL-3.0-or-later

#include "Application.h"
#include "LocaleFormats.h"
#include "PlatformSeam.h"
#include "Runtime.h"
#include "SystemColors.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

TApplication* Application = nullptr;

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

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), FArgc(argc), FArgv(argv)
{
    Application = this;
    SetEventErrorHandler([this](const std::exception& e) { HandleException(e); });
}

TApplication::~TApplication()
{
    DestroyComponents();  // windows go before the widget toolkit
    FApp.reset();
    FSession.Finish();
    if (Application == this) {
        Application = nullptr;
        SetEventErrorHandler(nullptr);
    }
}

bool TApplication::Initialize()
{
    if (FApp)
        return true;
    if (!FScaled)
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (PlatformNeedsX11Display() && qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "Rollbild: Keine Bildschirmanzeige erreichbar (DISPLAY ist nicht gesetzt).\n");
        return false;
    }
    KeepNoToolkitSettings();
    FSession.Prepare();
    // Only the toolkit's own dialogs: a file dialog of the desktop's (GTK's,
    // under GNOME) would be made with every save dialog, even one that is
    // then shown as the toolkit's own, and writes GTK's state into the home.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    gStarting = true;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<QApplication>(FArgc, FArgv);
    qInstallMessageHandler(previous);
    gStarting = false;
    app->setApplicationName("Rollbild");
    if (!FDesktopId.empty())
        QGuiApplication::setDesktopFileName(QString::fromStdString(FDesktopId));
    LoadToolkitTranslations(*app);
    // The layout was made for a narrow 9-point face at 96 dpi; the desktop's
    // usual face is wider, so at 10 pixels every caption fits its control.
    QFont font = QApplication::font();
    font.setPixelSize(10);
    QApplication::setFont(font);
    app->setQuitOnLastWindowClosed(false);
    FApp = std::move(app);
    ResolveSystemColorsByPalette();
    LoadFormatSettingsFromSystem();
    return true;
}

void TApplication::AddForm(std::unique_ptr<TForm> form)
{
    TForm* added = form.get();
    InsertComponent(std::move(form));
    if (!FMainForm)
        SetMainForm(added);
}

void TApplication::SetMainForm(TForm* form)
{
    if (FMainForm)
        FMainForm->OnClosed = nullptr;
    FMainForm = form;
    if (form)
        form->OnClosed = [this] { Terminate(); };  // closing the main window ends the program
}

void TApplication::ShowMainForm(bool maximised)
{
    if (FMainForm)
        FMainForm->Show(maximised);
}

void TApplication::Run()
{
    ShowMainForm(true);
    while (!FTerminated) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

int TApplication::EndProcess(int status)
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

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::Terminate()
{
    FTerminated = true;
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void TApplication::HandleException(const std::exception& e)
{
    const auto* ours = dynamic_cast<const Exception*>(&e);
    PlatformSeam().ReportException(ours ? ours->ClassName() : "Exception", e.what());
}

// ---- Screen cursor ------------------------------------------------------

void TScreen::SetCursor(TCursor c)
{
    if (c == FCursor)
        return;
    if (QGuiApplication::instance()) {
        if (FCursor != crDefault)
            QGuiApplication::restoreOverrideCursor();
        if (c != crDefault)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    FCursor = c;
}

TScreen* Screen()
{
    static TScreen screen;
    return &screen;
}

#include "Forms.h"
#include "QtBridge.h"
#include "Runtime.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFont>
#include <QImageWriter>
#include <QMessageBox>
#include <QMimeData>

#include <cstdio>
#include <cstdlib>
#include <iostream>

bool RequireDerivedFormResource = false;
TApplication* Application = nullptr;

// ---- The seam to the desktop ---------------------------------------------

static TPlatformSeam* gSeam = nullptr;

void SetPlatformSeam(TPlatformSeam* seam) { gSeam = seam; }

TPlatformSeam& PlatformSeam()
{
    static TPlatformSeam desktop;
    return gSeam ? *gSeam : desktop;
}

bool TPlatformSeam::ExecuteSaveDialog(TSavePictureDialog& dialog)
{
    QFileDialog box(QApplication::activeWindow());
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.OverwritePrompt());
    box.setNameFilters(QString::fromStdString(dialog.ToolkitFilter()).split('\n'));
    QString ext = QString::fromStdString(dialog.DefaultExt());
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    box.setDefaultSuffix(ext);
    if (!dialog.FileName().empty())
        box.selectFile(QString::fromStdString(dialog.FileName()));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.SetFileName(box.selectedFiles().first().toStdString());
    return true;
}

void TPlatformSeam::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TPlatformSeam::ReportException(const std::string& className, const std::string& message)
{
    std::cerr << className << ": " << message << std::endl;
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QString::fromStdString(message),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void TPlatformSeam::PutBitmapOnClipboard(const TBitmap& bitmap)
{
    QImage image = qtbridge::ImageOf(bitmap).copy();
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(image))
            throw EClipboardError("Cannot encode the picture: " + writer.errorString().toStdString());
    }
    auto* data = new QMimeData;
    data->setData("image/bmp", bmp);
    data->setImageData(image);  // the platform's standard image type
    QGuiApplication::clipboard()->setMimeData(data);
}

void ShowMessage(const std::string& text) { PlatformSeam().ShowMessage(text); }

// ---- TApplication --------------------------------------------------------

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

bool PlatformNeedsX11Display()
{
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty())
        return qgetenv("WAYLAND_DISPLAY").isEmpty();
    return platform.startsWith("xcb");
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), FArgc(argc), FArgv(argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    DestroyComponents();  // windows go before the widget toolkit
    FApp.reset();
    if (Application == this)
        Application = nullptr;
}

bool TApplication::Initialized() const { return FApp != nullptr; }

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
    gStarting = true;
    QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<QApplication>(FArgc, FArgv);
    qInstallMessageHandler(previous);
    gStarting = false;
    app->setApplicationName("Rollbild");
    // The layout was made for a narrow 9-point face at 96 dpi; the desktop's
    // usual face is wider, so at 10 pixels every caption fits its control.
    QFont font = QApplication::font();
    font.setPixelSize(10);
    QApplication::setFont(font);
    app->setQuitOnLastWindowClosed(false);
    FApp = std::move(app);
    LoadFormatSettingsFromSystem();
    return true;
}

void TApplication::RegisterForm(TForm* form)
{
    if (!FMainForm)
        FMainForm = form;
}

void TApplication::SetMainForm(TForm* form) { FMainForm = form; }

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

// ---- Screen cursor, clipboard ---------------------------------------------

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

void TClipboard::Assign(TPicture& picture) { PlatformSeam().PutBitmapOnClipboard(picture.Bitmap()); }

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

// ---- Save-picture dialog --------------------------------------------------

bool TSavePictureDialog::Execute() { return PlatformSeam().ExecuteSaveDialog(*this); }

std::string TSavePictureDialog::ToolkitFilter() const
{
    // "Desc (*.a;*.b)|*.a;*.b|..." becomes one "Desc (*.a *.b)" a line.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t bar = FFilter.find('|', start);
        parts.push_back(FFilter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string desc = parts[i];
        size_t paren = desc.find(" (");
        if (paren != std::string::npos)
            desc = desc.substr(0, paren);
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        if (!out.empty())
            out += '\n';
        out += desc + " (" + patterns + ")";
    }
    return out;
}

void TSavePictureDialog::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "DefaultExt")
        FDefaultExt = value;
    else if (name == "Filter")
        FFilter = value;
    else if (name == "FileName")
        FFileName = value;
    else
        TComponent::SetProperty(name, value);
}

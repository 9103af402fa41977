/*
 * Fakes the platform seam for window tests and drives a real main form through Qt: SetUp installs
 * the fake and builds a fresh form, Show waits for its first resize, and the helpers click, type
 * and pump events. The fake counts save dialogs and clipboard writes and records messages and
 * errors for tests to check. TearDown clears the hooks and globals the tests may have changed, so
 * that none of them carries over into the next test.
 */
#include "Fixture.h"
#include "QtBridge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

bool FakeSeam::ExecuteSaveDialog(TSavePictureDialog& dialog)
{
    ++SaveDialogRuns;
    // An empty SaveFileName makes the dialog count as cancelled, though the run is still counted.
    if (SaveFileName.empty())
        return false;
    dialog.SetFileName(SaveFileName);
    return true;
}

void FakeSeam::ShowMessage(const std::string& text)
{
    Messages.push_back(text);
    // The hook lets a test act while the message stands open, after the text is recorded.
    if (WhileMessageOpen)
        WhileMessageOpen(text);
}

void FakeSeam::ReportException(const std::string& className, const std::string& message)
{
    Errors.push_back(className + ": " + message);
}

void FakeSeam::PutBitmapOnClipboard(const TBitmap& bitmap)
{
    ++ClipboardWrites;
    // A write is counted before ClipboardFails makes it throw; only with UseRealClipboard does it
    // reach the platform's clipboard.
    if (ClipboardFails)
        throw EClipboardError("The clipboard refused the picture");
    if (UseRealClipboard)
        TPlatformSeam::PutBitmapOnClipboard(bitmap);
}

void MainWindowTest::SetUp() { BuildWindow(); }

void MainWindowTest::BuildWindow()
{
    SetPlatformSeam(&seam);
    // Sleep and tick functions go back to their defaults, so fakes set by an earlier test do not
    // carry over.
    SetSleepFunction(nullptr);
    SetTickCountFunction(nullptr);
    DefaultFormatSettings() = FormatSettingsForLocale("C");
    Screen()->SetCursor(crDefault);
    GFirstResizeDone = false;
    Application->ResetTerminated();
    // The old form is destroyed before the new one is built.
    FOwned.reset();
    FOwned = std::make_unique<TfrmMainForm>(nullptr);
    form = FOwned.get();
    Application->SetMainForm(form);
    form->LoadFromResource(TfrmMainForm::StoredClassName());
}

void MainWindowTest::Show()
{
    form->Show(false);
    QElapsedTimer timer;
    timer.start();
    // Waits up to 5000 ms, processing events in batches of at most 10 ms each.
    while (!GFirstResizeDone && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(GFirstResizeDone) << "the window's first resize never came";
    Pump();
}

void MainWindowTest::TearDown()
{
    SetSleepFunction(nullptr);
    SetTickCountFunction(nullptr);
    Application->SetMainForm(nullptr);
    FOwned.reset();
    form = nullptr;
    // Handles events left behind by the destroyed form while the fake seam is still installed.
    QApplication::processEvents();
    SetPlatformSeam(nullptr);
    Application->ResetTerminated();
}

void MainWindowTest::Pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The loop runs at least once, so Pump(0) still processes pending events.
    do {
        QApplication::processEvents(QEventLoop::AllEvents);
    } while (timer.elapsed() < milliseconds);
}

void MainWindowTest::Click(TControl* control) { ClickWidget(control->Handle()); }

void MainWindowTest::ClickWidget(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void MainWindowTest::Type(TLabeledEdit* edit, const std::string& text)
{
    auto* line = static_cast<QLineEdit*>(edit->Handle());
    line->setFocus();
    // Selecting everything and then pressing Delete empties the field, so the typed text replaces
    // what was there.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, QString::fromStdString(text));
}

void MainWindowTest::Key(TControl* control, int qtKey)
{
    QTest::keyClick(control->Handle(), static_cast<Qt::Key>(qtKey));
}

long MainWindowTest::CountLitPixels(TBitmap& bitmap)
{
    long lit = 0;
    const size_t n = static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height());
    for (size_t i = 0; i < n; ++i)
        if ((bitmap.Bits()[i] & 0xFFFFFF) != 0)
            ++lit;
    return lit;
}

int main(int argc, char** argv)
{
    // Tests run without a display, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The offscreen platform is set above, before the application that reads it is built.
    TApplication application(argc, argv);
    RequireDerivedFormResource = true;
    Application->SetScaled(true);
    if (!Application->Initialize())
        return 1;
    return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

bool FakeSeam::ExecuteSaveDialog(TSaveDialogRequest& request)
{
    ++SaveDialogRuns;
    if (WhileDialogOpen)
        WhileDialogOpen();
    if (SaveFileName.empty())
        return false;
    request.FileName = SaveFileName;
    return true;
}

void FakeSeam::ShowMessage(const std::string& text)
{
    Messages.push_back(text);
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
    if (ClipboardFails)
        throw EClipboardError("The clipboard refused the picture");
    if (UseRealClipboard)
        TPlatformSeam::PutBitmapOnClipboard(bitmap);
}

void MainWindowTest::SetUp() { BuildWindow(); }

void MainWindowTest::BuildWindow()
{
    SetPlatformSeam(&seam);
    SetSleepFunction(nullptr);
    SetTickCountFunction(nullptr);
    DefaultFormatSettings() = FormatSettingsForLocale("C");
    Screen()->SetCursor(crDefault);
    GFirstResizeDone = false;
    Application->ResetTerminated();
    Application->SetMainForm(nullptr);
    FOwned.reset();
    FOwned = std::make_unique<TfrmMainForm>(nullptr);
    form = FOwned.get();
    Application->SetMainForm(form);
    LoadFormFromResource(*form, TfrmMainForm::StoredClassName());
}

void MainWindowTest::Show()
{
    form->Show(false);
    QElapsedTimer timer;
    timer.start();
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
    QApplication::processEvents();
    SetPlatformSeam(nullptr);
    Application->ResetTerminated();
}

void MainWindowTest::Pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents);
    } while (timer.elapsed() < milliseconds);
}

void MainWindowTest::ResizeWindow(int width, int height)
{
    form->Handle()->resize(width, height);
    Pump();
}

void MainWindowTest::Click(TControl* control) { ClickWidget(control->Handle()); }

void MainWindowTest::ClickWidget(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void MainWindowTest::ClickRow(TColorListBox* box, int row)
{
    auto* list = static_cast<QListWidget*>(box->Handle());
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

void MainWindowTest::Type(TLabeledEdit* edit, const std::string& text)
{
    auto* line = static_cast<QLineEdit*>(edit->Handle());
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, QString::fromStdString(text));
}

void MainWindowTest::TypeOver(TLabeledEdit* edit, const std::string& text)
{
    auto* line = static_cast<QLineEdit*>(edit->Handle());
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QString::fromStdString(text));
}

void MainWindowTest::Key(TControl* control, int qtKey)
{
    QTest::keyClick(control->Handle(), static_cast<Qt::Key>(qtKey));
}

void MainWindowTest::SetFields(const std::string& R, const std::string& r, const std::string& d)
{
    form->lbeRBigCircle->SetText(R);
    form->lbeRSmallCircle->SetText(r);
    form->lbeDistanzInSmallCircle->SetText(d);
}

void MainWindowTest::ScrollTo(int horz, int vert)
{
    form->sbxRollbild->HorzScrollBar().SetPosition(horz);
    form->sbxRollbild->VertScrollBar().SetPosition(vert);
}

int main(int argc, char** argv)
{
    // Tests run without a display, whatever the environment says, unless
    // they are run on a given platform on purpose (tests/window/on_weston.sh).
    const QByteArray platform = qgetenv("ROLLBILD_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    RequireDerivedFormResource = true;
    Application->SetScaled(true);
    if (!Application->Initialize())
        return 1;
    return RUN_ALL_TESTS();
}

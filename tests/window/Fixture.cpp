// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fixture.h"
#include "KeptVariables.h"
#include "ToolkitStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QTest>

#include <string>
#include <vector>

extern char** environ;

bool FakeSeam::ExecuteSaveDialog(TSaveDialogRequest& request)
{
    ++SaveDialogRuns;
    LastRequest = request;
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

// A window built anew starts from the state a test starts from: the old
// window goes, and with it what the test changed of the process.
void MainWindowTest::BuildWindow()
{
    FreeWindow();
    FState.emplace(seam);
    FOwned = std::make_unique<MainWindow>();
    form = FOwned.get();
}

void MainWindowTest::Show()
{
    form->showCentred(false);
    QElapsedTimer timer;
    timer.start();
    while (!form->firstResizeDone() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(form->firstResizeDone()) << "the window's first resize never came";
    Pump();
}

void MainWindowTest::TearDown() { FreeWindow(); }

// The window goes while the test's seam still answers; then the process's
// state is put back.
void MainWindowTest::FreeWindow()
{
    FOwned.reset();
    form = nullptr;
    QApplication::processEvents();
    FState.reset();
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
    form->resize(width, height);
    Pump();
}

void MainWindowTest::Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

void MainWindowTest::ClickRow(ColorList* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

void MainWindowTest::Type(QLineEdit* edit, const std::string& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
}

void MainWindowTest::TypeOver(QLineEdit* edit, const std::string& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
}

void MainWindowTest::Key(QWidget* widget, int qtKey) { QTest::keyClick(widget, static_cast<Qt::Key>(qtKey)); }

void MainWindowTest::SetFields(const std::string& R, const std::string& r, const std::string& d)
{
    SetText(form->bigRadiusEdit, R);
    SetText(form->smallRadiusEdit, r);
    SetText(form->penDistanceEdit, d);
}

// Unchecking the checked button of an exclusive group takes lifting the
// exclusion for a moment.
void MainWindowTest::ClearKind()
{
    QButtonGroup* choice = form->kindChoice;
    choice->setExclusive(false);
    if (QAbstractButton* checked = choice->checkedButton())
        checked->setChecked(false);
    choice->setExclusive(true);
}

void MainWindowTest::ScrollTo(int horz, int vert)
{
    form->pictureView->setHorizontalPosition(horz);
    form->pictureView->setVerticalPosition(vert);
}

bool HourglassShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

int main(int argc, char** argv)
{
    // Tests run without a display, whatever the environment says, unless
    // they are run on a given platform on purpose (tests/harness/
    // on_weston.cpp, which gives them its compositor and what its clients
    // need). Nor do they see the desktop they are started from: of its
    // variables they keep only those every test keeps (KeptVariables.h),
    // and they get a home and runtime folder of their own
    // (ROLLBILD_TEST_HOME names a home prepared for a test).
    const QByteArray platform = qgetenv("ROLLBILD_TEST_PLATFORM");
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& name : names) {
        const bool given = !platform.isEmpty() && testenvironment::IsCompositorClientVariable(name);
        if (!given && !testenvironment::IsKeptVariable(name))
            qunsetenv(name.c_str());
    }
    static QTemporaryDir ownHome;
    const QByteArray preparedHome = qgetenv("ROLLBILD_TEST_HOME");
    qputenv("HOME", preparedHome.isEmpty() ? ownHome.path().toLocal8Bit() : preparedHome);
    if (platform.isEmpty()) {
        const QString ownRuntime = ownHome.filePath(".runtime");
        QDir().mkpath(ownRuntime);
        QFile::setPermissions(ownRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", ownRuntime.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", platform);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ToolkitStart toolkit(argc, argv);
    if (!toolkit.started())
        return 1;
    const int result = RUN_ALL_TESTS();
    ownHome.remove();  // endProcess may end the process before static objects go
    return toolkit.endProcess(result);
}

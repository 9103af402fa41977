// SPDX-License-Identifier: GPL-3.0-or-later

// The picture commands: clear, fitted view and back, copy, save.

#include "MainWindow.h"
#include "ColorList.h"
#include "MainWindowLayout.h"
#include "PictureFile.h"
#include "PictureView.h"
#include "PlatformSeam.h"

#include <QGuiApplication>
#include <QPushButton>

namespace {

// The hourglass while a command works, the cursor before it back on every
// way out.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void MainWindow::clearPicture()
{
    TBitmap& bitmap = pictureView->bitmap();
    bitmap.Clear();
    bitmap.SetWidth(2 * pictureView->clientWidth());
    bitmap.SetHeight(2 * pictureView->clientHeight());
    const TRect whole = Rect(0, 0, bitmap.Width(), bitmap.Height());
    bitmap.Canvas().Brush().SetColor(backgroundColorList->color());
    bitmap.Canvas().FillRect(whole);
}

// Between the whole picture scaled into the view and one picture pixel per
// device pixel; the button names what its next click does.
void MainWindow::toggleFittedView()
{
    if (!pictureView->isFitted()) {
        fitButton->setText("Grafik entzerren");
        pictureView->showFitted();
        return;
    }
    fitButton->setText("Grafik einpassen");
    pictureView->showActualSize();
    TBitmap& bitmap = pictureView->bitmap();
    bitmap.SetWidth(2 * pictureView->clientWidth());
    bitmap.SetHeight(2 * pictureView->clientHeight());
    pictureView->setHorizontalPosition(bitmap.Width() / 4);
    pictureView->setVerticalPosition(bitmap.Height() / 4);
}

// An error of the clipboard goes on to the standard error report.
void MainWindow::copyPicture()
{
    const WaitCursor hourglass;
    PlatformSeam().PutBitmapOnClipboard(pictureView->bitmap());
    PlatformSeam().ShowMessage("Die Grafik wurde in die Zwischenablage kopiert!");
}

void MainWindow::savePicture()
{
    TSaveDialogRequest request{SaveDialogFilterText(), kSaveDefaultExtension, m_saveFileName, false};
    if (!PlatformSeam().ExecuteSaveDialog(request))
        return;
    m_saveFileName = request.FileName;
    bool saved = false;
    {
        const WaitCursor hourglass;
        try {
            SavePicture(pictureView->bitmap(), m_saveFileName);
            saved = true;
        } catch (...) {
        }
    }
    if (!saved)
        PlatformSeam().ShowMessage("Konnte Datei nicht speichern!");
}

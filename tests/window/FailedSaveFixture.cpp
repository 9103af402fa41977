// SPDX-License-Identifier: GPL-3.0-or-later

#include "FailedSaveFixture.h"
#include "SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

void FailedSaveTest::TearDown()
{
    // Clears any save-device filter a test set, before the base class frees the window.
    SetSaveDeviceFilter(nullptr);
    PictureCommandsTest::TearDown();
}

void FailedSaveTest::MakePicture(SavedPicture kind)
{
    if (kind == SavedPicture::Large) {
        // The large picture is the window's first curve with a second one drawn over it at the
        // same size.
        Click(form->drawButton);  // a second curve over the first
        return;
    }
    QWidget* window = form;
    // Adding the gap between the wanted and the present client size keeps the frame, so the view's
    // client area becomes 160 by 120; a window 800 wide with a 700-wide client is resized to 260.
    window->resize(window->width() + 160 - form->pictureView->clientWidth(),
                   window->height() + 120 - form->pictureView->clientHeight());
    Pump();
    Click(form->clearButton);
    // Clearing sizes the picture to twice the view: 2 × 160 = 320.
    ASSERT_EQ(Picture().Width(), 320);
}

WindowState FailedSaveTest::StateNow()
{
    return {CopyOfPicture(),
            form->pictureView->isFitted(),
            form->pictureView->pictureWidget()->size(),
            form->fitButton->text().toStdString(),
            HorzPosition(),
            VertPosition()};
}

void FailedSaveTest::ExpectFailedSave(const QString& path, const std::optional<QByteArray>& old,
                                      const QStringList& entries, const WindowState& before)
{
    seam.Messages.clear();
    std::optional<bool> hourglassWhileOpen;
    // The flag stays empty when no message opens, so the check after the save fails then as well.
    seam.WhileMessageOpen = [&](const std::string&) { hourglassWhileOpen = HourglassShown(); };
    SaveAs(path);
    seam.WhileMessageOpen = nullptr;
    EXPECT_EQ(hourglassWhileOpen, false) << "the hourglass while the message is open";
    EXPECT_EQ(seam.Messages, std::vector<std::string>{kSaveFailed});
    EXPECT_TRUE(seam.Errors.empty());
    EXPECT_FALSE(HourglassShown());
    if (old)
        EXPECT_EQ(ReadAll(path), *old) << "the old file is not the same any more";
    else
        EXPECT_FALSE(QFileInfo::exists(path)) << "a file where there was none";
    // Listing the whole folder catches any temporary or partial file the failed save left behind.
    EXPECT_EQ(Entries(QFileInfo(path).path()), entries) << "a file left beside the target";
    const WindowState after = StateNow();
    EXPECT_TRUE(after.Picture.Words == before.Picture.Words) << "the picture changed";
    EXPECT_EQ(after.Fitted, before.Fitted);
    EXPECT_EQ(after.PictureWidget, before.PictureWidget);
    EXPECT_EQ(after.Caption, before.Caption);
    EXPECT_EQ(after.Horz, before.Horz);
    EXPECT_EQ(after.Vert, before.Vert);
    // The dialog keeps the name it was answered with, as after any save.
    EXPECT_EQ(form->saveFileName(), path.toStdString());
}

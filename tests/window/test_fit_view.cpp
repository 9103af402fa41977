// SPDX-License-Identifier: GPL-3.0-or-later

// "Grafik einpassen" / "Grafik entzerren" through the real window: the
// fitted view, the way back to the 1:1 view, and a resize in between.

#include "PictureCommandsFixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

// The caption names the next action; the fitted control is as large as the
// scroll box and shows the whole picture scaled; the way back scrolls to a
// quarter of the picture. The picture itself stays untouched.
TEST_F(PictureCommandsTest, FitAndBackToTheOneToOneView)
{
    // A picture whose bottom-right quarter is white, the rest black.
    Click(form->clearButton);
    TBitmap& bitmap = Picture();
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(bitmap.Width() / 2, bitmap.Height() / 2, bitmap.Width(), bitmap.Height()));
    const PictureCopy before = PictureCopy::Of(bitmap);
    form->pictureView->setHorizontalPosition(7);
    form->pictureView->setVerticalPosition(5);
    ASSERT_EQ(form->fitButton->text().toStdString(), "Grafik einpassen");
    ASSERT_FALSE(form->pictureView->isFitted());

    Click(form->fitButton);
    EXPECT_EQ(form->fitButton->text().toStdString(), "Grafik entzerren");
    EXPECT_TRUE(form->pictureView->isFitted());
    EXPECT_EQ(form->pictureView->pictureWidget()->width(), form->pictureView->outerWidth());
    EXPECT_EQ(form->pictureView->pictureWidget()->height(), form->pictureView->outerHeight());
    EXPECT_GT(form->pictureView->outerWidth(), form->pictureView->clientWidth());
    EXPECT_TRUE(PictureCopy::Of(bitmap).Words == before.Words);
    Pump();
    const QImage fitted = form->pictureView->pictureWidget()->grab().toImage();
    EXPECT_EQ(fitted.pixel(fitted.width() / 4, fitted.height() / 4) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(fitted.pixel(fitted.width() * 3 / 4, fitted.height() * 3 / 4) & 0xFFFFFF, 0xFFFFFFu)
        << "the whole picture is scaled into the control";

    Click(form->fitButton);
    EXPECT_EQ(form->fitButton->text().toStdString(), "Grafik einpassen");
    EXPECT_FALSE(form->pictureView->isFitted());
    EXPECT_EQ(form->pictureView->horizontalPosition(), bitmap.Width() / 4);
    EXPECT_EQ(form->pictureView->verticalPosition(), bitmap.Height() / 4);
    EXPECT_TRUE(PictureCopy::Of(bitmap).Words == before.Words);
    EXPECT_GE(form->pictureView->pictureWidget()->width(), bitmap.Width());

    Click(form->fitButton);
    EXPECT_EQ(form->fitButton->text().toStdString(), "Grafik entzerren");
}

struct ResizeCase {
    const char* Name;
    int DeltaWidth, DeltaHeight;
};

class PictureResizedWhileFittedTest : public PictureCommandsTest,
                                      public ::testing::WithParamInterface<ResizeCase> {};

// The fitted control keeps its size when the window's changes; the way back
// gives the picture the new doubled client size, the old pixels at the
// top-left and new area black.
TEST_P(PictureResizedWhileFittedTest, BackToOneToOneTakesTheNewSize)
{
    const ResizeCase& c = GetParam();
    SelectRow(form->backgroundColorList, kRowTeal);
    Click(form->clearButton);
    Click(form->drawButton);
    const PictureCopy before = CopyOfPicture();
    Click(form->fitButton);
    const int fittedWidth = form->pictureView->pictureWidget()->width(), fittedHeight = form->pictureView->pictureWidget()->height();
    const int clientWidth = form->pictureView->clientWidth(), clientHeight = form->pictureView->clientHeight();

    QWidget* window = form;
    window->resize(window->width() + c.DeltaWidth, window->height() + c.DeltaHeight);
    Pump();
    ASSERT_EQ(form->pictureView->clientWidth(), clientWidth + c.DeltaWidth);
    ASSERT_EQ(form->pictureView->clientHeight(), clientHeight + c.DeltaHeight);
    EXPECT_EQ(form->pictureView->pictureWidget()->width(), fittedWidth) << "not refitted";
    EXPECT_EQ(form->pictureView->pictureWidget()->height(), fittedHeight);
    EXPECT_EQ(Picture().Width(), before.Width) << "a resize alone leaves the picture";

    Click(form->fitButton);
    TBitmap& bitmap = Picture();
    ASSERT_EQ(bitmap.Width(), 2 * (clientWidth + c.DeltaWidth));
    ASSERT_EQ(bitmap.Height(), 2 * (clientHeight + c.DeltaHeight));
    const PictureCopy after = PictureCopy::Of(bitmap);
    long kept = 0, black = 0, newArea = 0, wrong = 0;
    for (int y = 0; y < after.Height; ++y)
        for (int x = 0; x < after.Width; ++x) {
            if (x < before.Width && y < before.Height) {
                kept += after.At(x, y) == before.At(x, y);
                wrong += after.At(x, y) != before.At(x, y);
            } else {
                ++newArea;
                black += after.At(x, y) == kBlackWord;
            }
        }
    EXPECT_EQ(wrong, 0) << "old pixels keep their places";
    EXPECT_EQ(black, newArea) << "new area is black";
    EXPECT_GT(kept, 0);
    EXPECT_EQ(form->pictureView->horizontalPosition(), bitmap.Width() / 4);
    EXPECT_EQ(form->pictureView->verticalPosition(), bitmap.Height() / 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureResizedWhileFittedTest,
                         ::testing::Values(ResizeCase{"Larger", 120, 60}, ResizeCase{"Smaller", -200, -50},
                                           ResizeCase{"Wider", 80, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });


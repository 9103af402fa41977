// SPDX-License-Identifier: GPL-3.0-or-later

// "Grafik löschen" through the real window: the picture filled with the
// background colour, at rest and in the middle of a live drawing.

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

struct ClearCase {
    const char* Name;
    int Row;
    bool Fitted;
    std::uint32_t Word;  // the painted pixel; 0 for the desktop's button face
};

class PictureClearTest : public PictureCommandsTest, public ::testing::WithParamInterface<ClearCase> {};

// The whole picture takes the background colour, at twice the scroll box's
// client size; view and scroll positions stay, nothing is drawn.
TEST_P(PictureClearTest, FillsThePictureWithTheBackgroundColour)
{
    const ClearCase& c = GetParam();
    SelectRow(form->backgroundColorList, c.Row);
    if (c.Fitted)
        Click(form->fitButton);
    const bool fitted = form->pictureView->isFitted();
    const int imageWidth = form->pictureView->pictureWidget()->width(), imageHeight = form->pictureView->pictureWidget()->height();
    const std::string caption = form->fitButton->text().toStdString();
    const int horz = form->pictureView->horizontalPosition();
    const int vert = form->pictureView->verticalPosition();
    const int drawings = form->drawingsStarted();

    Click(form->clearButton);

    TBitmap& bitmap = Picture();
    EXPECT_EQ(bitmap.Width(), 2 * form->pictureView->clientWidth());
    EXPECT_EQ(bitmap.Height(), 2 * form->pictureView->clientHeight());
    const std::uint32_t expected = c.Word != 0 ? c.Word : ButtonFaceWord();
    const PictureCopy s = PictureCopy::Of(bitmap);
    EXPECT_EQ(std::count(s.Words.begin(), s.Words.end(), expected), static_cast<long>(s.Words.size()));
    EXPECT_EQ(form->pictureView->isFitted(), fitted);
    EXPECT_EQ(form->fitButton->text().toStdString(), caption);
    if (c.Fitted) {
        EXPECT_EQ(form->pictureView->pictureWidget()->width(), imageWidth);
        EXPECT_EQ(form->pictureView->pictureWidget()->height(), imageHeight);
    }
    EXPECT_EQ(form->pictureView->horizontalPosition(), horz);
    EXPECT_EQ(form->pictureView->verticalPosition(), vert);
    EXPECT_EQ(form->drawingsStarted(), drawings);

    // What the window shows is the cleared picture.
    Pump();
    const QImage shown = form->pictureView->pictureWidget()->grab().toImage();
    const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(0xFF000000u | (centre & 0xFFFFFF), expected);
}

INSTANTIATE_TEST_SUITE_P(Colours, PictureClearTest,
                         ::testing::Values(ClearCase{"FixedColour", kRowRed, false, 0xFFFF0000},
                                           ClearCase{"FixedColourFitted", kRowRed, true, 0xFFFF0000},
                                           ClearCase{"SystemColour", kRowBtnFace, false, 0},
                                           ClearCase{"SystemColourFitted", kRowForm, true, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });


// A clear in the middle of a live drawing: the rest of the curve lands on
// the cleared picture, in the colours and places of the whole curve.
TEST_F(PictureCommandsTest, ClearDuringALiveDrawing)
{
    const PictureCopy wholeCurve = CopyOfPicture();  // the start-up curve on black
    const long wholeLit = CountLitPixels(Picture());
    SelectRow(form->backgroundColorList, kRowRed);
    UseLiveDrawing();
    Click(form->clearButton);
    const std::uint32_t red = 0xFFFF0000;

    InTheMiddleOfThePlottingPass([&] { Click(form->clearButton); });
    Click(form->drawButton);
    ASSERT_TRUE(actionRan);
    ASSERT_TRUE(form->lastTrace().Finished);

    const PictureCopy after = CopyOfPicture();
    ASSERT_EQ(after.Width, wholeCurve.Width);
    long background = 0, curve = 0, stray = 0;
    for (size_t i = 0; i < after.Words.size(); ++i) {
        if (after.Words[i] == red)
            ++background;
        else if (after.Words[i] == wholeCurve.Words[i])
            ++curve;
        else
            ++stray;
    }
    EXPECT_EQ(stray, 0) << "every pixel is background or the whole curve's";
    EXPECT_GT(curve, wholeLit / 10) << "the rest of the curve was drawn";
    EXPECT_LT(curve, wholeLit * 9 / 10) << "the first part was cleared away";
}

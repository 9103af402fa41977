// SPDX-License-Identifier: GPL-3.0-or-later

// "Grafik kopieren" through the real window: the clipboard's picture and
// what it keeps while the picture changes.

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

class PictureCopyTest : public PictureCommandsTest, public ::testing::WithParamInterface<bool> {};

// The clipboard holds the full picture as "image/bmp" and as an image; the
// hourglass shows while the confirmation is open and goes afterwards.
TEST_P(PictureCopyTest, PutsThePictureOnTheClipboard)
{
    if (GetParam())
        Click(form->fitButton);  // fitted view: still the full picture
    const PictureCopy picture = CopyOfPicture();
    ASSERT_FALSE(HourglassShown());
    bool waitCursorShown = false;
    seam.WhileMessageOpen = [&](const std::string&) { waitCursorShown = HourglassShown(); };

    Click(form->copyButton);

    EXPECT_EQ(seam.Messages, std::vector<std::string>{kCopied});
    EXPECT_TRUE(waitCursorShown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(seam.Errors.empty());

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat("image/bmp"));
    const QByteArray bmp = data->data("image/bmp");
    EXPECT_TRUE(bmp.startsWith("BM"));
    const QImage decoded = QImage::fromData(bmp, "BMP");
    ASSERT_EQ(decoded.size(), QSize(picture.Width, picture.Height));
    EXPECT_TRUE(CopyOfImage(decoded).Words == picture.Words);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(picture.Width, picture.Height));
    EXPECT_TRUE(CopyOfImage(image).Words == picture.Words);
}

INSTANTIATE_TEST_SUITE_P(Views, PictureCopyTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Fitted" : "OneToOne"); });

// A paste as "image/bmp" gets the bytes of the picture saved as a BMP file,
// at each request alike.
TEST_F(PictureCommandsTest, PastedBmpIsTheSavedBmpFile)
{
    SelectRow(form->backgroundColorList, kRowTeal);
    Click(form->clearButton);
    Click(form->drawButton);
    Click(form->copyButton);
    const QString path = dir.filePath("bild.bmp");
    SaveAs(path);
    ASSERT_EQ(seam.Messages, std::vector<std::string>{kCopied});

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray saved = ReadAll(path);
    ASSERT_TRUE(saved.startsWith("BM"));
    const QByteArray pasted = data->data("image/bmp");
    EXPECT_EQ(pasted.size(), saved.size());
    EXPECT_TRUE(pasted == saved) << "the pasted bytes differ from the saved file";
    EXPECT_TRUE(data->data("image/bmp") == saved) << "a second paste differs";
}

// What was copied stays as it was copied, whatever the picture goes through
// afterwards: another drawing, a clear, a new size, the rest of a live
// drawing that the copy was made in.
enum class AfterCopy { Drawing, Clear, NewSize, RestOfALiveDrawing };

struct AfterCopyCase {
    const char* Name;
    AfterCopy Action;
};

void PrintTo(const AfterCopyCase& c, std::ostream* out) { *out << c.Name; }

class PictureAfterCopyTest : public PictureCommandsTest, public ::testing::WithParamInterface<AfterCopyCase> {};

TEST_P(PictureAfterCopyTest, LeavesTheClipboardsPictureAsItWasCopied)
{
    Click(form->drawButton);  // a second curve over the first, in other colours
    std::optional<PictureCopy> copied;
    seam.WhileMessageOpen = [&](const std::string&) { copied = CopyOfPicture(); };

    switch (GetParam().Action) {
    case AfterCopy::Drawing:
        Click(form->copyButton);
        Type(form->bigRadiusEdit, "250");
        Click(form->drawButton);
        break;
    case AfterCopy::Clear:
        Click(form->copyButton);
        SelectRow(form->backgroundColorList, kRowRed);
        Click(form->clearButton);
        break;
    case AfterCopy::NewSize:
        Click(form->copyButton);
        Click(form->fitButton);
        ResizeWindow(form->width() - 300, form->height() - 100);
        Click(form->fitButton);  // back to 1:1 at the new size
        break;
    case AfterCopy::RestOfALiveDrawing:
        UseLiveDrawing();
        InTheMiddleOfThePlottingPass([this] { Click(form->copyButton); });
        Click(form->drawButton);
        ASSERT_TRUE(actionRan);
        ASSERT_TRUE(form->lastTrace().Finished);
        break;
    }

    ASSERT_TRUE(copied.has_value()) << "no copy was made";
    ASSERT_FALSE(CopyOfPicture() == *copied) << "the picture did not change after the copy";
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QImage decoded = QImage::fromData(data->data("image/bmp"), "BMP");
    ASSERT_EQ(decoded.size(), QSize(copied->Width, copied->Height));
    EXPECT_TRUE(CopyOfImage(decoded).Words == copied->Words) << "the pasted BMP changed";
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(copied->Width, copied->Height));
    EXPECT_TRUE(CopyOfImage(image).Words == copied->Words) << "the pasted image changed";
}

INSTANTIATE_TEST_SUITE_P(Actions, PictureAfterCopyTest,
                         ::testing::Values(AfterCopyCase{"Drawing", AfterCopy::Drawing},
                                           AfterCopyCase{"Clear", AfterCopy::Clear},
                                           AfterCopyCase{"NewSize", AfterCopy::NewSize},
                                           AfterCopyCase{"RestOfALiveDrawing", AfterCopy::RestOfALiveDrawing}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each copy replaces the last one on the clipboard, and a paste keeps
// nothing of its BMP bytes: after six copies, each pasted, the program holds
// one picture more than before the first, for the clipboard's copy.
TEST_F(PictureCommandsTest, CopiesAndPastesHoldOnePictureMore)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    const long pictureKb = static_cast<long>(Picture().Width()) * Picture().Height() * 4 / 1024;
    QGuiApplication::clipboard()->clear();
    const long before = ResidentKbWithoutFreeHeap();
    for (int i = 0; i < 6; ++i) {
        Click(form->copyButton);
        ASSERT_EQ(QGuiApplication::clipboard()->mimeData()->data("image/bmp").left(2), "BM");
    }
    EXPECT_EQ(seam.Messages.size(), 6u);
    EXPECT_LT(ResidentKbWithoutFreeHeap() - before, pictureKb + pictureKb / 4) << "older copies or BMP bytes are kept";
}

// A clipboard that refuses: the cursor comes back, no confirmation, and the
// error goes to the standard error report.
TEST_F(PictureCommandsTest, FailingClipboardRestoresTheCursor)
{
    seam.ClipboardFails = true;
    Click(form->copyButton);
    EXPECT_EQ(seam.ClipboardWrites, 1);
    EXPECT_TRUE(seam.Messages.empty());
    ASSERT_EQ(seam.Errors.size(), 1u);
    EXPECT_NE(seam.Errors[0].find("EClipboardError"), std::string::npos) << seam.Errors[0];
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The next copy works again.
    seam.ClipboardFails = false;
    Click(form->copyButton);
    EXPECT_EQ(seam.Messages, std::vector<std::string>{kCopied});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}


// SPDX-License-Identifier: GPL-3.0-or-later

// "Grafik speichern" through the real window and its save dialog: every
// format of the extension table, further formats, failures, and a save in
// the middle of a live drawing.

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
#include <cstdlib>
#include <optional>
#include <unistd.h>

struct FormatCase {
    const char* Name;
    const char* FileName;
    const char* ReaderFormat;  // as the reader names it from the content
    QByteArray Magic;
    bool Lossy;
};

class PictureSaveFormatTest : public PictureCommandsTest, public ::testing::WithParamInterface<FormatCase> {};

// Each name of the table gives its format, told by the file's first bytes;
// the file holds the full picture, also when the fitted view is shown.
TEST_P(PictureSaveFormatTest, WritesTheFormatOfTheExtension)
{
    const FormatCase& c = GetParam();
    SelectRow(form->backgroundColorList, kRowTeal);
    Click(form->clearButton);
    Click(form->drawButton);
    Click(form->fitButton);  // fitted: the file still holds the full picture
    const PictureCopy picture = CopyOfPicture();
    const QString path = dir.filePath(c.FileName);

    SaveAs(path);

    EXPECT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    EXPECT_EQ(seam.SaveDialogRuns, 1);
    EXPECT_EQ(Entries(dir.path()), QStringList{c.FileName}) << "no other file left";
    const QByteArray bytes = ReadAll(path);
    ASSERT_TRUE(bytes.startsWith(c.Magic)) << bytes.left(16).toHex().toStdString();

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format().toStdString(), c.ReaderFormat);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(image.width(), picture.Width);
    ASSERT_EQ(image.height(), picture.Height);
    const PictureCopy read = CopyOfImage(image);
    if (c.Lossy) {
        EXPECT_LT(MeanChannelDifference(read, picture), 2.0);
        // The flat background keeps its colour.
        EXPECT_LE(ChannelDistance(read.At(3, 3), picture.At(3, 3)), 6);
    } else {
        EXPECT_TRUE(read.Words == picture.Words) << "pixels differ";
    }
}

const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);
const QByteArray kBmp("BM");
const QByteArray kJpeg("\xFF\xD8\xFF", 3);
const QByteArray kXpm("/* XPM */");

INSTANTIATE_TEST_SUITE_P(
    Extensions, PictureSaveFormatTest,
    ::testing::Values(FormatCase{"png", "bild.png", "png", kPng, false},
                      FormatCase{"xpm", "bild.xpm", "xpm", kXpm, false},
                      FormatCase{"bmp", "bild.bmp", "bmp", kBmp, false},
                      FormatCase{"jpeg", "bild.jpeg", "jpeg", kJpeg, true},
                      FormatCase{"jpg", "bild.jpg", "jpeg", kJpeg, true},
                      FormatCase{"jpe", "bild.jpe", "jpeg", kJpeg, true},
                      FormatCase{"jfif", "bild.jfif", "jpeg", kJpeg, true},
                      FormatCase{"tif", "bild.tif", "tiff", QByteArray("II*\0", 4), false},
                      FormatCase{"tiff", "bild.tiff", "tiff", QByteArray("II*\0", 4), false},
                      FormatCase{"UpperCasePNG", "BILD.PNG", "png", kPng, false},
                      FormatCase{"MixedCaseJpg", "bild.JpG", "jpeg", kJpeg, true},
                      FormatCase{"NoExtension", "bild", "bmp", kBmp, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The lossless formats decoded by another program, ImageMagick: every pixel
// of the file is the picture's, bit for bit. Qt's own reader shares code
// with its writers; this one does not.
class PictureSaveDecodedElsewhereTest : public PictureCommandsTest,
                                        public ::testing::WithParamInterface<const char*> {};

TEST_P(PictureSaveDecodedElsewhereTest, ImageMagickReadsThePictureBitForBit)
{
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed (Debian package imagemagick)";
    // Many colours: a teal background, the start-up curve and another over it.
    SelectRow(form->backgroundColorList, kRowTeal);
    Click(form->clearButton);
    Click(form->drawButton);
    Type(form->bigRadiusEdit, "333");
    Click(form->drawButton);
    const PictureCopy picture = CopyOfPicture();
    const QString path = dir.filePath(QString("bild.") + GetParam());
    SaveAs(path);
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();

    QProcess magick;
    magick.start(convert, {path, "-depth", "8", "rgb:-"});
    ASSERT_TRUE(magick.waitForFinished(60000));
    ASSERT_EQ(magick.exitCode(), 0) << magick.readAllStandardError().toStdString();
    const QByteArray rgb = magick.readAllStandardOutput();
    ASSERT_EQ(rgb.size(), static_cast<qsizetype>(picture.Words.size()) * 3);
    long wrong = 0;
    for (size_t i = 0; i < picture.Words.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(rgb.constData()) + 3 * i;
        wrong += (0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]) != picture.Words[i];
    }
    EXPECT_EQ(wrong, 0) << "pixels differ";
    EXPECT_GT(picture.Lit(), 100000);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureSaveDecodedElsewhereTest, ::testing::Values("png", "bmp", "tiff", "xpm"),
                         [](const auto& info) { return std::string(info.param); });

// Extensions beyond the table, where Qt has a writer: accepted only when the
// file holds the whole picture at full size and in its colours. Refused
// names end like any failed save: the message, and an existing file of that
// name keeps every byte. ICO holds at most 256 x 256 (its writer would scale
// the picture down), ICNS only square icon sizes; PBM, XBM and WBMP store
// black and white, PGM greys; GIF, TGA and MNG have readers only here.
struct FurtherFormatCase {
    const char* Name;
    const char* FileName;
    const char* ReaderFormat;  // as the reader names it from the content; nullptr: refused
    QSize Client;              // the scroll box's client size, when not the layout's
    bool BlackAndWhite;        // a picture of black and white pixels only
};

// Test names show the case's name, not its bytes.
void PrintTo(const FurtherFormatCase& c, std::ostream* out) { *out << c.Name; }

class PictureSaveFurtherFormatTest : public PictureCommandsTest,
                                     public ::testing::WithParamInterface<FurtherFormatCase> {};

TEST_P(PictureSaveFurtherFormatTest, AcceptsOnlyWhatHoldsTheWholePicture)
{
    const FurtherFormatCase& c = GetParam();
    if (c.Client.isValid()) {
        QWidget* window = form;
        window->resize(window->width() + c.Client.width() - form->pictureView->clientWidth(),
                       window->height() + c.Client.height() - form->pictureView->clientHeight());
        Pump();
        ASSERT_EQ(QSize(form->pictureView->clientWidth(), form->pictureView->clientHeight()), c.Client);
    }
    SelectRow(form->backgroundColorList, kRowTeal);
    Click(form->clearButton);
    Click(form->drawButton);
    if (c.BlackAndWhite) {
        TBitmap& bitmap = Picture();
        bitmap.Canvas().Brush().SetColor(clBlack);
        bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
        bitmap.Canvas().Brush().SetColor(clWhite);
        bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width() / 3, bitmap.Height()));
    }
    ASSERT_EQ(Picture().Width(), 2 * form->pictureView->clientWidth());
    const PictureCopy picture = CopyOfPicture();
    const QString path = dir.filePath(c.FileName);
    const QByteArray old("an older file, to keep byte for byte\n");
    if (!c.ReaderFormat)
        WriteAll(path, old);

    SaveAs(path);

    EXPECT_TRUE(seam.Errors.empty());
    EXPECT_EQ(Entries(dir.path()), QStringList{c.FileName}) << "no other file left";
    if (!c.ReaderFormat) {
        EXPECT_EQ(seam.Messages, std::vector<std::string>{kSaveFailed});
        EXPECT_EQ(ReadAll(path), old) << "the existing file is unchanged";
        return;
    }
    EXPECT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format().toStdString(), c.ReaderFormat);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    ASSERT_EQ(image.size(), QSize(picture.Width, picture.Height));
    EXPECT_TRUE(CopyOfImage(image).Words == picture.Words) << "pixels differ";
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, PictureSaveFurtherFormatTest,
    ::testing::Values(FurtherFormatCase{"webp", "bild.webp", "webp", {}, false},
                      FurtherFormatCase{"ppm", "bild.ppm", "ppm", {}, false},
                      FurtherFormatCase{"UpperCasePPM", "BILD.PPM", "ppm", {}, false},
                      FurtherFormatCase{"icoOfASmallPicture", "bild.ico", "ico", QSize(120, 90), false},
                      FurtherFormatCase{"ico", "bild.ico", nullptr, {}, false},
                      FurtherFormatCase{"icoOneRowTooWide", "bild.ico", nullptr, QSize(129, 90), false},
                      FurtherFormatCase{"cur", "bild.cur", nullptr, {}, false},
                      FurtherFormatCase{"icns", "bild.icns", nullptr, {}, false},
                      FurtherFormatCase{"pbm", "bild.pbm", nullptr, {}, false},
                      FurtherFormatCase{"pbmOfBlackAndWhite", "bild.pbm", nullptr, {}, true},
                      FurtherFormatCase{"pgm", "bild.pgm", nullptr, {}, false},
                      FurtherFormatCase{"xbm", "bild.xbm", nullptr, {}, false},
                      FurtherFormatCase{"wbmp", "bild.wbmp", nullptr, {}, false},
                      FurtherFormatCase{"gif", "bild.gif", nullptr, {}, false},
                      FurtherFormatCase{"tga", "bild.tga", nullptr, {}, false},
                      FurtherFormatCase{"mng", "bild.mng", nullptr, {}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A failed save says so and loses nothing: an existing target keeps every
// byte, and no partial or temporary file is left beside it.
enum class FailKind { UnknownExtension, UnwritableFolder, TargetIsAFolder, NoRoomForTheWholeFile };

struct FailCase {
    const char* Name;
    FailKind Kind;
    const char* FileName = "bild.png";  // where the file runs out of room
};

class PictureSaveFailureTest : public PictureCommandsTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PictureSaveFailureTest, SaysItCouldNotSaveAndLosesNothing)
{
    const FailCase& c = GetParam();
    const QByteArray old("an older file, to keep byte for byte\n");
    QString target;
    QString folder = dir.path();
    bool madeReadOnly = false;
    switch (c.Kind) {
    case FailKind::UnknownExtension:
        target = dir.filePath("x.txt");
        WriteAll(target, old);
        break;
    case FailKind::UnwritableFolder:
        if (geteuid() == 0) {
            // Root writes anywhere chmod forbids; nobody creates files here.
            folder = "/proc";
            target = "/proc/rollbild-test.png";
        } else {
            folder = dir.filePath("locked");
            ASSERT_TRUE(QDir().mkpath(folder));
            target = folder + "/bild.png";
            WriteAll(target, old);
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            madeReadOnly = true;
        }
        break;
    case FailKind::TargetIsAFolder:
        target = dir.filePath("ordner.png");
        ASSERT_TRUE(QDir().mkpath(target));
        WriteAll(target + "/inside.txt", old);
        break;
    case FailKind::NoRoomForTheWholeFile:
        target = dir.filePath(c.FileName);
        WriteAll(target, old);
        break;
    }
    // /proc lists processes that come and go; nothing can be added there anyway.
    const bool listable = folder != "/proc";
    const QStringList entriesBefore = listable ? Entries(folder) : QStringList{};
    const PictureCopy picture = CopyOfPicture();

    if (c.Kind == FailKind::NoRoomForTheWholeFile) {
        // As on a full disk: no file of this process grows beyond 1 KB.
        ASSERT_TRUE(SaveAsWithRoomFor(target, 1024));
    } else {
        SaveAs(target);
    }

    if (madeReadOnly)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(seam.Messages, std::vector<std::string>{kSaveFailed});
    EXPECT_TRUE(seam.Errors.empty());
    if (listable)
        EXPECT_EQ(Entries(folder), entriesBefore) << "no file added";
    else
        EXPECT_FALSE(QFileInfo::exists(target));
    if (c.Kind == FailKind::TargetIsAFolder) {
        EXPECT_TRUE(QFileInfo(target).isDir());
        EXPECT_EQ(Entries(target), QStringList{"inside.txt"});
    } else if (QFileInfo::exists(target) || c.Kind != FailKind::UnwritableFolder) {
        EXPECT_EQ(ReadAll(target), old) << "the existing file is unchanged";
    }
    EXPECT_TRUE(CopyOfPicture().Words == picture.Words);
    EXPECT_EQ(form->saveFileName(), target.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Causes, PictureSaveFailureTest,
                         ::testing::Values(FailCase{"UnknownExtension", FailKind::UnknownExtension},
                                           FailCase{"UnwritableFolder", FailKind::UnwritableFolder},
                                           FailCase{"TargetIsAFolder", FailKind::TargetIsAFolder},
                                           FailCase{"NoRoomForTheWholeFile", FailKind::NoRoomForTheWholeFile},
                                           FailCase{"NoRoomForTheWholeJpeg", FailKind::NoRoomForTheWholeFile, "bild.jpg"},
                                           FailCase{"NoRoomForTheWholeTiff", FailKind::NoRoomForTheWholeFile, "bild.tif"},
                                           FailCase{"NoRoomForTheWholeXpm", FailKind::NoRoomForTheWholeFile, "bild.xpm"},
                                           FailCase{"NoRoomForTheWholeBmp", FailKind::NoRoomForTheWholeFile, "bild.bmp"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An existing file is replaced without a question; the dialog keeps the name
// for the next save; cancelling writes and shows nothing.
TEST_F(PictureCommandsTest, SaveReplacesKeepsTheNameAndCancelDoesNothing)
{
    const QString path = dir.filePath("bild.png");
    WriteAll(path, "not a picture");

    SaveAs(path);
    // The dialog as the window asks for it: the default extension, the
    // filter in Qt's form, no question before a file is replaced, and no
    // name the first time.
    EXPECT_EQ(seam.LastRequest.DefaultExt, ".bmp");
    EXPECT_EQ(seam.LastRequest.Filters, "Grafik (*.png *.xpm *.bmp *.jpeg *.jpg *.jpe *.jfif *.tif *.tiff)\n"
                                         "PNG Files (*.png)\nPixmap Files (*.xpm)\nBitmap Files (*.bmp)\n"
                                         "JPEG Files (*.jpeg *.jpg *.jpe *.jfif)\n"
                                         "Tagged Image File Format Files (*.tif *.tiff)");
    EXPECT_FALSE(seam.LastRequest.OverwritePrompt);
    EXPECT_TRUE(seam.Messages.empty());
    EXPECT_TRUE(ReadAll(path).startsWith(kPng)) << "replaced";
    EXPECT_EQ(QImageReader(path).size(), QSize(Picture().Width(), Picture().Height()));
    EXPECT_EQ(form->saveFileName(), path.toStdString());

    // Cancelled: nothing written, nothing shown, the name still there.
    const QByteArray saved = ReadAll(path);
    Click(form->clearButton);
    seam.SaveFileName.clear();
    Click(form->saveButton);
    EXPECT_EQ(seam.SaveDialogRuns, 2);
    EXPECT_EQ(seam.LastRequest.FileName, path.toStdString()) << "the dialog offers the name chosen last";
    EXPECT_TRUE(seam.Messages.empty());
    EXPECT_TRUE(seam.Errors.empty());
    EXPECT_EQ(Entries(dir.path()), QStringList{"bild.png"});
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(form->saveFileName(), path.toStdString());
}

// A save in the middle of a live drawing writes the picture drawn so far.
TEST_F(PictureCommandsTest, SaveDuringALiveDrawing)
{
    const PictureCopy wholeCurve = CopyOfPicture();
    const long wholeLit = CountLitPixels(Picture());
    UseLiveDrawing();
    Click(form->clearButton);
    const QString path = dir.filePath("halb.png");
    seam.SaveFileName = path.toStdString();

    InTheMiddleOfThePlottingPass([&] { Click(form->saveButton); });
    Click(form->drawButton);
    ASSERT_TRUE(actionRan);
    EXPECT_TRUE(seam.Messages.empty());

    const QImage saved(path);
    ASSERT_EQ(saved.size(), QSize(wholeCurve.Width, wholeCurve.Height));
    const PictureCopy part = CopyOfImage(saved);
    // Lit pixels lie on the whole curve, mostly in its final colours (a
    // pixel that the curve passes again later takes the later colour).
    long lit = 0, stray = 0, recoloured = 0;
    for (size_t i = 0; i < part.Words.size(); ++i) {
        if (part.Words[i] == kBlackWord)
            continue;
        ++lit;
        stray += wholeCurve.Words[i] == kBlackWord;
        recoloured += part.Words[i] != wholeCurve.Words[i];
    }
    EXPECT_EQ(stray, 0);
    EXPECT_LT(recoloured, lit / 20);
    EXPECT_GT(lit, wholeLit / 10);
    EXPECT_LT(lit, wholeLit * 9 / 10) << "only the part drawn so far";
    EXPECT_TRUE(CopyOfPicture().Words == wholeCurve.Words) << "the drawing went on to the end";
}

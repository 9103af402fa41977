// SPDX-License-Identifier: GPL-3.0-or-later

// The picture commands: "Grafik löschen", "Grafik einpassen" / "Grafik
// entzerren", "Grafik kopieren" and "Grafik speichern", through the real
// window, its buttons and the picture they act on.

#include "Fixture.h"
#include "QtBridge.h"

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
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const std::string kSaveFailed = "Konnte Datei nicht speichern!";
const std::string kCopied = "Die Grafik wurde in die Zwischenablage kopiert!";

constexpr std::uint32_t kBlackWord = 0xFF000000;

constexpr int kRowRed = 9;
constexpr int kRowTeal = 6;
constexpr int kRowBtnFace = 37;
constexpr int kRowForm = 50;

// The image as 0xFFRRGGBB words, the bitmap's own pixel form.
PictureCopy CopyOfImage(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    PictureCopy c{rgb.width(), rgb.height(), {}};
    c.Words.reserve(static_cast<size_t>(c.Width) * c.Height);
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
            c.Words.push_back(0xFF000000u | (rgb.pixel(x, y) & 0xFFFFFF));
    return c;
}

// The desktop's button face, read from the widget toolkit's own palette.
std::uint32_t ButtonFaceWord()
{
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    return 0xFF000000u | (face.rgb() & 0xFFFFFF);
}

// Mean difference per channel, 0 ... 255.
double MeanChannelDifference(const PictureCopy& a, const PictureCopy& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.Words.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>((a.Words[i] >> shift) & 0xFF) - static_cast<int>((b.Words[i] >> shift) & 0xFF));
    return sum / (3.0 * static_cast<double>(a.Words.size()));
}

int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The process's resident memory in kB, once the C library has given back
// what it keeps of freed memory (it keeps blocks of a few MB for reuse).
long ResidentKbWithoutFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class PictureCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show();
        ASSERT_TRUE(dir.isValid());
    }

    // A user's click on a row of a colour list.
    void SelectRow(TColorListBox* box, int row)
    {
        ClickRow(box, row);
        ASSERT_EQ(box->ItemIndex(), row);
    }

    // Saves through the dialog, answered with this name.
    void SaveAs(const QString& path)
    {
        seam.SaveFileName = path.toStdString();
        Click(form->Button7);
    }

    // Switches the drawings to live ones; the switch itself draws a short curve.
    void UseLiveDrawing()
    {
        const std::string r = form->lbeRSmallCircle->Text();
        Type(form->lbeRSmallCircle, form->lbeRBigCircle->Text());  // r = R: a drawing of 2000 steps
        Click(form->cbxFastDraw);
        ASSERT_FALSE(form->cbxFastDraw->Checked());
        Type(form->lbeRSmallCircle, r);
    }

    // Runs `action` once from the pump of a live drawing, in the middle of
    // its plotting pass.
    void InTheMiddleOfThePlottingPass(std::function<void()> action)
    {
        auto* timer = new QTimer(form->Handle());
        timer->setInterval(0);
        auto rounds = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action, rounds] {
            // The counting pass has ended once its step count is known.
            if (!form->Busy() || form->LastTrace().Steps[0] == 0)
                return;
            if (++*rounds < form->LastTrace().Steps[0] / 2)
                return;
            timer->stop();
            timer->deleteLater();
            actionRan = true;
            action();
        });
        timer->start();
    }

    QTemporaryDir dir;
    bool actionRan = false;
};

// ---- Clear ----------------------------------------------------------------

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
    SelectRow(form->clbColor, c.Row);
    if (c.Fitted)
        Click(form->Button5);
    const TAlign align = form->imgRollbild->Align();
    const bool stretch = form->imgRollbild->Stretch();
    const int imageWidth = form->imgRollbild->Width(), imageHeight = form->imgRollbild->Height();
    const std::string caption = form->Button5->Caption();
    const int horz = form->sbxRollbild->HorzScrollBar().Position();
    const int vert = form->sbxRollbild->VertScrollBar().Position();
    const int drawings = form->DrawingsStarted();

    Click(form->Button4);

    TBitmap& bitmap = Picture();
    EXPECT_EQ(bitmap.Width(), 2 * form->sbxRollbild->ClientWidth());
    EXPECT_EQ(bitmap.Height(), 2 * form->sbxRollbild->ClientHeight());
    const std::uint32_t expected = c.Word != 0 ? c.Word : ButtonFaceWord();
    const PictureCopy s = PictureCopy::Of(bitmap);
    EXPECT_EQ(std::count(s.Words.begin(), s.Words.end(), expected), static_cast<long>(s.Words.size()));
    EXPECT_EQ(form->imgRollbild->Align(), align);
    EXPECT_EQ(form->imgRollbild->Stretch(), stretch);
    EXPECT_EQ(form->Button5->Caption(), caption);
    if (c.Fitted) {
        EXPECT_EQ(form->imgRollbild->Width(), imageWidth);
        EXPECT_EQ(form->imgRollbild->Height(), imageHeight);
    }
    EXPECT_EQ(form->sbxRollbild->HorzScrollBar().Position(), horz);
    EXPECT_EQ(form->sbxRollbild->VertScrollBar().Position(), vert);
    EXPECT_EQ(form->DrawingsStarted(), drawings);

    // What the window shows is the cleared picture.
    Pump();
    const QImage shown = form->imgRollbild->Handle()->grab().toImage();
    const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(0xFF000000u | (centre & 0xFFFFFF), expected);
}

INSTANTIATE_TEST_SUITE_P(Colours, PictureClearTest,
                         ::testing::Values(ClearCase{"FixedColour", kRowRed, false, 0xFFFF0000},
                                           ClearCase{"FixedColourFitted", kRowRed, true, 0xFFFF0000},
                                           ClearCase{"SystemColour", kRowBtnFace, false, 0},
                                           ClearCase{"SystemColourFitted", kRowForm, true, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Fitted view and back --------------------------------------------------

// The caption names the next action; the fitted control is as large as the
// scroll box and shows the whole picture scaled; the way back scrolls to a
// quarter of the picture. The picture itself stays untouched.
TEST_F(PictureCommandsTest, FitAndBackToTheOneToOneView)
{
    // A picture whose bottom-right quarter is white, the rest black.
    Click(form->Button4);
    TBitmap& bitmap = Picture();
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(bitmap.Width() / 2, bitmap.Height() / 2, bitmap.Width(), bitmap.Height()));
    const PictureCopy before = PictureCopy::Of(bitmap);
    form->sbxRollbild->HorzScrollBar().SetPosition(7);
    form->sbxRollbild->VertScrollBar().SetPosition(5);
    ASSERT_EQ(form->Button5->Caption(), "Grafik einpassen");
    ASSERT_EQ(form->imgRollbild->Align(), alClient);

    Click(form->Button5);
    EXPECT_EQ(form->Button5->Caption(), "Grafik entzerren");
    EXPECT_EQ(form->imgRollbild->Align(), alNone);
    EXPECT_TRUE(form->imgRollbild->Stretch());
    EXPECT_EQ(form->imgRollbild->Width(), form->sbxRollbild->Width());
    EXPECT_EQ(form->imgRollbild->Height(), form->sbxRollbild->Height());
    EXPECT_GT(form->sbxRollbild->Width(), form->sbxRollbild->ClientWidth());
    EXPECT_TRUE(PictureCopy::Of(bitmap).Words == before.Words);
    Pump();
    const QImage fitted = form->imgRollbild->Handle()->grab().toImage();
    EXPECT_EQ(fitted.pixel(fitted.width() / 4, fitted.height() / 4) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(fitted.pixel(fitted.width() * 3 / 4, fitted.height() * 3 / 4) & 0xFFFFFF, 0xFFFFFFu)
        << "the whole picture is scaled into the control";

    Click(form->Button5);
    EXPECT_EQ(form->Button5->Caption(), "Grafik einpassen");
    EXPECT_EQ(form->imgRollbild->Align(), alClient);
    EXPECT_FALSE(form->imgRollbild->Stretch());
    EXPECT_EQ(form->sbxRollbild->HorzScrollBar().Position(), bitmap.Width() / 4);
    EXPECT_EQ(form->sbxRollbild->VertScrollBar().Position(), bitmap.Height() / 4);
    EXPECT_TRUE(PictureCopy::Of(bitmap).Words == before.Words);
    EXPECT_GE(form->imgRollbild->Width(), bitmap.Width());

    Click(form->Button5);
    EXPECT_EQ(form->Button5->Caption(), "Grafik entzerren");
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
    SelectRow(form->clbColor, kRowTeal);
    Click(form->Button4);
    Click(form->Button3);
    const PictureCopy before = CopyOfPicture();
    Click(form->Button5);
    const int fittedWidth = form->imgRollbild->Width(), fittedHeight = form->imgRollbild->Height();
    const int clientWidth = form->sbxRollbild->ClientWidth(), clientHeight = form->sbxRollbild->ClientHeight();

    QWidget* window = form->Handle();
    window->resize(window->width() + c.DeltaWidth, window->height() + c.DeltaHeight);
    Pump();
    ASSERT_EQ(form->sbxRollbild->ClientWidth(), clientWidth + c.DeltaWidth);
    ASSERT_EQ(form->sbxRollbild->ClientHeight(), clientHeight + c.DeltaHeight);
    EXPECT_EQ(form->imgRollbild->Width(), fittedWidth) << "not refitted";
    EXPECT_EQ(form->imgRollbild->Height(), fittedHeight);
    EXPECT_EQ(Picture().Width(), before.Width) << "a resize alone leaves the picture";

    Click(form->Button5);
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
    EXPECT_EQ(form->sbxRollbild->HorzScrollBar().Position(), bitmap.Width() / 4);
    EXPECT_EQ(form->sbxRollbild->VertScrollBar().Position(), bitmap.Height() / 4);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureResizedWhileFittedTest,
                         ::testing::Values(ResizeCase{"Larger", 120, 60}, ResizeCase{"Smaller", -200, -50},
                                           ResizeCase{"Wider", 80, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Save --------------------------------------------------------------------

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
    SelectRow(form->clbColor, kRowTeal);
    Click(form->Button4);
    Click(form->Button3);
    Click(form->Button5);  // fitted: the file still holds the full picture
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
    SelectRow(form->clbColor, kRowTeal);
    Click(form->Button4);
    Click(form->Button3);
    Type(form->lbeRBigCircle, "333");
    Click(form->Button3);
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
        QWidget* window = form->Handle();
        window->resize(window->width() + c.Client.width() - form->sbxRollbild->ClientWidth(),
                       window->height() + c.Client.height() - form->sbxRollbild->ClientHeight());
        Pump();
        ASSERT_EQ(QSize(form->sbxRollbild->ClientWidth(), form->sbxRollbild->ClientHeight()), c.Client);
    }
    SelectRow(form->clbColor, kRowTeal);
    Click(form->Button4);
    Click(form->Button3);
    if (c.BlackAndWhite) {
        TBitmap& bitmap = Picture();
        bitmap.Canvas().Brush().SetColor(clBlack);
        bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
        bitmap.Canvas().Brush().SetColor(clWhite);
        bitmap.Canvas().FillRect(Rect(0, 0, bitmap.Width() / 3, bitmap.Height()));
    }
    ASSERT_EQ(Picture().Width(), 2 * form->sbxRollbild->ClientWidth());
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
        target = dir.filePath("bild.png");
        WriteAll(target, old);
        break;
    }
    // /proc lists processes that come and go; nothing can be added there anyway.
    const bool listable = folder != "/proc";
    const QStringList entriesBefore = listable ? Entries(folder) : QStringList{};
    const PictureCopy picture = CopyOfPicture();

    if (c.Kind == FailKind::NoRoomForTheWholeFile) {
        // As on a full disk: no file of this process grows beyond 4 KB
        // while it saves, and a write beyond fails instead of a signal.
        struct rlimit limit{}, before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        limit = before;
        limit.rlim_cur = 4096;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        SaveAs(target);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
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
    EXPECT_EQ(form->SavePictureDialog->FileName(), target.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Causes, PictureSaveFailureTest,
                         ::testing::Values(FailCase{"UnknownExtension", FailKind::UnknownExtension},
                                           FailCase{"UnwritableFolder", FailKind::UnwritableFolder},
                                           FailCase{"TargetIsAFolder", FailKind::TargetIsAFolder},
                                           FailCase{"NoRoomForTheWholeFile", FailKind::NoRoomForTheWholeFile}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An existing file is replaced without a question; the dialog keeps the name
// for the next save; cancelling writes and shows nothing.
TEST_F(PictureCommandsTest, SaveReplacesKeepsTheNameAndCancelDoesNothing)
{
    EXPECT_EQ(form->SavePictureDialog->DefaultExt(), ".bmp");
    EXPECT_FALSE(form->SavePictureDialog->OverwritePrompt());
    const QString path = dir.filePath("bild.png");
    WriteAll(path, "not a picture");

    SaveAs(path);
    EXPECT_TRUE(seam.Messages.empty());
    EXPECT_TRUE(ReadAll(path).startsWith(kPng)) << "replaced";
    EXPECT_EQ(QImageReader(path).size(), QSize(Picture().Width(), Picture().Height()));
    EXPECT_EQ(form->SavePictureDialog->FileName(), path.toStdString());

    // Cancelled: nothing written, nothing shown, the name still there.
    const QByteArray saved = ReadAll(path);
    Click(form->Button4);
    seam.SaveFileName.clear();
    Click(form->Button7);
    EXPECT_EQ(seam.SaveDialogRuns, 2);
    EXPECT_TRUE(seam.Messages.empty());
    EXPECT_TRUE(seam.Errors.empty());
    EXPECT_EQ(Entries(dir.path()), QStringList{"bild.png"});
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(form->SavePictureDialog->FileName(), path.toStdString());
}

// ---- Copy --------------------------------------------------------------------

class PictureCopyTest : public PictureCommandsTest, public ::testing::WithParamInterface<bool> {};

// The clipboard holds the full picture as "image/bmp" and as an image; the
// hourglass shows while the confirmation is open and goes afterwards.
TEST_P(PictureCopyTest, PutsThePictureOnTheClipboard)
{
    if (GetParam())
        Click(form->Button5);  // fitted view: still the full picture
    const PictureCopy picture = CopyOfPicture();
    ASSERT_EQ(Screen()->Cursor(), crDefault);
    std::optional<TCursor> cursorWhileOpen;
    bool waitCursorShown = false;
    seam.WhileMessageOpen = [&](const std::string&) {
        cursorWhileOpen = Screen()->Cursor();
        waitCursorShown = QGuiApplication::overrideCursor() &&
                          QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };

    Click(form->Button6);

    EXPECT_EQ(seam.Messages, std::vector<std::string>{kCopied});
    EXPECT_EQ(cursorWhileOpen, crHourGlass);
    EXPECT_TRUE(waitCursorShown);
    EXPECT_EQ(Screen()->Cursor(), crDefault);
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
    SelectRow(form->clbColor, kRowTeal);
    Click(form->Button4);
    Click(form->Button3);
    Click(form->Button6);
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
    Click(form->Button3);  // a second curve over the first, in other colours
    std::optional<PictureCopy> copied;
    seam.WhileMessageOpen = [&](const std::string&) { copied = CopyOfPicture(); };

    switch (GetParam().Action) {
    case AfterCopy::Drawing:
        Click(form->Button6);
        Type(form->lbeRBigCircle, "250");
        Click(form->Button3);
        break;
    case AfterCopy::Clear:
        Click(form->Button6);
        SelectRow(form->clbColor, kRowRed);
        Click(form->Button4);
        break;
    case AfterCopy::NewSize:
        Click(form->Button6);
        Click(form->Button5);
        ResizeWindow(form->Handle()->width() - 300, form->Handle()->height() - 100);
        Click(form->Button5);  // back to 1:1 at the new size
        break;
    case AfterCopy::RestOfALiveDrawing:
        UseLiveDrawing();
        InTheMiddleOfThePlottingPass([this] { Click(form->Button6); });
        Click(form->Button3);
        ASSERT_TRUE(actionRan);
        ASSERT_TRUE(form->LastTrace().Finished);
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
        Click(form->Button6);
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
    Click(form->Button6);
    EXPECT_EQ(seam.ClipboardWrites, 1);
    EXPECT_TRUE(seam.Messages.empty());
    ASSERT_EQ(seam.Errors.size(), 1u);
    EXPECT_NE(seam.Errors[0].find("EClipboardError"), std::string::npos) << seam.Errors[0];
    EXPECT_EQ(Screen()->Cursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The next copy works again.
    seam.ClipboardFails = false;
    Click(form->Button6);
    EXPECT_EQ(seam.Messages, std::vector<std::string>{kCopied});
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}

// ---- During a live drawing ---------------------------------------------------

// A clear in the middle of a live drawing: the rest of the curve lands on
// the cleared picture, in the colours and places of the whole curve.
TEST_F(PictureCommandsTest, ClearDuringALiveDrawing)
{
    const PictureCopy wholeCurve = CopyOfPicture();  // the start-up curve on black
    const long wholeLit = CountLitPixels(Picture());
    SelectRow(form->clbColor, kRowRed);
    UseLiveDrawing();
    Click(form->Button4);
    const std::uint32_t red = 0xFFFF0000;

    InTheMiddleOfThePlottingPass([&] { Click(form->Button4); });
    Click(form->Button3);
    ASSERT_TRUE(actionRan);
    ASSERT_TRUE(form->LastTrace().Finished);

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

// A save in the middle of a live drawing writes the picture drawn so far.
TEST_F(PictureCommandsTest, SaveDuringALiveDrawing)
{
    const PictureCopy wholeCurve = CopyOfPicture();
    const long wholeLit = CountLitPixels(Picture());
    UseLiveDrawing();
    Click(form->Button4);
    const QString path = dir.filePath("halb.png");
    seam.SaveFileName = path.toStdString();

    InTheMiddleOfThePlottingPass([&] { Click(form->Button7); });
    Click(form->Button3);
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

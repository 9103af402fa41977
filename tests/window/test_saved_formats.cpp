// SPDX-License-Identifier: GPL-3.0-or-later

// Files saved through the real window, checked by each format's own tools:
// pngcheck for PNG; tiffinfo, and tiffcmp against an uncompressed TIFF of
// the picture that libtiff's ppm2tiff makes, for TIFF; jpeginfo and
// libjpeg's djpeg for JPEG, to a floor of the signal-to-noise ratio on a
// picture of dense curves; libXpm's cxpm and the C and C++ compilers for XPM.

#include "PictureCommandsFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

#include <cmath>
#include <string>

namespace {

struct ToolRun {
    bool Started = false;
    int ExitCode = -1;
    QByteArray Output, Errors;
};

// Runs a program of the system to its end; the tool's name if missing.
ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return run;
    run.Started = true;
    process.waitForFinished(120000);
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = process.readAllStandardOutput();
    run.Errors = process.readAllStandardError();
    return run;
}

std::string Shown(const ToolRun& run)
{
    return "exit " + std::to_string(run.ExitCode) + "\n" + run.Output.toStdString() + run.Errors.toStdString();
}

// A binary PPM: "P6", width, height, the largest value, one blank, then
// red, green, blue of each pixel, row by row.
QByteArray PpmHeader(const PictureCopy& picture)
{
    return "P6\n" + QByteArray::number(picture.Width) + " " + QByteArray::number(picture.Height) + "\n255\n";
}

// The picture as a PPM, written here byte by byte.
QByteArray PpmOf(const PictureCopy& picture)
{
    QByteArray bytes = PpmHeader(picture);
    bytes.reserve(bytes.size() + static_cast<qsizetype>(picture.Words.size()) * 3);
    for (const std::uint32_t word : picture.Words) {
        bytes.append(static_cast<char>(word >> 16));
        bytes.append(static_cast<char>(word >> 8));
        bytes.append(static_cast<char>(word));
    }
    return bytes;
}

// The peak signal-to-noise ratio in dB of a PPM against the picture, over
// all three channels: 10 log10(255^2 / mean squared difference).
double PsnrOfPpm(const QByteArray& ppm, const PictureCopy& picture)
{
    const QByteArray header = PpmHeader(picture);
    if (!ppm.startsWith(header) || ppm.size() != header.size() + static_cast<qsizetype>(picture.Words.size()) * 3)
        return -1;
    const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.constData()) + header.size();
    double sum = 0;
    for (size_t i = 0; i < picture.Words.size(); ++i)
        for (int channel = 0; channel < 3; ++channel) {
            const int want = static_cast<int>((picture.Words[i] >> (16 - 8 * channel)) & 0xFF);
            const double d = static_cast<double>(rgb[3 * i + channel] - want);
            sum += d * d;
        }
    const double mse = sum / (3.0 * static_cast<double>(picture.Words.size()));
    return mse == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace

class SavedFormatToolsTest : public PictureCommandsTest {
protected:
    // The tool's path; a missing tool fails the test, naming its package.
    QString Tool(const char* name, const char* package)
    {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            ADD_FAILURE() << name << " is not installed (Debian package " << package << ")";
        return path;
    }

    // Several curves over each other, many of them in tight loops: lines
    // one pixel wide in many colours, close together, on black.
    void DrawDenseCurves()
    {
        for (const char* const* p : {kDense[0], kDense[1], kDense[2]}) {
            SetFields(p[0], p[1], p[2]);
            Click(form->drawButton);
        }
    }

    // Makes the scroll box's client area this size: the picture is twice it.
    void UseClientSize(QSize client)
    {
        QWidget* window = form;
        window->resize(window->width() + client.width() - form->pictureView->clientWidth(),
                       window->height() + client.height() - form->pictureView->clientHeight());
        Pump();
        ASSERT_EQ(QSize(form->pictureView->clientWidth(), form->pictureView->clientHeight()), client);
    }

    QString SaveChecked(const QString& fileName)
    {
        const QString path = dir.filePath(fileName);
        SaveAs(path);
        EXPECT_TRUE(seam.Messages.empty()) << seam.Messages.front();
        EXPECT_TRUE(QFileInfo::exists(path));
        return path;
    }

    static constexpr const char* kDense[3][3] = {{"390", "7", "300"}, {"400", "29", "370"}, {"333", "71", "90"}};
};

TEST_F(SavedFormatToolsTest, PngPassesPngcheck)
{
    const QString pngcheck = Tool("pngcheck", "pngcheck");
    if (pngcheck.isEmpty())
        return;
    DrawDenseCurves();
    const QString path = SaveChecked("bild.png");

    const ToolRun check = RunTool(pngcheck, {"-v", path});
    EXPECT_EQ(check.ExitCode, 0) << Shown(check);
    EXPECT_TRUE(check.Output.contains("No errors detected")) << Shown(check);
    EXPECT_TRUE(check.Output.contains(QByteArray::number(Picture().Width()) + " x " +
                                      QByteArray::number(Picture().Height()) + " image, 24-bit RGB"))
        << Shown(check);
}

// tiffcmp compares the pixels only with -t: without it, it stops quietly at
// the first tag that differs (the compression does) and reports success.
TEST_F(SavedFormatToolsTest, TiffPassesTiffinfoAndEqualsAnUncompressedTiffOfThePicture)
{
    const QString tiffinfo = Tool("tiffinfo", "libtiff-tools");
    const QString tiffcmp = Tool("tiffcmp", "libtiff-tools");
    const QString ppm2tiff = Tool("ppm2tiff", "libtiff-tools");
    const QString convert = Tool("convert", "imagemagick");
    if (tiffinfo.isEmpty() || tiffcmp.isEmpty() || ppm2tiff.isEmpty() || convert.isEmpty())
        return;
    SelectRow(form->backgroundColorList, kRowTeal);
    Click(form->clearButton);
    DrawDenseCurves();
    const PictureCopy picture = CopyOfPicture();
    const QString path = SaveChecked("bild.tif");

    const ToolRun info = RunTool(tiffinfo, {"-D", path});
    EXPECT_EQ(info.ExitCode, 0) << Shown(info);
    EXPECT_TRUE(info.Errors.isEmpty()) << "libtiff's warnings or errors: " << Shown(info);
    EXPECT_TRUE(info.Output.contains("Compression Scheme: AdobeDeflate")) << Shown(info);
    EXPECT_TRUE(info.Output.contains("Bits/Sample: 8")) << Shown(info);
    EXPECT_TRUE(info.Output.contains("Samples/Pixel: 3")) << Shown(info);

    const QString ppm = dir.filePath("bild.ppm"), reference = dir.filePath("unkomprimiert.tif");
    WriteAll(ppm, PpmOf(picture));
    const ToolRun made = RunTool(ppm2tiff, {"-c", "none", ppm, reference});
    ASSERT_EQ(made.ExitCode, 0) << Shown(made);
    // Compressed about as tightly as ImageMagick does with Deflate ("Zip").
    const QString magick = dir.filePath("magick.tif");
    const ToolRun zipped = RunTool(convert, {ppm, "-compress", "zip", magick});
    ASSERT_EQ(zipped.ExitCode, 0) << Shown(zipped);
    EXPECT_LE(QFileInfo(path).size(), QFileInfo(magick).size() * 3 / 2);
    const ToolRun compared = RunTool(tiffcmp, {"-t", reference, path});
    EXPECT_EQ(compared.ExitCode, 0) << Shown(compared);
    EXPECT_FALSE(compared.Output.contains("Scanline")) << Shown(compared);
}

// Full colour resolution (every component sampled 1 x 1), quality 92 as
// ImageMagick estimates it from the tables, and close to the picture.
TEST_F(SavedFormatToolsTest, JpegPassesJpeginfoAndDecodesCloseToThePicture)
{
    const QString jpeginfo = Tool("jpeginfo", "jpeginfo");
    const QString djpeg = Tool("djpeg", "libjpeg-turbo-progs");
    const QString identify = Tool("identify", "imagemagick");
    if (jpeginfo.isEmpty() || djpeg.isEmpty() || identify.isEmpty())
        return;
    DrawDenseCurves();
    const PictureCopy picture = CopyOfPicture();
    ASSERT_GT(picture.Lit(), 150000);
    const QString path = SaveChecked("bild.jpg");

    const ToolRun info = RunTool(jpeginfo, {"-c", path});
    EXPECT_EQ(info.ExitCode, 0) << Shown(info);
    EXPECT_TRUE(QString::fromUtf8(info.Output).contains(QRegularExpression("\\bOK\\s*$"))) << Shown(info);

    const ToolRun decoded = RunTool(djpeg, {"-verbose", "-ppm", path});
    ASSERT_EQ(decoded.ExitCode, 0) << Shown(decoded);
    EXPECT_EQ(decoded.Errors.count("1hx1v"), 3) << "three components, none subsampled:\n" << Shown(decoded);
    // Qt's writer (quality 95, colour at 2 x 2) reaches 22.1 dB on this
    // picture, ImageMagick's default (quality 92, 1 x 1) 40.7 dB.
    EXPECT_GE(PsnrOfPpm(decoded.Output, picture), 38.0);

    const ToolRun quality = RunTool(identify, {"-format", "%Q", path});
    EXPECT_EQ(quality.ExitCode, 0) << Shown(quality);
    EXPECT_EQ(quality.Output.trimmed().toStdString(), "92");
}

// cxpm reads the whole file with libXpm and says nothing when it is sound;
// the C and the C++ compiler take the file, with its array named after the
// file. Names that either language keeps for itself (main, keywords, names
// with "__" or "_" and an upper-case letter first) are changed.
struct XpmNameCase {
    const char* Name;
    const char* FileName;
    const char* ArrayName;
};

// Test names show the case's name, not its bytes.
void PrintTo(const XpmNameCase& c, std::ostream* out) { *out << c.Name; }

class SavedXpmTest : public SavedFormatToolsTest, public ::testing::WithParamInterface<XpmNameCase> {};

TEST_P(SavedXpmTest, PassesCxpmAndCompilesAsCAndCppWithItsArrayNamedAfterTheFile)
{
    const XpmNameCase& c = GetParam();
    const QString cxpm = Tool("cxpm", "xpmutils");
    const QString cc = Tool("gcc", "gcc");
    const QString cxx = Tool("g++", "g++");
    if (cxpm.isEmpty() || cc.isEmpty() || cxx.isEmpty())
        return;
    UseClientSize(QSize(160, 120));  // a small picture: a small source to compile
    Click(form->drawButton);
    const QString path = SaveChecked(c.FileName);

    const ToolRun check = RunTool(cxpm, {path});
    EXPECT_EQ(check.ExitCode, 0) << Shown(check);
    EXPECT_TRUE(check.Output.isEmpty() && check.Errors.isEmpty()) << Shown(check);

    const QByteArray text = ReadAll(path);
    EXPECT_TRUE(text.contains(QByteArray("static char *") + c.ArrayName + "[]")) << text.left(80).toStdString();
    // The array used from a line of its own: it compiles only with that
    // name. XPM's "char *" for string literals is an old form that C++
    // takes with a warning of its own, left out here.
    const QString source = dir.filePath("nutzt.c");
    WriteAll(source, "#include \"" + QFileInfo(path).fileName().toUtf8() + "\"\nchar **used = " + c.ArrayName + ";\n");
    const QStringList strict{"-Wall", "-Wextra", "-Werror", "-c", source, "-o", dir.filePath("nutzt.o")};
    const ToolRun asC = RunTool(cc, QStringList{"-x", "c", "-std=c11", "-pedantic"} + strict);
    EXPECT_EQ(asC.ExitCode, 0) << "as C: " << Shown(asC);
    const ToolRun asCpp = RunTool(cxx, QStringList{"-x", "c++", "-std=c++20", "-Wno-write-strings"} + strict);
    EXPECT_EQ(asCpp.ExitCode, 0) << "as C++: " << Shown(asCpp);
}

INSTANTIATE_TEST_SUITE_P(FileNames, SavedXpmTest,
                         ::testing::Values(XpmNameCase{"Plain", "bild.xpm", "bild"},
                                           XpmNameCase{"NoIdentifier", "1. Bild-neu.xpm", "xpm_1_Bild_neu"},
                                           XpmNameCase{"Main", "main.xpm", "main_"},
                                           XpmNameCase{"CKeyword", "int.xpm", "int_"},
                                           XpmNameCase{"CppKeyword", "class.xpm", "class_"},
                                           XpmNameCase{"DoubleUnderscore", "mein__bild.xpm", "mein_bild"},
                                           XpmNameCase{"UnderscoreAndUpperCase", "_Bild.xpm", "xpm_Bild"}),
                         [](const auto& info) { return std::string(info.param.Name); });

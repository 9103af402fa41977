// SPDX-License-Identifier: GPL-3.0-or-later

// A saved SVG file as the programs that read it see it, through the real
// window: whatever is pasted into the fields, the file is XML that xmllint,
// Inkscape and rsvg-convert take; and plotters' tools, by their documented
// layer rules, plot every curve on a layer of its own and never the
// background. The rules are written out here:
//
// - AxiDraw's software plots every visible layer (a top-level group with
//   inkscape:groupmode="layer"; hidden by display:none or a visibility of
//   hidden or collapse) whose name does not begin with "%", and everything
//   visible outside the layers; in its layer mode, `--layer N` plots the
//   layers whose name begins with the number N (1 to 1000).
// - vpype's read makes each top-level group a layer, numbered by the first
//   group of digits in its inkscape:label, else in its id, else by its
//   position (1, 2, ...), 0 becoming 1; what lies outside every group goes to
//   layer 1; elements whose visibility is hidden or collapse are left out.

#include "LocaleFormats.h"
#include "SvgChecks.h"
#include "SvgRendering.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include <map>
#include <optional>
#include <set>

namespace {

// ---- Whatever is pasted into the fields --------------------------------------

// Texts for the fields, pasted in the order R, r, d, then the colour-change
// count; a row without a count clicks "Start", a count draws by itself. The
// curve the row draws, or none where a parameter is no number.
struct TypedRow {
    std::string R, r, d;
    std::optional<std::string> Count;
    std::optional<std::string> Drawn;  // the layer's label after its number
};

std::vector<TypedRow> TypedRows()
{
    std::vector<TypedRow> rows;
    // Each C0 control character and DEL at the ends of the numbers: the
    // reading trims the control characters, not DEL.
    std::vector<int> codes;
    for (int code = 0; code < 0x20; ++code)
        codes.push_back(code);
    codes.push_back(0x7F);
    for (int code : codes) {
        const std::string c(1, static_cast<char>(code)), R = std::to_string(300 + code);
        rows.push_back({c + R, "97" + c, c + "80", {},
                        code < 0x20 ? std::optional("Hypotrochoide R=" + R + " r=97 d=80") : std::nullopt});
    }
    // Inside a number, a control character makes it none.
    rows.push_back({std::string("3\0" "00", 4), "97", "80", {}, {}});
    rows.push_back({"300", "9\x01" "7", "80", {}, {}});
    // What XML gives a meaning.
    for (const char* text : {"&", "<", ">", "\"", "'", "]]>"}) {
        rows.push_back({std::string(text) + "300", "97", "80", {}, {}});
        rows.push_back({"300", std::string("97") + text, "80", {}, {}});
        rows.push_back({"300", "97", text + std::string("80"), {}, {}});
    }
    // The count draws whatever it holds; in German notation the decimal
    // comma, and a label that names what was drawn, not the cut-back text.
    rows.push_back({"\x02" "250,5", "\x03" "97,25", "80\x04", "\x1b" "7", "Hypotrochoide R=250,5 r=97,25 d=80"});
    rows.push_back({"250", "97", "80", "&<>\"']]>", "Hypotrochoide R=250 r=97 d=80"});
    rows.push_back({"250", "97", "80", "7\x7F", "Hypotrochoide R=250 r=97 d=80"});
    rows.push_back({"\x05" "280,4", "300", "75", {}, "Hypotrochoide R=280,4 r=280,4 d=75"});
    return rows;
}

struct ToolResult {
    bool Ran = false;
    int ExitCode = -1;
    QByteArray Output;
};

ToolResult RunTool(const QString& tool, const QStringList& arguments)
{
    ToolResult result;
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return result;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(path, arguments);
    result.Ran = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    result.ExitCode = p.exitCode();
    result.Output = p.readAll();
    return result;
}

class SvgTypedTextsTest : public PictureCommandsTest {
protected:
    // Pastes the text over the edit's text, as a user pastes what is not
    // typed: Qt's line edit takes no control character from the keyboard.
    void Paste(QLineEdit* edit, const std::string& text)
    {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Text(edit), text) << "the field does not hold what was pasted";
    }
};

}  // namespace

// Every row's texts go into the fields and, where they are numbers, draw;
// the file of all the curves is valid XML, its layers are named by the
// numbers drawn, and xmllint, Inkscape and rsvg-convert read it, the last
// drawing the picture.
TEST_F(SvgTypedTextsTest, AnyTextInTheFieldsSavesAFileEveryReaderTakes)
{
    DefaultFormatSettings() = FormatSettingsForLocale("de_DE");
    std::vector<std::string> labels{"1 Hypotrochoide R=280 r=120 d=75"};
    const std::vector<TypedRow> rows = TypedRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const TypedRow& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        Paste(form->bigRadiusEdit, row.R);
        Paste(form->smallRadiusEdit, row.r);
        Paste(form->penDistanceEdit, row.d);
        if (row.Count)
            Paste(form->colorChangesEdit, *row.Count);
        else
            Click(form->drawButton);
        if (row.Drawn)
            labels.push_back(std::to_string(labels.size() + 1) + " " + *row.Drawn);
    }
    EXPECT_EQ(Text(form->smallRadiusEdit), "280") << "the cut-back field";
    ASSERT_TRUE(form->lastTrace().Finished);
    const QString svgPath = dir.filePath("bild.svg"), pngPath = dir.filePath("bild.png");
    SaveAs(svgPath);
    SaveAs(pngPath);
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();

    const ToolResult xmllint = RunTool("xmllint", {"--noout", svgPath});
    ASSERT_TRUE(xmllint.Ran) << "xmllint is not installed (Debian package libxml2-utils)";
    EXPECT_EQ(xmllint.ExitCode, 0) << xmllint.Output.toStdString();
    EXPECT_TRUE(xmllint.Output.isEmpty()) << xmllint.Output.toStdString();

    const SvgFile svg = ReadSvg(svgPath);
    ASSERT_TRUE(svg.Parsed) << svg.Error;
    std::vector<std::string> found;
    QStringList ids;
    for (const SvgLayer& layer : svg.Layers) {
        ids << QString::fromStdString(layer.Id);
        if (&layer != &svg.Layers.front())
            found.push_back(layer.Label);
    }
    EXPECT_EQ(found, labels);

    std::string error;
    EXPECT_EQ(InkscapeLayers(svgPath, dir.path(), error), ids);
    EXPECT_TRUE(error.empty()) << error;

    const PictureCopy picture = CopyOfImage(QImage(pngPath));
    const QImage byRsvg = RenderWithRsvg(svgPath, QSize(picture.Width, picture.Height), error);
    ASSERT_FALSE(byRsvg.isNull()) << error;
    const Comparison cmp = Compare(picture, CopyOfImage(byRsvg), Background(picture.Width, picture.Height, {}));
    EXPECT_GE(cmp.CurvePixels, 4000);
    EXPECT_LE(cmp.PictureUnmatched, cmp.CurvePixels / 5000) << cmp.FirstProblem;
    EXPECT_EQ(cmp.RenderingUnmatched, 0) << cmp.FirstProblem;
    EXPECT_EQ(cmp.BackgroundWrong, 0) << cmp.FirstProblem;
}

// ---- The layers as plotters' tools read them ----------------------------------

namespace {

// A top-level element of the file: what it is, and the geometry within it.
struct TopLevel {
    bool Group = false, Layer = false;
    int Position = 0;  // among the top-level groups, from 1
    std::string Id, Label;
    bool Hidden = false;  // display:none, or a visibility of hidden or collapse, on itself
    int Fills = 0, Strokes = 0, Others = 0;  // rect, path and other shape elements
    int VisibleFills = 0, VisibleStrokes = 0;  // those whose visibility is neither
};

// A presentation property, as an attribute or in the style attribute.
QString Property(const QXmlStreamAttributes& a, const QString& name)
{
    const QRegularExpression inStyle("(?:^|;)\\s*" + name + "\\s*:\\s*([^;]*)");
    const QRegularExpressionMatch m = inStyle.match(a.value("style").toString());
    return m.hasMatch() ? m.captured(1).trimmed() : a.value(name).toString().trimmed();
}

std::vector<TopLevel> TopLevelsOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    std::vector<TopLevel> tops;
    std::vector<QString> visibility{"visible"};  // of each open element
    int groups = 0;
    while (!xml.atEnd()) {
        const auto type = xml.readNext();
        if (type == QXmlStreamReader::EndElement)
            visibility.pop_back();
        if (type != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const QString own = Property(a, "visibility");
        visibility.push_back(own.isEmpty() || own == "inherit" ? visibility.back() : own);
        const bool invisible = visibility.back() == "hidden" || visibility.back() == "collapse";
        const auto name = xml.name();
        if (visibility.size() == 3) {  // a child of the root
            TopLevel t;
            t.Group = name == QLatin1String("g");
            t.Position = t.Group ? ++groups : 0;
            t.Layer = t.Group && a.value("http://www.inkscape.org/namespaces/inkscape", "groupmode") == QLatin1String("layer");
            t.Id = a.value("id").toString().toStdString();
            t.Label = a.value("http://www.inkscape.org/namespaces/inkscape", "label").toString().toStdString();
            t.Hidden = Property(a, "display") == "none" || invisible;
            tops.push_back(t);
        }
        if (visibility.size() < 3 || name == QLatin1String("g"))
            continue;
        TopLevel& t = tops.back();
        if (name == QLatin1String("rect")) {
            ++t.Fills;
            t.VisibleFills += !invisible;
        } else if (name == QLatin1String("path")) {
            ++t.Strokes;
            t.VisibleStrokes += !invisible;
        } else {
            ++t.Others;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return tops;
}

// The number a name begins with, for AxiDraw's layer mode; -1 for none.
long LeadingNumber(const std::string& name)
{
    size_t digits = 0;
    while (digits < name.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    return digits ? std::stol(name.substr(0, digits)) : -1;
}

bool AxiDrawPlotsInAllMode(const TopLevel& t) { return !t.Hidden && !(t.Layer && t.Label.starts_with('%')); }

bool AxiDrawPlotsInLayerMode(const TopLevel& t, long n) { return t.Layer && !t.Hidden && LeadingNumber(t.Label) == n; }

long VpypeLayer(const TopLevel& t)
{
    if (!t.Group)
        return 1;
    static const QRegularExpression digits("[0-9]+");
    const auto firstDigits = [](const std::string& text) {
        const QRegularExpressionMatch m = digits.match(QString::fromStdString(text));
        return m.hasMatch() ? std::optional(m.captured().toLong()) : std::nullopt;
    };
    const long n = firstDigits(t.Label).value_or(firstDigits(t.Id).value_or(t.Position));
    return n == 0 ? 1 : n;
}

}  // namespace

// A picture of twelve curves over a clear and the black area an enlargement
// adds, read by both rules: every curve is plotted, on the layer of its
// number and alone there; no fill lies in a layer AxiDraw plots, in either
// mode, nor in the layer of any curve that vpype reads.
TEST_F(PictureCommandsTest, PlottersToolsReadEveryCurveOnItsOwnLayerAndNeverTheBackground)
{
    SelectRow(form->backgroundColorList, kRowTeal);
    Click(form->clearButton);
    Click(form->drawButton);
    for (int k = 0; k < 10; ++k) {
        SetFields(std::to_string(150 + 20 * k), std::to_string(31 + 7 * k), "25");
        Click(form->drawButton);
    }
    QWidget* window = form;
    ResizeWindow(window->width() + 300, window->height() + 200);
    SetFields("150", "50", "120");
    Click(form->drawButton);
    const QString path = dir.filePath("plot.svg");
    SaveAs(path);
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    const std::vector<TopLevel> tops = TopLevelsOf(path);
    ASSERT_EQ(tops.size(), 13u);

    std::printf("%-40s %-11s %-8s %-6s %-6s %s\n", "layer", "AxiDraw all", "--layer", "vpype", "rects", "paths");
    for (const TopLevel& t : tops) {
        long picked = -1;
        for (long n = 1; n <= 1000 && picked < 0; ++n)
            picked = AxiDrawPlotsInLayerMode(t, n) ? n : -1;
        std::printf("%-40s %-11s %-8s %-6ld %-6d %d\n", t.Label.c_str(), AxiDrawPlotsInAllMode(t) ? "plotted" : "left out",
                    picked < 0 ? "none" : std::to_string(picked).c_str(), VpypeLayer(t), t.Fills, t.Strokes);
    }

    // The fills are the background's, at the bottom; the curves above it.
    const TopLevel& background = tops.front();
    EXPECT_GE(background.Fills, 2) << "the clear and the enlargement";
    EXPECT_EQ(background.Strokes, 0);
    std::set<long> curveLayers;
    for (size_t k = 1; k < tops.size(); ++k) {
        const TopLevel& curve = tops[k];
        const long number = static_cast<long>(k);
        SCOPED_TRACE(curve.Label);
        ASSERT_TRUE(curve.Group);
        EXPECT_GT(curve.VisibleStrokes, 0);
        EXPECT_EQ(curve.Fills + curve.Others, 0);
        EXPECT_TRUE(AxiDrawPlotsInAllMode(curve));
        for (const TopLevel& t : tops)
            EXPECT_EQ(AxiDrawPlotsInLayerMode(t, number), &t == &curve) << "--layer " << number << " picks " << t.Label;
        EXPECT_EQ(VpypeLayer(curve), number);
        curveLayers.insert(VpypeLayer(curve));
    }
    // Neither tool puts a fill where it plots a curve.
    for (const TopLevel& t : tops) {
        if (t.Fills == 0)
            continue;
        SCOPED_TRACE(t.Label);
        EXPECT_FALSE(AxiDrawPlotsInAllMode(t));
        for (long n = 1; n <= 1000; ++n)
            EXPECT_FALSE(AxiDrawPlotsInLayerMode(t, n)) << "--layer " << n;
        if (t.VisibleFills > 0) {
            EXPECT_EQ(curveLayers.count(VpypeLayer(t)), 0u) << "vpype layer " << VpypeLayer(t);
        }
    }
}

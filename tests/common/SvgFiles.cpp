// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

// The subpaths of path data made of M, L, H, V and Z commands, absolute or
// relative, each as its list of vertices.
std::vector<std::vector<QPointF>> Subpaths(const QString& d, int& maxDecimals)
{
    // Tokens are single command letters or numbers, with optional sign, decimal point and
    // exponent. Commas and whitespace fall between matches and so act only as separators.
    static const QRegularExpression token(R"([MmLlHhVvZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)");
    std::vector<std::vector<QPointF>> paths;
    QChar command;
    QPointF at, start;
    std::vector<double> numbers;
    // Applies the current command to the numbers gathered since it. It is called when the next
    // letter arrives and once more after the last token.
    auto flush = [&] {
        const bool relative = command.isLower();
        const QChar c = command.toUpper();
        size_t i = 0;
        while (i < numbers.size()) {
            // Only the first pair after an M opens a new subpath and sets the point Z returns to.
            // Later pairs are drawn as line-tos, so "M 0 0 10 0" gives one subpath with two
            // vertices.
            if (c == 'M' || c == 'L') {
                // A trailing lone number with no partner is dropped.
                if (i + 1 >= numbers.size())
                    break;
                const QPointF p(numbers[i], numbers[i + 1]);
                at = relative ? at + p : p;
                i += 2;
                // The test uses i == 2 because i has already been advanced past the pair.
                if (c == 'M' && i == 2) {
                    paths.push_back({at});
                    start = at;
                } else {
                    paths.back().push_back(at);
                }
            } else if (c == 'H' || c == 'V') {
                // A relative H or V moves only one coordinate from the current point; the other
                // stays, so each number adds one vertex.
                if (c == 'H')
                    at.setX(relative ? at.x() + numbers[i] : numbers[i]);
                else
                    at.setY(relative ? at.y() + numbers[i] : numbers[i]);
                paths.back().push_back(at);
                ++i;
            } else {
                // Any other command takes no numbers, so whatever numbers follow it are ignored.
                break;
            }
        }
        // Z closes the subpath by repeating its start as a vertex and puts the current point back
        // there, so a relative command after it continues from the start.
        if (c == 'Z') {
            paths.back().push_back(start);
            at = start;
        }
        numbers.clear();
    };
    for (auto it = token.globalMatch(d); it.hasNext();) {
        const QString t = it.next().captured();
        if (t[0].isLetter()) {
            if (!command.isNull())
                flush();
            command = t[0];
        } else {
            numbers.push_back(t.toDouble());
            // Counts the characters after the dot, e.g. "12.345" gives 3; numbers without a dot
            // leave the maximum unchanged.
            const qsizetype dot = t.indexOf('.');
            if (dot >= 0)
                maxDecimals = std::max(maxDecimals, static_cast<int>(t.size() - dot - 1));
        }
    }
    if (!command.isNull())
        flush();
    return paths;
}

// The presentation attributes that groups hand down to their shapes.
struct Style {
    // The defaults are SVG's own: no stroke, butt caps, black fill.
    std::string Stroke, Cap = "butt", Fill = "black";
    // Copies the inherited style and overrides only the attributes this element names, so a
    // group's values reach every descendant that does not set its own.
    Style Within(const QXmlStreamAttributes& a) const
    {
        Style s = *this;
        if (a.hasAttribute("stroke"))
            s.Stroke = a.value("stroke").toString().toStdString();
        if (a.hasAttribute("stroke-linecap"))
            s.Cap = a.value("stroke-linecap").toString().toStdString();
        if (a.hasAttribute("fill"))
            s.Fill = a.value("fill").toString().toStdString();
        return s;
    }
};

}  // namespace

// The tolerance lets a dot written with rounded coordinates still count as length 0.02 or less.
bool SvgStroke::Dot() const { return Cap == "square" && Length() <= 0.02 + 1e-9; }

// For a dot, the pen comes down at the midpoint of its first and last vertices, e.g. (10,10) and
// (10.02,10) give (10.01,10).
QPointF SvgStroke::Start() const { return Dot() ? (Vertices.front() + Vertices.back()) / 2 : Vertices.front(); }

QPointF SvgStroke::End() const { return Dot() ? Start() : Vertices.back(); }

double SvgStroke::Length() const
{
    double length = 0;
    for (size_t i = 1; i < Vertices.size(); ++i)
        length += std::hypot(Vertices[i].x() - Vertices[i - 1].x(), Vertices[i].y() - Vertices[i - 1].y());
    return length;
}

SvgFile ReadSvg(const QString& path)
{
    SvgFile file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        file.Error = "cannot open the file";
        return file;
    }
    const QString inkscape = "http://www.inkscape.org/namespaces/inkscape";
    const QString sodipodi = "http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd";
    QXmlStreamReader xml(&f);
    // Both stacks get one entry per start element and lose one per end element, so their tops
    // always describe the element being read; the bottom entries stand for the document itself.
    std::vector<Style> styles{Style{}};
    std::vector<int> layers{-1};  // the index of the layer each open element is in
    while (!xml.atEnd()) {
        const auto type = xml.readNext();
        if (type == QXmlStreamReader::EndElement) {
            styles.pop_back();
            layers.pop_back();
            continue;
        }
        if (type != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const auto name = xml.name();
        styles.push_back(styles.back().Within(a));
        layers.push_back(layers.back());
        // Looked up anew for each element. Here -1 means the element is in no layer.
        SvgLayer* layer = layers.back() < 0 ? nullptr : &file.Layers[static_cast<size_t>(layers.back())];
        if (name == QLatin1String("svg")) {
            file.Width = a.value("width").toString().toStdString();
            file.Height = a.value("height").toString().toStdString();
            file.ViewBox = a.value("viewBox").toString().toStdString();
            file.Version = a.value("version").toString().toStdString();
            for (const auto& ns : xml.namespaceDeclarations())
                file.Namespaces.push_back(ns.prefix().toString().toStdString() + "=" +
                                          ns.namespaceUri().toString().toStdString());
        } else if (name == QLatin1String("g")) {
            // Only groups marked as Inkscape layers start a layer; other groups merely pass their
            // style down.
            if (a.value(inkscape, "groupmode") == QLatin1String("layer")) {
                file.Layers.push_back({a.value("id").toString().toStdString(),
                                       a.value(inkscape, "groupmode").toString().toStdString(),
                                       a.value(inkscape, "label").toString().toStdString(),
                                       a.value(sodipodi, "insensitive").toString().toStdString(), 0, 0, {}, {}});
                // Descendants inherit this index through the layer stack; it is popped again at
                // the group's end element.
                layers.back() = static_cast<int>(file.Layers.size()) - 1;
            }
        } else if (!layer) {
            // Any element other than svg and g that is not inside a layer is counted here,
            // whatever its kind.
            ++file.ElementsOutsideLayers;
        } else if (name == QLatin1String("rect")) {
            ++layer->Rects;
        } else if (name == QLatin1String("path")) {
            ++layer->Paths;
            const Style& s = styles.back();
            for (auto& p : Subpaths(a.value("d").toString(), file.MaxDecimals))
                layer->Strokes.push_back({s.Stroke, s.Cap, s.Fill, std::move(p), layer->Paths - 1});
        } else {
            layer->OtherShapes.push_back(name.toString().toStdString());
        }
    }
    // On an XML error, what was read before it is still kept in the layers.
    file.Parsed = !xml.hasError();
    if (xml.hasError())
        file.Error = xml.errorString().toStdString();
    return file;
}

PenFigures PenFiguresOf(const SvgLayer& layer)
{
    PenFigures f;
    for (size_t i = 0; i < layer.Strokes.size(); ++i) {
        const SvgStroke& s = layer.Strokes[i];
        ++f.Strokes;
        f.PenDown += s.Length();
        if (i > 0) {
            // The first stroke has no predecessor, so it adds nothing to PenUp.
            const QPointF from = layer.Strokes[i - 1].End(), to = s.Start();
            f.PenUp += std::hypot(to.x() - from.x(), to.y() - from.y());
            // Joined is a count: the comparison adds 1 when the gap is under 1e-6.
            f.Joined += std::hypot(to.x() - from.x(), to.y() - from.y()) < 1e-6;
        }
    }
    return f;
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgWriter.h"
#include "SvgLayers.h"
#include "SvgThreads.h"

#include <string>
#include <vector>

namespace {

// The entries of one curve: the parts that the picture's changes cut its
// drawing into, which follow each other among the curves.
using TCurveParts = std::vector<const TVectorEntry*>;

std::vector<TCurveParts> CurvesOf(const std::vector<TVectorEntry>& entries)
{
    std::vector<TCurveParts> curves;
    const void* last = nullptr;
    for (const TVectorEntry& e : entries) {
        if (!e.Item || e.Item->Empty())
            continue;
        if (curves.empty() || e.Item->Drawing() != last)
            curves.emplace_back();
        curves.back().push_back(&e);
        last = e.Item->Drawing();
    }
    return curves;
}

void AppendFill(std::string& out, const TVectorEntry& e)
{
    using svg::AppendInt;
    out += "<rect x=\"";
    AppendInt(out, e.Clip.Left);
    out += "\" y=\"";
    AppendInt(out, e.Clip.Top);
    out += "\" width=\"";
    AppendInt(out, e.Clip.Right - e.Clip.Left);
    out += "\" height=\"";
    AppendInt(out, e.Clip.Bottom - e.Clip.Top);
    out += "\" fill=\"";
    svg::AppendColor(out, e.Word);
    out += "\"/>\n";
}

// The fills, in a layer that renderers show and plotters' tools keep apart
// from the curves: AxiDraw's software plots no layer whose name begins with
// "%", and no layer number picks it; vpype numbers each top-level group by
// the first digits of its label, else of its id, so the background, whose
// label has none, takes the number in its id, the one after the last curve.
std::string BackgroundLayer(const std::vector<TVectorEntry>& entries, int curves)
{
    std::string out = "<g id=\"hintergrund";
    svg::AppendInt(out, curves + 1);
    out += "\" inkscape:groupmode=\"layer\" inkscape:label=\"%Hintergrund\" sodipodi:insensitive=\"true\">\n";
    for (const TVectorEntry& e : entries)
        if (!e.Item)
            AppendFill(out, e);
    out += "</g>\n";
    return out;
}

// The layer of the curve numbered `number` in the file; each is built on
// its own, from the picture and its parts only.
std::string CurveLayer(const svg::TPictureView& picture, const TCurveParts& parts, int number)
{
    std::string out = "<g id=\"layer";
    svg::AppendInt(out, number);
    out += "\" inkscape:groupmode=\"layer\" inkscape:label=\"";
    svg::AppendInt(out, number);
    out += ' ';
    svg::AppendEscaped(out, parts.front()->Item->Label());
    out += "\" fill=\"none\" stroke-width=\"1\" stroke-linecap=\"butt\" stroke-linejoin=\"round\">\n";
    out += svg::StrokesOfCurve(picture, parts);
    out += "</g>\n";
    return out;
}

}  // namespace

std::string SvgOfPicture(int width, int height, const std::uint32_t* pixels, const std::vector<TVectorEntry>& entries)
{
    const svg::TPictureView picture{width, height, pixels};
    const std::vector<TCurveParts> curves = CurvesOf(entries);
    std::vector<std::string> layers(curves.size());
    // The replay of each curve's record is most of a save's work: the
    // layers are built on every core, then written in drawing order.
    svg::ForEachIndex(curves.size(),
                      [&](size_t i) { layers[i] = CurveLayer(picture, curves[i], static_cast<int>(i) + 1); });

    const std::string w = std::to_string(width), h = std::to_string(height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
                      "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" version=\"1.1\" width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    const std::string background = BackgroundLayer(entries, static_cast<int>(curves.size()));
    size_t size = out.size() + background.size() + 8;
    for (const std::string& layer : layers)
        size += layer.size();
    out.reserve(size);
    out += background;
    for (std::string& layer : layers) {
        out += layer;
        std::string().swap(layer);
    }
    out += "</svg>\n";
    return out;
}

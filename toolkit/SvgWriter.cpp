// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The simplification's own bound: the file's coordinates are rounded to
// hundredths, which moves a line by at most 0.01 / sqrt(2) more.
constexpr double kDropBelow = kSvgLineTolerance - 0.01;

void AppendInt(std::string& out, std::int64_t v)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    out.append(text, end);
}

// A coordinate in hundredths of a pixel, with at most two decimals.
void AppendCenti(std::string& out, std::int64_t v)
{
    if (v < 0) {
        out += '-';
        v = -v;
    }
    AppendInt(out, v / 100);
    const int fraction = static_cast<int>(v % 100);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += static_cast<char>('0' + fraction % 10);
    }
}

// A number of a path's data after another one: a minus sign separates by
// itself.
void AppendNextCenti(std::string& out, std::int64_t v)
{
    if (v >= 0)
        out += ' ';
    AppendCenti(out, v);
}

void AppendColor(std::string& out, std::uint32_t word)
{
    static const char digits[] = "0123456789abcdef";
    out += '#';
    for (int shift = 20; shift >= 0; shift -= 4)
        out += digits[(word >> shift) & 0xF];
}

struct TPoint {
    double X, Y;
};

double DistanceToSegment(const TPoint& p, const TPoint& a, const TPoint& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double u = 0.0;
    if (length2 > 0.0)
        u = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.X - (a.X + u * dx), p.Y - (a.Y + u * dy));
}

// Ramer-Douglas-Peucker: keeps the ends and, in each stretch, the point
// farthest from the stretch's chord while that one is not close enough to
// drop. Iterative, as a line may have hundreds of thousands of points.
std::vector<bool> PointsToKeep(const std::vector<TPoint>& line)
{
    std::vector<bool> keep(line.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> stretches{{0, line.size() - 1}};
    while (!stretches.empty()) {
        const auto [a, b] = stretches.back();
        stretches.pop_back();
        double farthest = -1.0;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = DistanceToSegment(line[i], line[a], line[b]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (farthest < kDropBelow)
            continue;
        keep[at] = true;
        stretches.push_back({a, at});
        stretches.push_back({at, b});
    }
    return keep;
}

std::int64_t Centi(double v) { return std::llround(v * 100.0); }

// Path data in pieces, each of one path element: Qt's SVG renderer cuts a
// path off after 32,767 commands.
class TPathData {
public:
    // The string to append a subpath of this many commands to.
    std::string& For(size_t commands)
    {
        if (FPieces.empty() || FCommands + commands > kMaxCommands) {
            FPieces.emplace_back();
            FCommands = 0;
        }
        FCommands += commands;
        return FPieces.back();
    }
    const std::vector<std::string>& Pieces() const { return FPieces; }

private:
    static constexpr size_t kMaxCommands = 10000;
    std::vector<std::string> FPieces;
    size_t FCommands = 0;
};

struct TLayer {
    std::uint32_t Word;
    TPathData Lines;    // the lines
    TPathData Squares;  // the single pixels
    std::uint64_t Latest = 0;  // when a step of this colour was drawn last
};

class TLayers {
public:
    TLayer& Of(std::uint32_t word)
    {
        const auto [it, added] = FIndex.try_emplace(word, FLayers.size());
        if (added)
            FLayers.push_back({word, {}, {}});
        return FLayers[it->second];
    }
    // A line or a square ends at this point of the drawing order.
    void Drawn(TLayer& layer) { layer.Latest = ++FClock; }
    // The layers in the order their colours were drawn last: where lines of
    // two colours meet, the one drawn later covers the other, mostly as the
    // pixels do.
    std::vector<const TLayer*> InOrder() const
    {
        std::vector<const TLayer*> order;
        for (const TLayer& l : FLayers)
            order.push_back(&l);
        std::stable_sort(order.begin(), order.end(),
                         [](const TLayer* a, const TLayer* b) { return a->Latest < b->Latest; });
        return order;
    }

private:
    std::unordered_map<std::uint32_t, size_t> FIndex;
    std::vector<TLayer> FLayers;
    std::uint64_t FClock = 0;
};

// Builds the lines of one curve from its plotted steps.
class TLineBuilder final : public TPlottedStepSink {
public:
    TLineBuilder(int width, int height, const std::uint32_t* pixels, const TRect& clip, TLayers& layers)
        : FPixels(pixels), FWidth(width), FClip(clip), FLayers(layers)
    {
        FClip.Left = std::max(FClip.Left, 0);
        FClip.Top = std::max(FClip.Top, 0);
        FClip.Right = std::min(FClip.Right, width);
        FClip.Bottom = std::min(FClip.Bottom, height);
    }

    void Step(const TPlottedStep& s) override
    {
        if (!Visible(s)) {
            End();
            return;
        }
        if (!FLine.empty() && (s.Word != FWord || std::abs(std::int64_t{s.X} - FLastX) > 1 ||
                               std::abs(std::int64_t{s.Y} - FLastY) > 1))
            End();
        FLine.push_back({s.X + 0.5 + s.OffsetX, s.Y + 0.5 + s.OffsetY});
        FPixelsOfLine.push_back({s.X, s.Y});
        FWord = s.Word;
        FLastX = s.X;
        FLastY = s.Y;
    }

    // Writes the line that is being built, if any.
    void End()
    {
        if (FLine.empty())
            return;
        TLayer& layer = FLayers.Of(FWord);
        if (Length() < kShortestLine) {
            for (const auto& [x, y] : FPixelsOfLine) {
                std::string& out = layer.Squares.For(5);
                out += 'M';
                AppendInt(out, x);
                out += ' ';
                AppendInt(out, y);
                out += "h1v1h-1z";
            }
        } else {
            WriteLine(layer.Lines);
        }
        FLayers.Drawn(layer);
        FLine.clear();
        FPixelsOfLine.clear();
    }

private:
    // A line stroked one pixel wide lights the pixels whose centres it
    // covers; one shorter than a pixel, stroke caps and all, may cover none
    // (its points can sit at the corners of their pixels). Such a line, and
    // a single point, is the squares of its pixels.
    static constexpr double kShortestLine = 1.5;

    double Length() const
    {
        double length = 0.0;
        for (size_t i = 1; i < FLine.size(); ++i)
            length += std::hypot(FLine[i].X - FLine[i - 1].X, FLine[i].Y - FLine[i - 1].Y);
        return length;
    }

    bool Visible(const TPlottedStep& s) const
    {
        if (s.X < FClip.Left || s.X >= FClip.Right || s.Y < FClip.Top || s.Y >= FClip.Bottom)
            return false;
        return FPixels[static_cast<size_t>(s.Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(s.X)] == s.Word;
    }

    // The line as a move and relative lines between rounded positions.
    void WriteLine(TPathData& data) const
    {
        const std::vector<bool> keep = PointsToKeep(FLine);
        std::string& out = data.For(static_cast<size_t>(std::count(keep.begin(), keep.end(), true)));
        std::int64_t x = Centi(FLine.front().X), y = Centi(FLine.front().Y);
        out += 'M';
        AppendCenti(out, x);
        AppendNextCenti(out, y);
        out += 'l';
        bool first = true;
        for (size_t i = 1; i < FLine.size(); ++i) {
            if (!keep[i])
                continue;
            const std::int64_t nx = Centi(FLine[i].X), ny = Centi(FLine[i].Y);
            if (first)
                AppendCenti(out, nx - x);
            else
                AppendNextCenti(out, nx - x);
            AppendNextCenti(out, ny - y);
            first = false;
            x = nx;
            y = ny;
        }
    }

    const std::uint32_t* FPixels;
    int FWidth;
    TRect FClip;
    TLayers& FLayers;
    std::vector<TPoint> FLine;
    std::vector<std::pair<std::int32_t, std::int32_t>> FPixelsOfLine;
    std::uint32_t FWord = 0;
    std::int64_t FLastX = 0, FLastY = 0;
};

}  // namespace

std::string SvgOfPicture(int width, int height, const std::uint32_t* pixels, const std::vector<TVectorEntry>& entries)
{
    std::string out;
    const std::string w = std::to_string(width), h = std::to_string(height);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    TLayers layers;
    for (const TVectorEntry& e : entries) {
        if (e.Item) {
            TLineBuilder builder(width, height, pixels, e.Clip, layers);
            e.Item->Replay(builder);
            builder.End();
            continue;
        }
        out += "<rect x=\"";
        AppendInt(out, e.Clip.Left);
        out += "\" y=\"";
        AppendInt(out, e.Clip.Top);
        out += "\" width=\"";
        AppendInt(out, e.Clip.Right - e.Clip.Left);
        out += "\" height=\"";
        AppendInt(out, e.Clip.Bottom - e.Clip.Top);
        out += "\" fill=\"";
        AppendColor(out, e.Word);
        out += "\"/>\n";
    }
    for (const TLayer* l : layers.InOrder()) {
        const TLayer& layer = *l;
        std::string color;
        AppendColor(color, layer.Word);
        out += "<g inkscape:groupmode=\"layer\" inkscape:label=\"" + color + "\" fill=\"none\" stroke=\"" + color +
               "\" stroke-width=\"1\" stroke-linecap=\"butt\" stroke-linejoin=\"round\">\n";
        for (const std::string& d : layer.Lines.Pieces())
            out += "<path d=\"" + d + "\"/>\n";
        for (const std::string& d : layer.Squares.Pieces())
            out += "<path d=\"" + d + "\" fill=\"" + color + "\" stroke=\"none\"/>\n";
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

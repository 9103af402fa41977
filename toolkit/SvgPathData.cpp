// SPDX-License-Identifier: GPL-3.0-or-later

#include "SvgPathData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace svg {

namespace {

// The simplification's own bound: the file's coordinates are rounded to
// hundredths, which moves a line by at most 0.01 / sqrt(2) more.
constexpr double kDropBelow = kSvgLineTolerance - 0.01;

// The most commands of one path element.
constexpr size_t kMaxCommands = 10000;

// A coordinate in hundredths of a pixel, with at most two decimals and no
// leading zero before them.
void AppendCenti(std::string& out, std::int64_t v)
{
    if (v < 0) {
        out += '-';
        v = -v;
    }
    if (v == 0 || v >= 100)
        AppendInt(out, v / 100);
    const int fraction = static_cast<int>(v % 100);
    if (fraction != 0) {
        out += '.';
        out += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += static_cast<char>('0' + fraction % 10);
    }
}

// Whether the number at the end of `out` has a decimal point.
bool LastNumberHasDecimals(const std::string& out)
{
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
        if (*it == '.')
            return true;
        if (*it < '0' || *it > '9')
            return false;
    }
    return false;
}

// A number of a path's data after another one: a minus sign separates by
// itself, and so does the point of a number after one that has decimals.
void AppendNextCenti(std::string& out, std::int64_t v)
{
    const bool pointSeparates = v > 0 && v < 100 && !out.empty() && LastNumberHasDecimals(out);
    if (v >= 0 && !pointSeparates)
        out += ' ';
    AppendCenti(out, v);
}

std::int64_t Centi(double v) { return std::llround(v * 100.0); }

double DistanceToSegment(const TPoint& p, const TPoint& a, const TPoint& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double u = 0.0;
    if (length2 > 0.0)
        u = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.X - (a.X + u * dx), p.Y - (a.Y + u * dy));
}

void OpenPath(std::string& out, std::uint32_t word, bool dot)
{
    out += "<path stroke=\"";
    AppendColor(out, word);
    out += dot ? "\" stroke-linecap=\"square\" d=\"M" : "\" d=\"M";
}

}  // namespace

void AppendInt(std::string& out, std::int64_t v)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    out.append(text, end);
}

void AppendColor(std::string& out, std::uint32_t word)
{
    static const char digits[] = "0123456789abcdef";
    out += '#';
    for (int shift = 20; shift >= 0; shift -= 4)
        out += digits[(word >> shift) & 0xF];
}

void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// Iterative, as a line may have hundreds of thousands of points.
std::vector<bool> PointsToKeep(const std::vector<TPoint>& line, double tolerance)
{
    std::vector<bool> keep(line.size(), false);
    if (line.empty())
        return keep;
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
        if (farthest < tolerance)
            continue;
        keep[at] = true;
        stretches.push_back({a, at});
        stretches.push_back({at, b});
    }
    return keep;
}

void AppendStroke(std::string& out, std::uint32_t word, const std::vector<TPoint>& points)
{
    if (points.empty())
        return;
    std::int64_t x = Centi(points.front().X), y = Centi(points.front().Y);
    if (points.size() == 1) {
        // Qt's SVG renderer draws no stroke shorter than 0.02, whatever its
        // ends: the dot is one that short, across the point.
        OpenPath(out, word, true);
        AppendCenti(out, x - 1);
        AppendNextCenti(out, y);
        out += "h.02\"/>\n";
        return;
    }
    const std::vector<bool> keep = PointsToKeep(points, kDropBelow);
    size_t commands = 0;  // of the element being written; none open at 0
    for (size_t i = 1; i < points.size(); ++i) {
        if (!keep[i])
            continue;
        if (commands == 0 || commands == kMaxCommands) {
            if (commands != 0)
                out += "\"/>\n";
            OpenPath(out, word, false);
            AppendCenti(out, x);
            AppendNextCenti(out, y);
            out += 'l';
            commands = 1;
        } else {
            ++commands;
        }
        const std::int64_t nx = Centi(points[i].X), ny = Centi(points[i].Y);
        if (out.back() == 'l')
            AppendCenti(out, nx - x);
        else
            AppendNextCenti(out, nx - x);
        AppendNextCenti(out, ny - y);
        x = nx;
        y = ny;
    }
    out += "\"/>\n";
}

}  // namespace svg

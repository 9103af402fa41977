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
constexpr std::size_t kMaxCommands = 10000;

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

// A number of a path's data: after a command letter as it is; after
// another number a minus sign separates by itself, and so does the point
// of a number below one after a number that has decimals.
void AppendNumber(std::string& out, std::int64_t v)
{
    const char last = out.empty() ? ' ' : out.back();
    const bool afterNumber = (last >= '0' && last <= '9') || last == '.';
    if (afterNumber && v >= 0 && !(v > 0 && v < 100 && LastNumberHasDecimals(out)))
        out += ' ';
    AppendCenti(out, v);
}

double DistanceToSegment(const TPoint& p, const TPoint& a, const TPoint& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double u = 0.0;
    if (length2 > 0.0)
        u = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0);
    return Length(p.X - (a.X + u * dx), p.Y - (a.Y + u * dy));
}

}  // namespace

std::int64_t Centi(double v) { return std::llround(v * 100.0); }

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

namespace {

// The length of the UTF-8 character that starts at text[i], 0 where none
// does (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
size_t Utf8Length(const std::string& text, size_t i)
{
    const auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned lead = at(i);
    const auto follows = [&](size_t k, unsigned low, unsigned high) { return at(k) >= low && at(k) <= high; };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(i + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return follows(i + 1, low, high) && follows(i + 2, 0x80, 0xBF) && follows(i + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace

void AppendEscaped(std::string& out, const std::string& text)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const size_t length = Utf8Length(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (length == 3 && c == '\xEF' && text[i + 1] == '\xBF' && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF'))
            out += kReplacement;  // U+FFFE, U+FFFF
        else if (length > 1)
            out.append(text, i, length);
        else
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t': out += "&#9;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += kReplacement;
                else
                    out += c;
            }
        i += length;
    }
}

// Iterative, as a line may have hundreds of thousands of points.
void TLineSimplifier::Append(const std::vector<TPoint>& points, const std::vector<char>& forced,
                             std::vector<TCentiPoint>& out)
{
    FSources.clear();
    if (points.empty())
        return;
    FKeep.assign(points.size(), 0);
    FStretches.clear();
    size_t from = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (i + 1 == points.size() || forced[i]) {
            FStretches.push_back({from, i});
            from = i;
        }
    FKeep.front() = FKeep.back() = 1;
    for (const auto& stretch : FStretches)
        FKeep[stretch.second] = 1;
    while (!FStretches.empty()) {
        const auto [a, b] = FStretches.back();
        FStretches.pop_back();
        double farthest = -1.0;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = DistanceToSegment(points[i], points[a], points[b]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (farthest < kDropBelow)
            continue;
        FKeep[at] = 1;
        FStretches.push_back({a, at});
        FStretches.push_back({at, b});
    }
    const size_t start = out.size();
    FSources.clear();
    for (size_t i = 0; i < points.size(); ++i)
        if (FKeep[i]) {
            const TCentiPoint p = CentiOf(points[i]);
            if (out.size() == start || !(out.back() == p)) {
                out.push_back(p);
                FSources.push_back(i);
            }
        }
}

void TPathWriter::Open(std::uint32_t word, bool dots)
{
    if (FOpen && FWord == word && FDots == dots && FCommands < kMaxCommands)
        return;
    Close();
    FOut += "<path stroke=\"";
    AppendColor(FOut, word);
    FOut += dots ? "\" stroke-linecap=\"square\" d=\"" : "\" d=\"";
    FOpen = true;
    FWord = word;
    FDots = dots;
    FCommands = 0;
}

void TPathWriter::Close()
{
    if (!FOpen)
        return;
    FOut += "\"/>\n";
    FOpen = false;
}

void TPathWriter::AppendDelta(std::int64_t dx, std::int64_t dy)
{
    AppendNumber(FOut, dx);
    AppendNumber(FOut, dy);
}

void TPathWriter::MoveTo(const TCentiPoint& p)
{
    if (FCommands == 0) {
        FOut += 'M';
        AppendNumber(FOut, p.X);
        AppendNumber(FOut, p.Y);
    } else {
        FOut += 'm';
        AppendDelta(p.X - FAt.X, p.Y - FAt.Y);
    }
    FAt = p;
    ++FCommands;
}

void TPathWriter::Line(std::uint32_t word, const TCentiPoint* points, std::size_t count)
{
    if (count < 2)
        return;
    Open(word, false);
    MoveTo(points[0]);
    FOut += 'l';
    for (size_t i = 1; i < count; ++i) {
        if (FCommands >= kMaxCommands) {
            // Goes on in the next element, from where this one ends.
            const TCentiPoint at = FAt;
            Close();
            Open(word, false);
            MoveTo(at);
            FOut += 'l';
        }
        AppendDelta(points[i].X - FAt.X, points[i].Y - FAt.Y);
        FAt = points[i];
        ++FCommands;
    }
}

void TPathWriter::Dot(std::uint32_t word, std::int64_t x, std::int64_t y)
{
    Open(word, true);
    MoveTo({x * 100 + 49, y * 100 + 50});
    FOut += "h.02";
    FAt.X += 2;
    ++FCommands;
}

}  // namespace svg

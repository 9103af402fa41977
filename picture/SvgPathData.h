// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The path data of a vector file's strokes: numbers in hundredths of a
// pixel, lines simplified within a tenth of a pixel, colours as #rrggbb,
// and the path elements that hold the strokes.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A dropped point of a simplified line lies less than this far from it,
// in pixels, in the file's rounded coordinates too.
constexpr double kSvgLineTolerance = 0.1;

namespace svg {

struct TPoint {
    double X, Y;
};

// A point as the file writes it, in hundredths of a pixel.
struct TCentiPoint {
    std::int64_t X, Y;
    bool operator==(const TCentiPoint&) const = default;
};

// The length of (dx, dy). Pixel distances cannot overflow, which
// std::hypot guards against at a cost that shows when saving.
inline double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

std::int64_t Centi(double v);
inline TCentiPoint CentiOf(const TPoint& p) { return {Centi(p.X), Centi(p.Y)}; }

void AppendInt(std::string& out, std::int64_t v);
void AppendColor(std::string& out, std::uint32_t word);
// Text for an attribute value or character data, valid XML whatever bytes
// it holds: & < > " ' as entities; tab, line feed and carriage return as
// character references, which an attribute keeps (it reads them raw as
// spaces); what XML cannot carry at all (the other characters below the
// space, U+FFFE, U+FFFF) and every byte that is not part of a UTF-8
// character as U+FFFD, the replacement character.
void AppendEscaped(std::string& out, const std::string& text);

// Simplifies lines for the file: Ramer-Douglas-Peucker, keeping the ends
// and every point marked as forced, and the points kept rounded to
// hundredths. Keeps its working memory from one line to the next.
class TLineSimplifier {
public:
    // Appends the line through `points`, simplified, to `out`.
    void Append(const std::vector<TPoint>& points, const std::vector<char>& forced, std::vector<TCentiPoint>& out);
    // For each point the last Append appended, the index of its point.
    const std::vector<std::size_t>& Sources() const { return FSources; }

private:
    std::vector<char> FKeep;
    std::vector<std::size_t> FSources;
    std::vector<std::pair<std::size_t, std::size_t>> FStretches;
};

// Writes strokes as path elements: consecutive strokes of one colour (and
// one kind: lines or dots) share an element, each a subpath of its own,
// so that the colour and the element's overhead come once per colour run.
// Qt's SVG renderer cuts a path off after 32,767 commands: an element goes
// on in a further one, of the same colour, from the point where it ended.
class TPathWriter {
public:
    explicit TPathWriter(std::string& out) : FOut(out) {}
    ~TPathWriter() { Close(); }

    // A line with flat ends (the layer's) through these points.
    void Line(std::uint32_t word, const TCentiPoint* points, std::size_t count);
    // A dot: a stroke 0.02 pixels long across the centre of this pixel,
    // with square ends, which renderers draw as that pixel (Qt's draws no
    // shorter stroke, whatever its ends).
    void Dot(std::uint32_t word, std::int64_t x, std::int64_t y);
    // Ends the element being written, if any.
    void Close();

private:
    void Open(std::uint32_t word, bool dots);
    // Moves to p: absolute as the element's first command, else relative.
    void MoveTo(const TCentiPoint& p);
    // One coordinate pair of a relative command.
    void AppendDelta(std::int64_t dx, std::int64_t dy);

    std::string& FOut;
    bool FOpen = false;
    bool FDots = false;
    std::uint32_t FWord = 0;
    std::size_t FCommands = 0;
    TCentiPoint FAt{};  // the current point
};

}  // namespace svg

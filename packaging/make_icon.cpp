// SPDX-License-Identifier: GPL-3.0-or-later

// Draws Rollbild's icon, the curve the program shows first: a wheel of
// radius 120 rolling inside a circle of radius 280, the pen 75 from the
// wheel's centre, on the program's black background, its colour running
// through the bright part of the program's automatic colour ramp (red,
// yellow, white, cyan, blue).
//
//   make_icon DIR SIZE...
//
// writes DIR/rollbild.svg and DIR/rollbild-SIZE.png for every SIZE. The
// SVG and every PNG are drawn from the same segments, so they cannot drift
// apart, and nothing but the curve's formula and libspng is needed to build
// them: the strokes are drawn here, each pixel covered as far as the pen's
// width reaches it.

#include <spng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "TrochoidFormula.h"

namespace {

// The icon's own units: a 256 x 256 square.
constexpr double kCanvas = 256.0;
constexpr double kBackgroundInset = 12.0;
constexpr double kBackgroundRadius = 40.0;
constexpr double kStrokeWidth = 7.0;
// The curve's farthest point, R - r + d = 235 from the centre, lands here.
constexpr double kCurveRadius = 100.0;

constexpr int kSegments = 140;
constexpr int kPointsPerSegment = 12;

struct Point {
    double X, Y;
};

struct Rgb {
    int Red, Green, Blue;
};

struct Segment {
    std::vector<Point> Points;
    Rgb Colour;
};

// The program's own formula, here with the system's sine and cosine, for a
// wheel ratio of 3/7: the curve closes at t = 14 pi. y points down, as in the
// program's picture.
Point CurvePoint(double t)
{
    using Formula = trace::TrochoidFormula<trace::PlainArithmetic>;
    constexpr double R = 280.0, r = 120.0, d = 75.0;
    const double a = Formula::WheelRatio(R, r);
    const double f = Formula::CentreRadius(true, R, r);
    const double angle1 = Formula::Angle(a, t);
    const double angle2 = Formula::Angle(Formula::SecondRate(true, a), t);
    const double x = Formula::X(true, f, d, std::cos(angle1), std::cos(angle2));
    const double y = Formula::Y(f, d, std::sin(angle1), std::sin(angle2));
    const double scale = kCurveRadius / (R - r + d);
    return {kCanvas / 2 + scale * x, kCanvas / 2 + scale * y};
}

// f from 0 to 1 along red, yellow, white, cyan, blue: the ramp's legs in
// which one channel moves at a time.
Rgb RampColour(double f)
{
    static constexpr std::array<std::array<int, 3>, 5> stops{{
        {254, 0, 0}, {254, 254, 0}, {254, 254, 254}, {1, 254, 254}, {1, 1, 254},
    }};
    const double position = f * (stops.size() - 1);
    const auto leg = std::min<size_t>(static_cast<size_t>(position), stops.size() - 2);
    const double w = position - static_cast<double>(leg);
    auto mix = [&](int channel) {
        return static_cast<int>(std::lround(stops[leg][channel] * (1 - w) + stops[leg + 1][channel] * w));
    };
    return {mix(0), mix(1), mix(2)};
}

std::vector<Segment> Segments()
{
    const double end = 14.0 * std::numbers::pi;
    std::vector<Segment> segments;
    for (int s = 0; s < kSegments; ++s) {
        Segment segment;
        // Each segment starts where the last one ended, so the line is unbroken.
        for (int i = 0; i <= kPointsPerSegment; ++i)
            segment.Points.push_back(CurvePoint(end * (s * kPointsPerSegment + i) / (kSegments * kPointsPerSegment)));
        segment.Colour = RampColour((s + 0.5) / kSegments);
        segments.push_back(std::move(segment));
    }
    return segments;
}

std::string Name(const Rgb& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
    return text;
}

bool WriteSvg(const std::string& path, const std::vector<Segment>& segments)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const double side = kCanvas - 2 * kBackgroundInset;
    std::fprintf(file,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                 "  <title>Rollbild</title>\n"
                 "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"#000000\"/>\n"
                 "  <g fill=\"none\" stroke-width=\"%g\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n",
                 kBackgroundInset, kBackgroundInset, side, side, kBackgroundRadius, kStrokeWidth);
    for (const Segment& segment : segments) {
        std::fprintf(file, "    <path stroke=\"%s\" d=\"M", Name(segment.Colour).c_str());
        for (const Point& p : segment.Points)
            std::fprintf(file, " %.2f,%.2f", p.X, p.Y);
        std::fprintf(file, "\"/>\n");
    }
    std::fprintf(file, "  </g>\n</svg>\n");
    const bool written = !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

// The square picture being drawn: premultiplied red, green, blue and alpha
// per pixel, 8 bits each, transparent at first.
struct Canvas {
    explicit Canvas(int size) : Size(size), Pixels(static_cast<size_t>(size) * size * 4, 0) {}

    // Paints an opaque colour over pixel (x, y) to the share of it that
    // the shape covers.
    void Paint(int x, int y, double covered, const Rgb& c)
    {
        const unsigned a = static_cast<unsigned>(std::lround(std::clamp(covered, 0.0, 1.0) * 255));
        if (a == 0)
            return;
        std::uint8_t* p = &Pixels[(static_cast<size_t>(y) * Size + x) * 4];
        const unsigned source[4] = {static_cast<unsigned>(c.Red), static_cast<unsigned>(c.Green),
                                    static_cast<unsigned>(c.Blue), 255};
        for (int i = 0; i < 4; ++i) {
            const unsigned t = source[i] * a + p[i] * (255 - a);
            p[i] = static_cast<std::uint8_t>((t + (t >> 8) + 0x80) >> 8);
        }
    }

    // Straight (not premultiplied) colours, as PNG files hold them.
    std::vector<std::uint8_t> Straight() const
    {
        std::vector<std::uint8_t> out(Pixels);
        for (size_t i = 0; i < out.size(); i += 4) {
            const unsigned a = out[i + 3];
            if (a == 0 || a == 255)
                continue;
            const unsigned inverse = 0xff0000u / a;
            for (int k = 0; k < 3; ++k)
                out[i + k] = static_cast<std::uint8_t>(std::min(255u, (out[i + k] * inverse + 0x8000u) >> 16));
        }
        return out;
    }

    int Size;
    std::vector<std::uint8_t> Pixels;
};

// How much of pixel (x, y) a shape covers, given its distance function (a
// point is inside at distance <= 0): whole or nothing well inside or
// outside, else counted on a grid of 16 x 16 points in the pixel.
template <typename Distance>
double Coverage(int x, int y, const Distance& distance)
{
    const double centre = distance(x + 0.5, y + 0.5);
    if (centre <= -0.75)
        return 1.0;
    if (centre >= 0.75)
        return 0.0;
    constexpr int kGrid = 16;
    int inside = 0;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i)
            if (distance(x + (i + 0.5) / kGrid, y + (j + 0.5) / kGrid) <= 0)
                ++inside;
    return static_cast<double>(inside) / (kGrid * kGrid);
}

double DistanceToLine(double px, double py, const Point& a, const Point& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((px - a.X) * dx + (py - a.Y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

// The black background: a square with rounded corners.
void PaintBackground(Canvas& canvas, double scale)
{
    const double lo = kBackgroundInset * scale, hi = (kCanvas - kBackgroundInset) * scale;
    const double radius = kBackgroundRadius * scale;
    const auto distance = [&](double px, double py) {
        const double cx = std::clamp(px, lo + radius, hi - radius), cy = std::clamp(py, lo + radius, hi - radius);
        const double qx = std::abs(px - cx), qy = std::abs(py - cy);
        if (px >= lo + radius && px <= hi - radius)
            return std::max(lo - py, py - hi);
        if (py >= lo + radius && py <= hi - radius)
            return std::max(lo - px, px - hi);
        return std::hypot(qx, qy) - radius;
    };
    for (int y = 0; y < canvas.Size; ++y)
        for (int x = 0; x < canvas.Size; ++x)
            canvas.Paint(x, y, Coverage(x, y, distance), {0, 0, 0});
}

// A stroke of the pen's width with round ends and joins: every point no
// further than half the width from the line.
void PaintStroke(Canvas& canvas, double scale, const Segment& segment)
{
    std::vector<Point> points;
    for (const Point& p : segment.Points)
        points.push_back({p.X * scale, p.Y * scale});
    // A pen no wider than a pixel is drawn as the widget toolkit's painter
    // draws it, so that the small icons stay as they were: a line one pixel
    // across its main direction, as opaque as the pen is wide.
    const double width = kStrokeWidth * scale;
    const bool thin = width <= 1;
    const double opacity = thin ? width : 1.0;
    const double half = thin ? 0.5 : width / 2;
    double left = points.front().X, right = left, top = points.front().Y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.X), right = std::max(right, p.X);
        top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
    }
    const auto distance = [&](double px, double py) {
        double nearest = 1e9;
        for (size_t i = 1; i < points.size(); ++i) {
            double reach = half;
            if (thin) {
                const double dx = points[i].X - points[i - 1].X, dy = points[i].Y - points[i - 1].Y;
                const double length = std::hypot(dx, dy);
                if (length > 0)
                    reach = half * std::max(std::abs(dx), std::abs(dy)) / length;
            }
            nearest = std::min(nearest, DistanceToLine(px, py, points[i - 1], points[i]) - reach);
        }
        return nearest;
    };
    const int x0 = std::max(0, static_cast<int>(std::floor(left - half - 1)));
    const int x1 = std::min(canvas.Size - 1, static_cast<int>(std::ceil(right + half + 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top - half - 1)));
    const int y1 = std::min(canvas.Size - 1, static_cast<int>(std::ceil(bottom + half + 1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            canvas.Paint(x, y, opacity * Coverage(x, y, distance), segment.Colour);
}

bool WritePng(const std::string& path, int size, const std::vector<Segment>& segments)
{
    Canvas canvas(size);
    const double scale = size / kCanvas;
    PaintBackground(canvas, scale);
    for (const Segment& segment : segments)
        PaintStroke(canvas, scale, segment);
    const std::vector<std::uint8_t> pixels = canvas.Straight();

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    spng_ctx* png = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(size);
    header.height = static_cast<std::uint32_t>(size);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    bool written = png && spng_set_png_file(png, file) == 0 && spng_set_ihdr(png, &header) == 0 &&
                   spng_encode_image(png, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    spng_ctx_free(png);
    written = !std::ferror(file) && written;
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<Segment> segments = Segments();
    if (!WriteSvg(dir + "/rollbild.svg", segments)) {
        std::fprintf(stderr, "make_icon: cannot write %s/rollbild.svg\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::string path = dir + "/rollbild-" + std::to_string(size) + ".png";
        if (size <= 0 || !WritePng(path, size, segments)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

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
// apart, and nothing but QtGui and the curve's formula is needed to build them.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTextStream>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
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

struct Segment {
    std::vector<QPointF> Points;
    QColor Colour;
};

// The program's own formula, here with the system's sine and cosine, for a
// wheel ratio of 3/7: the curve closes at t = 14 pi. y points down, as in the
// program's picture.
QPointF CurvePoint(double t)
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
QColor RampColour(double f)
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
    return QColor(mix(0), mix(1), mix(2));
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

bool WriteSvg(const QString& path, const std::vector<Segment>& segments)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    const double side = kCanvas - 2 * kBackgroundInset;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        << "  <title>Rollbild</title>\n"
        << "  <rect x=\"" << kBackgroundInset << "\" y=\"" << kBackgroundInset << "\" width=\"" << side
        << "\" height=\"" << side << "\" rx=\"" << kBackgroundRadius << "\" fill=\"#000000\"/>\n"
        << "  <g fill=\"none\" stroke-width=\"" << kStrokeWidth
        << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    for (const Segment& segment : segments) {
        out << "    <path stroke=\"" << segment.Colour.name() << "\" d=\"M";
        for (const QPointF& p : segment.Points)
            out << ' ' << QString::number(p.x(), 'f', 2) << ',' << QString::number(p.y(), 'f', 2);
        out << "\"/>\n";
    }
    out << "  </g>\n</svg>\n";
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError;
}

bool WritePng(const QString& path, int size, const std::vector<Segment>& segments)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kCanvas, size / kCanvas);
    const double side = kCanvas - 2 * kBackgroundInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(kBackgroundInset, kBackgroundInset, side, side), kBackgroundRadius,
                            kBackgroundRadius);
    painter.setBrush(Qt::NoBrush);
    for (const Segment& segment : segments) {
        painter.setPen(QPen(segment.Colour, kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path(segment.Points.front());
        for (size_t i = 1; i < segment.Points.size(); ++i)
            path.lineTo(segment.Points[i]);
        painter.drawPath(path);
    }
    painter.end();
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const std::vector<Segment> segments = Segments();
    if (!WriteSvg(dir + "/rollbild.svg", segments)) {
        std::fprintf(stderr, "make_icon: cannot write %s/rollbild.svg\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString path = dir + QStringLiteral("/rollbild-%1.png").arg(size);
        if (size <= 0 || !WritePng(path, size, segments)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where a screenshot shows the curve: the picture's view is the black area
// in the middle of the window, and the curve the pixels in it that are not
// black. The real-program tests on X11 and on Wayland read the first curve's
// place with it, so both desktops are held to the same figures.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>
#include <ostream>
#include <vector>

namespace curveplace {

inline bool IsBlack(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; }

// The picture's view: the black area found by filling from the first
// black point of a row below the middle of the shot, left of the curve
// (which lies in the middle of the view; no control is black there).
inline std::optional<QRect> View(const QImage& shot)
{
    const int y0 = shot.height() * 6 / 10;
    int x0 = 0;
    while (x0 < shot.width() / 4 && !IsBlack(shot, x0, y0))
        ++x0;
    if (x0 == shot.width() / 4)
        return std::nullopt;
    const QRect whole(0, 0, shot.width(), shot.height());
    std::vector<char> seen(static_cast<size_t>(shot.width()) * static_cast<size_t>(shot.height()));
    std::vector<QPoint> todo{{x0, y0}};
    QRect view(x0, y0, 1, 1);
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (!whole.contains(p))
            continue;
        char& s = seen[static_cast<size_t>(p.y()) * static_cast<size_t>(shot.width()) + static_cast<size_t>(p.x())];
        if (s || !IsBlack(shot, p.x(), p.y()))
            continue;
        s = 1;
        view |= QRect(p, QSize(1, 1));
        todo.insert(todo.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    return view;
}

// The bounding box of the pixels within the view that are not black.
inline QRect LitBox(const QImage& shot, const QRect& view)
{
    QRect box;
    for (int y = view.top(); y <= view.bottom(); ++y)
        for (int x = view.left(); x <= view.right(); ++x)
            if (!IsBlack(shot, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The curve's extent around the middle of the view, in pixels: how far its
// leftmost, rightmost, top and bottom pixels lie from it.
struct Extent {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    bool operator==(const Extent&) const = default;
};

// Where the shot shows a view with a curve in it, the curve's extent.
inline std::optional<Extent> CurveAroundTheViewsMiddle(const QImage& shot)
{
    const std::optional<QRect> view = View(shot);
    if (!view)
        return std::nullopt;
    const QRect curve = LitBox(shot, *view);
    if (curve.isEmpty())
        return std::nullopt;
    const QPoint middle(view->left() + view->width() / 2, view->top() + view->height() / 2);
    return Extent{curve.left() - middle.x(), curve.right() - middle.x(), curve.top() - middle.y(),
                  curve.bottom() - middle.y()};
}

inline std::ostream& operator<<(std::ostream& os, const Extent& e)
{
    return os << "left " << e.Left << ", right " << e.Right << ", top " << e.Top << ", bottom " << e.Bottom;
}

// The start-up curve reaches 213 pixels left of its origin, 235 right and
// 229 up and down. At 96 dpi its origin lies 7 pixels right of and 8 below
// the middle of the view that shows: the picture is centred on the scroll
// box's client area, of which the scroll bars take the right and bottom
// edges.
constexpr Extent kFirstCurveAt96Dpi{-206, 242, -221, 237};

}  // namespace curveplace

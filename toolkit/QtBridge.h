#pragma once
// Inside the toolkit (and for tests that drive real widgets): how our
// objects map to the widget toolkit's.

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <functional>

#include "Graphics.h"

namespace qtbridge {

// The bitmap's pixels as an image, without a copy; valid while the bitmap
// keeps its size.
inline QImage ImageOf(const TBitmap& bitmap)
{
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_RGB32);
}

// Watches events of one object and hands them to a function; returning
// true from it swallows the event.
class EventHook : public QObject {
public:
    EventHook(QObject* watched, std::function<bool(QObject*, QEvent*)> handler)
        : FHandler(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override { return FHandler(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> FHandler;
};

}  // namespace qtbridge

// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureView.h"
#include "QtBridge.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

using qtbridge::ToDevice;
using qtbridge::ToLogical;

namespace {

// Holds references to the view's bitmap and fitted flag, not copies, so each repaint reads their
// present values; both must outlive the widget.
class PictureWidget : public QWidget {
public:
    PictureWidget(const TBitmap& bitmap, const bool& fitted) : m_bitmap(bitmap), m_fitted(fitted) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // An empty bitmap paints nothing, leaving the widget's own background.
        if (m_bitmap.Width() <= 0 || m_bitmap.Height() <= 0)
            return;
        // Painting only reads the pixels. The image takes them as writable
        // all the same: setting its pixel ratio would copy read-only ones.
        QImage image(reinterpret_cast<uchar*>(const_cast<std::uint32_t*>(m_bitmap.Bits())), m_bitmap.Width(),
                     m_bitmap.Height(), m_bitmap.Width() * 4, QImage::Format_RGB32);
        QPainter p(this);
        if (m_fitted) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The whole picture is scaled onto the widget's rectangle, each axis by its own
            // factor, with smoothing between pixels.
            p.drawImage(rect(), image);
        } else {
            // One picture pixel per device pixel.
            image.setDevicePixelRatio(devicePixelRatioF());
            // Draws only the exposed area, so a small repaint does not redraw the whole picture.
            p.setClipRect(e->rect());
            p.drawImage(QPoint(0, 0), image);
        }
    }

private:
    const TBitmap& m_bitmap;
    const bool& m_fitted;
};

}  // namespace

PictureView::PictureView(QWidget* parent) : QScrollArea(parent), m_bitmap(std::make_unique<TBitmap>())
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The widget refers to m_bitmap and m_fitted, which is why the bitmap exists before this line.
    setWidget(new PictureWidget(*m_bitmap, m_fitted));
    // Viewport resizes reach eventFilter, which realigns content size and scroll range.
    viewport()->installEventFilter(this);

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(16);  // repaint a growing picture at about the display's rate
    connect(m_refreshTimer, &QTimer::timeout, this, &PictureView::flushPicture);
    // However often pixels are marked dirty, the single-shot timer starts only once, so there is
    // at most one repaint per 16 ms burst.
    m_bitmap->OnDirty = [this] {
        if (!m_refreshTimer->isActive())
            m_refreshTimer->start();
    };
    // A change of the picture's size moves the scroll range once the handler
    // that changed it is done, so a clear (which passes through 0 x 0 on its
    // way to the new size) keeps the scroll positions.
    m_realignTimer = new QTimer(this);
    m_realignTimer->setSingleShot(true);
    m_realignTimer->setInterval(0);
    connect(m_realignTimer, &QTimer::timeout, this, &PictureView::realign);
    // A size change repaints at once but realigns only after the event loop runs.
    m_bitmap->OnChange = [this] {
        if (!m_realignTimer->isActive())
            m_realignTimer->start();
        widget()->update();
    };
}

PictureView::~PictureView()
{
    // Both callbacks capture this; clearing them keeps the bitmap from calling back into a view
    // being destroyed.
    m_bitmap->OnChange = nullptr;
    m_bitmap->OnDirty = nullptr;
}

bool PictureView::eventFilter(QObject* watched, QEvent* event)
{
    // Scroll bars appearing or the window resizing change the visible area that realign measures
    // against.
    if (watched == viewport() && event->type() == QEvent::Resize)
        realign();
    return QScrollArea::eventFilter(watched, event);
}

double PictureView::scale() const { return devicePixelRatioF(); }

// Uses the outer size minus the frame on both sides, not the viewport, so scroll bars showing
// never change it.
int PictureView::clientWidth() const { return ToDevice(std::max(width() - 2 * frameWidth(), 0), scale()); }

int PictureView::clientHeight() const { return ToDevice(std::max(height() - 2 * frameWidth(), 0), scale()); }

int PictureView::outerWidth() const { return ToDevice(width(), scale()); }

int PictureView::outerHeight() const { return ToDevice(height(), scale()); }

void PictureView::showFitted()
{
    m_fitted = true;
    // The size is taken once here; realign leaves the content's size alone while fitted.
    widget()->resize(size());
    realign();
    widget()->update();
}

void PictureView::showActualSize()
{
    m_fitted = false;
    realign();
    widget()->update();
}

void PictureView::realign()
{
    QWidget* content = widget();
    const QSize visible = viewport()->size();
    if (!m_fitted) {
        const double s = scale();
        // The picture in logical pixels, rounded up so its last device pixel fits: 1001 device
        // pixels at scale 2 give 501.
        const QSize picture(static_cast<int>(std::ceil(m_bitmap->Width() / s)),
                            static_cast<int>(std::ceil(m_bitmap->Height() / s)));
        // Never smaller than the visible area, so a small picture still fills the viewport.
        const QSize size = visible.expandedTo(picture);
        if (content->size() != size)
            content->resize(size);
    }
    // Content 800 wide in a visible area of 600 gives a range of 0 to 200; content that fits gives
    // 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(content->width() - visible.width(), 0));
    verticalScrollBar()->setRange(0, std::max(content->height() - visible.height(), 0));
}

int PictureView::horizontalPosition() const { return ToDevice(horizontalScrollBar()->value(), scale()); }

int PictureView::verticalPosition() const { return ToDevice(verticalScrollBar()->value(), scale()); }

// The ranges follow the content's present size; the bar keeps the position
// within its range.
void PictureView::setHorizontalPosition(int position)
{
    // Realigning first makes the range match the present content, so a position set right after a
    // size change is not clamped to a stale range.
    realign();
    horizontalScrollBar()->setValue(ToLogical(position, scale()));
}

void PictureView::setVerticalPosition(int position)
{
    realign();
    verticalScrollBar()->setValue(ToLogical(position, scale()));
}

void PictureView::setPictureVisible(bool visible)
{
    widget()->setVisible(visible);
    // Repaints whatever was drawn while the widget was hidden.
    if (visible)
        flushPicture();
}

bool PictureView::isPictureVisible() const { return !widget()->isHidden(); }

void PictureView::flushPicture()
{
    // Repaints only when TakeDirty returns true; otherwise a timer firing costs nothing.
    if (m_bitmap->TakeDirty())
        widget()->update();
}

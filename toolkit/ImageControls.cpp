// SPDX-License-Identifier: GPL-3.0-or-later

#include "ImageControls.h"
#include "QtBridge.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

using qtbridge::ToDevice;
using qtbridge::ToLogical;

// ---- TImage -------------------------------------------------------------

namespace {

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage* owner) : FOwner(owner) {}
    void Detach() { FOwner = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!FOwner)
            return;
        const TBitmap& bitmap = FOwner->Picture().Bitmap();
        // An empty picture paints nothing.
        if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
            return;
        // Painting only reads the pixels. The image takes them as writable
        // all the same: setting its pixel ratio would copy read-only ones.
        QImage image(reinterpret_cast<uchar*>(const_cast<std::uint32_t*>(bitmap.Bits())), bitmap.Width(),
                     bitmap.Height(), bitmap.Width() * 4, QImage::Format_RGB32);
        QPainter p(this);
        if (FOwner->Stretch()) {
            // Stretch scales the whole picture to the widget's rectangle, smoothed.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(rect(), image);
        } else {
            // One picture pixel per device pixel.
            image.setDevicePixelRatio(devicePixelRatioF());
            // Only the exposed part is drawn.
            p.setClipRect(e->rect());
            p.drawImage(QPoint(0, 0), image);
        }
    }

private:
    TImage* FOwner;
};

}  // namespace

TImage::TImage(TComponent* owner)
    : TControl(owner, new ImageWidget(this)), FPicture(std::make_unique<TPicture>())
{
    // The timer has no Qt parent; FRefreshTimer owns it.
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(16);  // repaint a growing picture at about the display's rate
    QObject::connect(timer, &QTimer::timeout, timer, [this] { FlushPicture(); });
    FRefreshTimer.reset(timer);
    // Pixel changes coalesce: however many come within 16 ms, one flush follows.
    FPicture->OnDirty = [timer] {
        if (!timer->isActive())
            timer->start();
    };
    // A change of the picture's size moves the scroll range once the handler
    // that changed it is done, so a clear (which passes through 0 x 0 on its
    // way to the new size) keeps the scroll positions.
    auto* realign = new QTimer(timer);
    realign->setSingleShot(true);
    realign->setInterval(0);
    QObject::connect(realign, &QTimer::timeout, realign, [this] {
        if (Parent())
            Parent()->AlignControls();
    });
    // A change repaints at once and queues a single realign of the parent.
    FPicture->OnChange = [this, realign] {
        if (!realign->isActive())
            realign->start();
        if (Handle())
            Handle()->update();
    };
}

TImage::~TImage()
{
    if (auto* w = static_cast<ImageWidget*>(Handle()))
        w->Detach();
    // The callbacks capture this, so they are cleared before the image goes.
    FPicture->OnChange = nullptr;
    FPicture->OnDirty = nullptr;
}

void TImage::FlushPicture()
{
    // Repaints only when the bitmap reports changes through TakeDirty.
    if (FPicture->Bitmap().TakeDirty() && Handle())
        Handle()->update();
}

void TImage::SetStretch(bool s)
{
    if (FStretch == s)
        return;
    FStretch = s;
    if (Handle())
        Handle()->update();
}

void TImage::SetVisible(bool v)
{
    TControl::SetVisible(v);
    // A picture that changed while the image was hidden is painted when it is shown.
    if (v)
        FlushPicture();
}

void TImage::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Stretch")
        SetStretch(BoolValue(name, value));
    else
        TControl::SetProperty(name, value);
}

// ---- TScrollBox ---------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner, new QScrollArea)
{
    QScrollArea* area = Area();
    area->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    area->setLineWidth(2);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Realigns the content whenever the viewport is resized; returning false lets the event
    // continue on to the viewport.
    auto* hook = new qtbridge::EventHook(area->viewport(), [this](QObject*, QEvent* e) {
        if (e->type() == QEvent::Resize)
            AlignControls();
        return false;
    });
    hook->setParent(area);
}

QScrollArea* TScrollBox::Area() const { return static_cast<QScrollArea*>(Handle()); }

int TScrollBox::FrameWidth() const { return Area()->frameWidth(); }

// The frame is taken off both sides and the width is clamped at 0 before conversion. For example,
// a widget 300 wide with a frame of 2 gives 296.
int TScrollBox::ClientWidth() const { return ToDevice(std::max(Handle()->width() - 2 * FrameWidth(), 0), Scale()); }

int TScrollBox::ClientHeight() const
{
    return ToDevice(std::max(Handle()->height() - 2 * FrameWidth(), 0), Scale());
}

void TScrollBox::InsertControl(TControl* c)
{
    TWinControl::InsertControl(c);
    // The last control inserted becomes the scrolled content.
    FContent = c;
    Area()->setWidget(c->Handle());
}

void TScrollBox::AlignControls()
{
    if (!FContent || !FContent->Handle())
        return;
    QWidget* content = FContent->Handle();
    const QSize viewport = Area()->viewport()->size();
    // Client-aligned content grows to at least the viewport. An image also grows to at least its
    // picture's size divided by the scale, rounded up: for example, 1001 pixels at scale 2 gives
    // 501.
    if (FContent->Align() == alClient) {
        QSize picture(0, 0);
        if (auto* image = dynamic_cast<TImage*>(FContent)) {
            const double s = Scale();
            picture = QSize(static_cast<int>(std::ceil(image->Picture().Width() / s)),
                            static_cast<int>(std::ceil(image->Picture().Height() / s)));
        }
        const QSize size = viewport.expandedTo(picture);
        if (content->size() != size)
            content->resize(size);
    }
    // The ranges come from the content's present size. For example, content 501 wide in a 400-wide
    // viewport gives a range of 0-101.
    Area()->horizontalScrollBar()->setRange(0, std::max(content->width() - viewport.width(), 0));
    Area()->verticalScrollBar()->setRange(0, std::max(content->height() - viewport.height(), 0));
}

void TScrollBox::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "HorzScrollBar.Page")
        FHorz.SetPage(IntValue(name, value));
    else if (name == "VertScrollBar.Page")
        FVert.SetPage(IntValue(name, value));
    else
        TWinControl::SetProperty(name, value);
}

QScrollBar* TControlScrollBar::Bar() const
{
    return FHorizontal ? FBox.Area()->horizontalScrollBar() : FBox.Area()->verticalScrollBar();
}

int TControlScrollBar::Position() const { return ToDevice(Bar()->value(), FBox.Scale()); }

int TControlScrollBar::Page() const { return ToDevice(Bar()->pageStep(), FBox.Scale()); }

// The page is given in the same units as Position and converted with ToLogical.
void TControlScrollBar::SetPage(int p) { Bar()->setPageStep(ToLogical(p, FBox.Scale())); }

void TControlScrollBar::SetPosition(int p)
{
    // Without this realign, the value would be clamped to ranges from the content's old size.
    FBox.AlignControls();  // ranges follow the content's present size
    Bar()->setValue(ToLogical(p, FBox.Scale()));  // the bar keeps it within its range
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "Controls.h"
#include "QtBridge.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

using qtbridge::ToDevice;
using qtbridge::ToLogical;

// ---- TControl -----------------------------------------------------------

struct TControl::THandleRef {
    // A QPointer becomes null when Qt deletes the widget, for example together with its parent
    // widget, so Handle() never returns a freed widget.
    QPointer<QWidget> Widget;
};

TControl::TControl(TComponent* owner, QWidget* handle)
    : TComponent(owner), FRef(std::make_unique<THandleRef>())
{
    FRef->Widget = handle;
}

TControl::~TControl()
{
    // The owned children go first, while this widget still exists. The control is then unlinked
    // from its parent's list so that the parent's layout no longer touches it. The widget is
    // deleted last; when Qt has already freed it, data() is null and the delete does nothing.
    DestroyComponents();
    if (FParent)
        FParent->RemoveControl(this);
    delete FRef->Widget.data();
}

QWidget* TControl::Handle() const { return FRef->Widget.data(); }

void TControl::SetParent(TWinControl* parent)
{
    // Leaves the old parent's list before joining the new one, so a control is in at most one
    // parent's FControls.
    if (FParent == parent)
        return;
    if (FParent)
        FParent->RemoveControl(this);
    FParent = parent;
    if (parent)
        parent->InsertControl(this);
}

double TControl::Scale() const
{
    QWidget* w = Handle();
    // Without a widget the scale is 1.0, so the conversions below leave values unchanged.
    return w ? w->devicePixelRatioF() : 1.0;
}

// Qt reports logical pixels; ToDevice turns them into device pixels at the widget's density, and 0
// is returned without a widget.
int TControl::Left() const { return Handle() ? ToDevice(Handle()->x(), Scale()) : 0; }
int TControl::Top() const { return Handle() ? ToDevice(Handle()->y(), Scale()) : 0; }
int TControl::Width() const { return Handle() ? ToDevice(Handle()->width(), Scale()) : 0; }
int TControl::Height() const { return Handle() ? ToDevice(Handle()->height(), Scale()) : 0; }

void TControl::SetWidgetGeometry(const QRect& r)
{
    if (QWidget* w = Handle()) {
        // An unchanged rectangle is not set again, which avoids a needless resize and the realign
        // it would trigger; BoundsChanged runs on every call all the same.
        if (w->geometry() != r)
            w->setGeometry(r);
        BoundsChanged();
    }
}

void TControl::SetLeft(int v)
{
    if (QWidget* w = Handle()) {
        // Only the given coordinate is converted from device pixels; the others stay as the widget
        // has them. The parent's realign that follows can move an aligned control again.
        SetWidgetGeometry(QRect(ToLogical(v, Scale()), w->y(), w->width(), w->height()));
        NotifyParentRealign();
    }
}

void TControl::SetTop(int v)
{
    if (QWidget* w = Handle()) {
        SetWidgetGeometry(QRect(w->x(), ToLogical(v, Scale()), w->width(), w->height()));
        NotifyParentRealign();
    }
}

void TControl::SetWidth(int v)
{
    if (QWidget* w = Handle()) {
        SetWidgetGeometry(QRect(w->x(), w->y(), ToLogical(v, Scale()), w->height()));
        NotifyParentRealign();
    }
}

void TControl::SetHeight(int v)
{
    if (QWidget* w = Handle()) {
        SetWidgetGeometry(QRect(w->x(), w->y(), w->width(), ToLogical(v, Scale())));
        NotifyParentRealign();
    }
}

void TControl::SetDesignBounds(int left, int top, int width, int height)
{
    // The design values are passed straight to the widget as logical pixels, with no conversion,
    // and no realign follows.
    SetWidgetGeometry(QRect(left, top, width, height));
}

void TControl::SetAlign(TAlign a)
{
    if (FAlign == a)
        return;
    FAlign = a;
    NotifyParentRealign();
}

void TControl::NotifyParentRealign()
{
    // While this control is loading, changes do not lay out its parent.
    if (FParent && !Loading())
        FParent->AlignControls();
}

// Reads the widget's own hidden flag, so a control that was never hidden counts as visible even
// inside a hidden window.
bool TControl::Visible() const { return Handle() && !Handle()->isHidden(); }

void TControl::SetVisible(bool v)
{
    if (Handle())
        Handle()->setVisible(v);
}

bool TControl::Enabled() const { return Handle() && Handle()->isEnabled(); }

void TControl::SetEnabled(bool v)
{
    if (Handle())
        Handle()->setEnabled(v);
}

std::string TControl::AccessibleName() const
{
    return Handle() ? Handle()->accessibleName().toStdString() : std::string();
}

void TControl::SetAccessibleName(const std::string& name)
{
    if (Handle())
        Handle()->setAccessibleName(QString::fromStdString(name));
}

std::string TControl::AccessibleDescription() const
{
    return Handle() ? Handle()->accessibleDescription().toStdString() : std::string();
}

void TControl::SetAccessibleDescription(const std::string& description)
{
    if (Handle())
        Handle()->setAccessibleDescription(QString::fromStdString(description));
}

void TControl::SetProperty(const std::string& name, const std::string& value)
{
    // Names are compared exactly. Enabled and Visible accept only "true" or "false" through
    // BoolValue, and any other name falls through to TComponent, which raises.
    if (name == "Caption")
        SetCaption(value);
    else if (name == "Enabled")
        SetEnabled(BoolValue(name, value));
    else if (name == "Visible")
        SetVisible(BoolValue(name, value));
    else if (name == "AccessibleName")
        SetAccessibleName(value);
    else if (name == "AccessibleDescription")
        SetAccessibleDescription(value);
    else
        TComponent::SetProperty(name, value);
}

// ---- TWinControl: Align and Anchors --------------------------------------

TWinControl::TWinControl(TComponent* owner, QWidget* handle) : TControl(owner, handle)
{
    // Every resize of the widget lays out the children again; other event types are ignored.
    FResizeHook = std::make_unique<qtbridge::EventHook>(handle, [this](QObject*, QEvent* e) {
        if (e->type() == QEvent::Resize)
            AlignControls();
        return false;
    });
}

TWinControl::~TWinControl() = default;

void TWinControl::InsertControl(TControl* c)
{
    FControls.push_back(c);
    // The widget is reparented only when both widgets exist; from then on Qt frees the child
    // widget along with this one, which the child's QPointer notices.
    if (c->Handle() && Handle())
        c->Handle()->setParent(Handle());
}

void TWinControl::RemoveControl(TControl* c)
{
    // Removes every copy of the pointer; a control that is not in the list is ignored.
    FControls.erase(std::remove(FControls.begin(), FControls.end(), c), FControls.end());
}

// Here the client area is the whole control; subclasses may override this.
int TWinControl::ClientWidth() const { return Width(); }
int TWinControl::ClientHeight() const { return Height(); }

namespace {

// Takes the edge-aligned controls' places off the free area, in creation order.
void PlaceEdgeAligned(TControl& c, QRect& free)
{
    const QWidget* w = c.Handle();
    // Each edge-aligned control keeps its own height (top or bottom) or width (left or right),
    // fills the free area in the other direction, and shrinks it. QRect's bottom() is top plus
    // height minus 1, hence the +1: with free rows 0 to 99, a 20-high bottom control starts at 80
    // and free ends at 79.
    switch (c.Align()) {
    case alTop:
        c.SetWidgetGeometry(QRect(free.left(), free.top(), free.width(), w->height()));
        free.setTop(free.top() + w->height());
        break;
    case alBottom:
        c.SetWidgetGeometry(QRect(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height()));
        free.setBottom(free.bottom() - w->height());
        break;
    case alLeft:
        c.SetWidgetGeometry(QRect(free.left(), free.top(), w->width(), free.height()));
        free.setLeft(free.left() + w->width());
        break;
    case alRight:
        c.SetWidgetGeometry(QRect(free.right() + 1 - w->width(), free.top(), w->width(), free.height()));
        free.setRight(free.right() - w->width());
        break;
    default:
        break;
    }
}

// Keeps an unaligned control's distances to the edges its anchors name.
void PlaceAnchored(TControl& c, int parentW, int parentH)
{
    QRect g = c.Handle()->geometry();
    const TAnchors a = c.Anchors();
    // For example, with a parent width of 400 and a right distance of 10, left and right anchors
    // and a left edge of 50 give a width of 340; a right anchor alone with width 100 moves the
    // left edge to 290. A negative width is clamped to 0.
    if (a & akRight) {
        if (a & akLeft)
            g.setWidth(std::max(parentW - c.AnchorRightDistance - g.left(), 0));
        else
            g.moveLeft(parentW - c.AnchorRightDistance - g.width());
    }
    if (a & akBottom) {
        if (a & akTop)
            g.setHeight(std::max(parentH - c.AnchorBottomDistance - g.top(), 0));
        else
            g.moveTop(parentH - c.AnchorBottomDistance - g.height());
    }
    // Set even when only the left and top anchors apply, so BoundsChanged still fires.
    c.SetWidgetGeometry(g);
}

}  // namespace

void TWinControl::AlignControls()
{
    QWidget* self = Handle();
    if (!self)
        return;
    const int inset = AlignInset();
    // The inset is taken off every side and used directly as logical pixels.
    QRect free = self->rect().adjusted(inset, inset, -inset, -inset);
    // Two passes: every edge-aligned control shrinks the free area first, so an alClient control
    // fills what is left wherever it stands in the list. Several alClient controls all get the
    // same rectangle, and a free area shrunk past empty is clamped to size 0.
    for (TControl* c : FControls)
        if (c->Handle())
            PlaceEdgeAligned(*c, free);
    for (TControl* c : FControls) {
        if (!c->Handle())
            continue;
        if (c->Align() == alClient)
            c->SetWidgetGeometry(
                QRect(free.left(), free.top(), std::max(free.width(), 0), std::max(free.height(), 0)));
        else if (c->Align() == alNone)
            PlaceAnchored(*c, self->width(), self->height());
        // Windowed children are laid out in turn; one whose size changed is also laid out again by
        // its own resize hook.
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            wc->AlignControls();
    }
}

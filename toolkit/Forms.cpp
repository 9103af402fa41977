// SPDX-License-Identifier: GPL-3.0-or-later

#include "Forms.h"
#include "WindowManager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Forwards the widget's paint, resize and close events to the window, until Detach cuts the link.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* owner) : FOwner(owner) {}
    void Detach() { FOwner = nullptr; }

protected:
    bool event(QEvent* e) override
    {
        // Every paint calls HandleExposed, which acts only on the first one.
        if (FOwner && e->type() == QEvent::Paint)
            FOwner->HandleExposed();
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (FOwner)
            FOwner->HandleResize();
    }
    void closeEvent(QCloseEvent* e) override
    {
        QWidget::closeEvent(e);
        if (FOwner)
            FOwner->HandleClosed();
    }

private:
    TForm* FOwner;
};

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner, new FormWidget(this)) { PublishEvent("OnResize", OnResize); }

TForm::~TForm()
{
    // The widget is detached before the components go, so events raised during teardown do not
    // reach a window that is being destroyed.
    if (auto* w = static_cast<FormWidget*>(Handle()))
        w->Detach();
    DestroyComponents();
}

void TForm::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    Handle()->setWindowTitle(QString::fromStdString(c));
}

void TForm::SetClientSize(int w, int h) { Handle()->resize(w, h); }

void TForm::SetProperty(const std::string& name, const std::string& value)
{
    // Each client dimension keeps the widget's present other dimension.
    if (name == "ClientWidth")
        SetClientSize(IntValue(name, value), Handle()->height());
    else if (name == "ClientHeight")
        SetClientSize(Handle()->width(), IntValue(name, value));
    else if (name == "Position")
        FPosition = EnumValue<TPosition>(name, value,
                              {{"poDesigned", poDesigned},
                               {"poDesktopCenter", poDesktopCenter},
                               {"poScreenCenter", poScreenCenter}});
    else if (name == "WindowState")
        FWindowState = EnumValue<TWindowState>(name, value,
                                 {{"wsNormal", wsNormal}, {"wsMaximized", wsMaximized}, {"wsFullScreen", wsFullScreen}});
    else
        TWinControl::SetProperty(name, value);
}

void TForm::AlignControls()
{
    if (!Loading())
        TWinControl::AlignControls();
}

// The base binds nothing and knows no handler; a window's class overrides both.
void TForm::BindComponent(const std::string&, TComponent*) {}

TNotifyEvent TForm::MethodAddress(const std::string&) { return nullptr; }

void TForm::Show(bool maximised)
{
    QWidget* w = Handle();
    // Both centring options centre on the primary screen's available area. For example, an 800 x
    // 600 window in a 1920 x 1040 area at (0, 0) moves to (560, 220).
    if (FPosition != poDesigned) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            w->move(avail.x() + (avail.width() - w->width()) / 2, avail.y() + (avail.height() - w->height()) / 2);
        }
    }
    // This toolkit shows a full-screen window as a maximised one, with its
    // title bar and border. The size and place set so far are what
    // restoring the window returns to.
    if (maximised && FWindowState != wsNormal) {
        // Without a window manager nothing maximises the window; start it
        // at the desktop's size so it looks the same either way.
        if (QScreen* screen = QGuiApplication::primaryScreen(); screen && !WindowManagerRunning())
            w->setGeometry(screen->availableGeometry());
        w->showMaximized();
    } else {
        w->show();
    }
}

void TForm::Close()
{
    if (Handle())
        Handle()->close();
}

void TForm::HandleResize()
{
    AlignControls();
    // Resizes before the first exposure are aligned but do not fire OnResize.
    if (FExposed && !Loading())
        FireEvent(OnResize, this);
}

void TForm::HandleExposed()
{
    if (FExposed)
        return;
    FExposed = true;
    // Runs from the event loop after the first paint, so the first OnResize sees the size the
    // window was shown with.
    QTimer::singleShot(0, Handle(), [this] {
        AlignControls();
        FireEvent(OnResize, this);
    });
}

void TForm::HandleClosed()
{
    // An empty OnClosed is skipped.
    if (OnClosed)
        OnClosed();
}

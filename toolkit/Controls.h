// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The control base: a control wraps one widget of the underlying toolkit;
// a windowed control holds others and lays them out by Align and Anchors
// each time its size changes. Positions and sizes are in device pixels
// (96-dpi design units times the screen's density), as the layout expects.
//
// Events are TNotifyEvent members. A user's action fires them; so does a
// program's change of Checked (check box) or ItemIndex (radio group) to a
// new value and every change of an edit's Text. Building a control from the
// stored layout fires nothing.

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

class QObject;
class QRect;
class QWidget;
class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

class TControl : public TComponent {
public:
    TControl(TComponent* owner, QWidget* handle);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    // The widget, or null once the widget tree has freed it.
    QWidget* Handle() const;
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);

    // Geometry in device pixels, relative to the parent's top-left corner.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    // Bounds in 96-dpi design units, as the stored layout gives them.
    void SetDesignBounds(int left, int top, int width, int height);
    // Moves the widget (in the widget toolkit's logical pixels) and tells
    // the control; for the layout code.
    void SetWidgetGeometry(const QRect& r);
    double Scale() const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign a);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors a) { FAnchors = a; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int t) { FTabOrder = t; }
    virtual bool TakesFocus() const { return true; }

    bool Visible() const;
    virtual void SetVisible(bool v);
    bool Enabled() const;
    void SetEnabled(bool v);
    virtual std::string Caption() const { return FCaption; }
    virtual void SetCaption(const std::string& c) { FCaption = c; }
    // The name a screen reader announces.
    std::string AccessibleName() const;
    void SetAccessibleName(const std::string& name);
    // What a screen reader adds after the name, e.g. how to use the control.
    std::string AccessibleDescription() const;
    void SetAccessibleDescription(const std::string& description);

    void SetProperty(const std::string& name, const std::string& value) override;

    // Distances to the parent's right and bottom edges, kept for anchors.
    int AnchorRightDistance = 0;
    int AnchorBottomDistance = 0;
    // Called after the control's widget moved or was resized.
    virtual void BoundsChanged() {}

protected:
    void NotifyParentRealign();

private:
    struct THandleRef;
    std::unique_ptr<THandleRef> FRef;
    TWinControl* FParent = nullptr;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    int FTabOrder = -1;
    std::string FCaption;
};

class TWinControl : public TControl {
public:
    TWinControl(TComponent* owner, QWidget* handle);
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }
    const std::vector<TControl*>& Controls() const { return FControls; }
    virtual void InsertControl(TControl* c);
    virtual void RemoveControl(TControl* c);
    // Lays out the children (and theirs) for the present size.
    virtual void AlignControls();
    // Area the aligned children share, in design units: the whole control
    // less its bevel or frame.
    virtual int AlignInset() const { return 0; }
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;

private:
    std::vector<TControl*> FControls;
    std::unique_ptr<QObject> FResizeHook;
};

#pragma once
// The window and its controls. Each control wraps one widget of the
// underlying toolkit; positions and sizes are in device pixels (96-dpi design
// units times the screen's density), as the program's layout expects.
//
// Events are TNotifyEvent members. A user's action fires them; so does a
// program's change of Checked (check box) or ItemIndex (radio group) to a
// new value and every change of an edit's Text. Building a control from the
// stored layout fires nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"

class QWidget;
class QObject;
class TWinControl;
class TForm;

class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject*)>;

// Runs an event handler; an error that escapes it goes to the application's
// standard error report instead of unwinding through the widget toolkit.
void FireEvent(const TNotifyEvent& event, TObject* sender);

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TLabelPosition { lpLeft, lpAbove };
enum TAlignment { taLeftJustify, taRightJustify };

// Owns the components created on it and frees them with itself, last
// created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    const char* ClassName() const override { return "TComponent"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    TComponent* Owner() const { return FOwner; }
    TComponent* FindComponent(const std::string& name) const;
    const std::vector<TComponent*>& Components() const { return FComponentList; }

    // A property of the stored layout, given as text. Unknown names raise.
    virtual void SetProperty(const std::string& name, const std::string& value);
    // An event of the stored layout; unknown names raise.
    virtual void SetEvent(const std::string& name, TNotifyEvent handler);
    // After the whole layout is read: resolve references to other components.
    virtual void Loaded() {}
    bool Loading() const { return FLoading; }
    void SetLoading(bool loading) { FLoading = loading; }

protected:
    // Frees the owned components now (last created first).
    void DestroyComponents();

private:
    void Adopt(TComponent* child);
    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponentList;
    std::vector<std::unique_ptr<TComponent>> FOwned;
    bool FLoading = false;
};

class TControl : public TComponent {
public:
    TControl(TComponent* owner, QWidget* handle);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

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

    void SetProperty(const std::string& name, const std::string& value) override;

    // Distances to the parent's right and bottom edges, kept for anchors.
    int AnchorRightDistance = 0;
    int AnchorBottomDistance = 0;
    // Called after the control's widget moved or was resized.
    virtual void BoundsChanged() {}

protected:
    void NotifyParentRealign();

private:
    struct THandleRef;  // the widget, or null once the widget tree freed it
    std::unique_ptr<THandleRef> FRef;
    TWinControl* FParent = nullptr;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    int FTabOrder = -1;
    std::string FCaption;
};

// A control that holds others and lays them out by Align and Anchors each
// time its size changes.
class TWinControl : public TControl {
public:
    TWinControl(TComponent* owner, QWidget* handle);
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

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* owner);
    const char* ClassName() const override { return "TPanel"; }
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut b);
    int AlignInset() const override { return FBevelOuter == bvNone ? 0 : 1; }
    void SetProperty(const std::string& name, const std::string& value) override;
    bool TakesFocus() const override { return false; }

private:
    TBevelCut FBevelOuter = bvRaised;
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }
    void SetCaption(const std::string& c) override;
    bool TakesFocus() const override { return false; }
    // Size of the caption in the default font, in device pixels.
    void AdjustSize();
};

class TLabeledEdit : public TControl {
public:
    explicit TLabeledEdit(TComponent* owner);
    ~TLabeledEdit() override;
    const char* ClassName() const override { return "TLabeledEdit"; }
    std::string Text() const;
    void SetText(const std::string& t);
    TLabel& EditLabel() { return *FLabel; }
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int s);
    void SetParent(TWinControl* parent) override;
    void SetVisible(bool v) override;
    void SetProperty(const std::string& name, const std::string& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;
    void BoundsChanged() override;

    TNotifyEvent OnChange;

private:
    TLabel* FLabel;
    TLabelPosition FLabelPosition = lpAbove;
    int FLabelSpacing = 3;
};

// A vertical spinner bound to an edit; the value lives in the edit's text.
class TUpDown : public TControl {
public:
    explicit TUpDown(TComponent* owner);
    const char* ClassName() const override { return "TUpDown"; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetPosition(int p);
    TLabeledEdit* Associate() const { return FAssociate; }
    void SetAssociate(TLabeledEdit* edit);
    // A step as the arrows and the Up and Down keys ask for it.
    void StepUp() { Step(+1); }
    void StepDown() { Step(-1); }
    QWidget* UpButton() const;
    QWidget* DownButton() const;
    void SetProperty(const std::string& name, const std::string& value) override;
    void Loaded() override;
    bool TakesFocus() const override { return false; }

private:
    void Step(int delta);
    void ReadPositionFromEdit();
    void WritePositionToEdit();
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    TLabeledEdit* FAssociate = nullptr;
    std::string FAssociateName;
    std::unique_ptr<QObject> FKeyHook;
};

class TRadioGroup : public TWinControl {
public:
    explicit TRadioGroup(TComponent* owner);
    const char* ClassName() const override { return "TRadioGroup"; }
    int ItemIndex() const { return FItemIndex; }
    // A set to another value fires OnClick, as a user's click does.
    void SetItemIndex(int i);
    int ItemCount() const;
    std::string Item(int i) const;
    void AddItem(const std::string& caption);
    QWidget* ItemButton(int i) const;
    void SetCaption(const std::string& c) override;
    void SetProperty(const std::string& name, const std::string& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;
    void AlignControls() override;

    TNotifyEvent OnClick;

private:
    void ShowIndex();
    void UserSelected(int i);
    int FItemIndex = -1;
    std::vector<QWidget*> FButtons;
    QObject* FGroup;
};

class TColorListBox : public TControl {
public:
    explicit TColorListBox(TComponent* owner);
    const char* ClassName() const override { return "TColorListBox"; }
    int ItemIndex() const;
    void SetItemIndex(int i);
    int Count() const { return static_cast<int>(FColors.size()); }
    TColor Colors(int i) const { return FColors.at(static_cast<size_t>(i)).Value; }
    std::string ColorNames(int i) const { return FColors.at(static_cast<size_t>(i)).Name; }
    TColor Selected() const { return Colors(ItemIndex()); }
    void SetColors(const std::vector<TNamedColor>& colors);
    void SetProperty(const std::string& name, const std::string& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;

    TNotifyEvent OnClick;

private:
    std::vector<TNamedColor> FColors;
    bool FSettingIndex = false;
};

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TComponent* owner);
    const char* ClassName() const override { return "TCheckBox"; }
    bool Checked() const;
    // A set that changes the state fires OnClick.
    void SetChecked(bool c);
    TAlignment Alignment() const { return FAlignment; }
    void SetCaption(const std::string& c) override;
    void SetProperty(const std::string& name, const std::string& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;

    TNotifyEvent OnClick;

private:
    TAlignment FAlignment = taRightJustify;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }
    void SetCaption(const std::string& c) override;
    // As a user's click: fires OnClick when the button is enabled.
    void Click();
    void SetEvent(const std::string& name, TNotifyEvent handler) override;

    TNotifyEvent OnClick;
};

class TScrollBox;

class TControlScrollBar {
public:
    TControlScrollBar(TScrollBox& box, bool horizontal) : FBox(box), FHorizontal(horizontal) {}
    // Positions are kept within 0 ... range - page.
    int Position() const;
    void SetPosition(int p);
    int Range() const;
    int Page() const { return FPage; }
    void SetPage(int p) { FPage = p; }
    int Maximum() const;  // range - visible extent

private:
    TScrollBox& FBox;
    bool FHorizontal;
    int FPage = 80;
};

class TImage;

class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    const char* ClassName() const override { return "TScrollBox"; }
    TControlScrollBar& HorzScrollBar() { return FHorz; }
    TControlScrollBar& VertScrollBar() { return FVert; }
    // The area inside the frame, whether or not scroll bars show, so that
    // every drawing of the same curve lands on the same pixels.
    int ClientWidth() const override;
    int ClientHeight() const override;
    int FrameWidth() const;
    void InsertControl(TControl* c) override;
    void AlignControls() override;
    void SetProperty(const std::string& name, const std::string& value) override;

private:
    friend class TControlScrollBar;
    TControlScrollBar FHorz{*this, true};
    TControlScrollBar FVert{*this, false};
    TControl* FContent = nullptr;
};

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }
    TPicture& Picture() { return *FPicture; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool s);
    void SetVisible(bool v) override;
    bool TakesFocus() const override { return false; }
    void SetProperty(const std::string& name, const std::string& value) override;
    // Repaints what the picture changed since the last repaint.
    void FlushPicture();

private:
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    std::unique_ptr<QObject> FRefreshTimer;
};

enum TPosition { poDesigned, poDesktopCenter, poScreenCenter };
enum TWindowState { wsNormal, wsMaximized, wsFullScreen };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }
    void SetCaption(const std::string& c) override;
    void SetClientSize(int w, int h);
    TPosition Position() const { return FPosition; }
    TWindowState WindowState() const { return FWindowState; }
    void SetProperty(const std::string& name, const std::string& value) override;
    void SetEvent(const std::string& name, TNotifyEvent handler) override;
    void AlignControls() override;
    bool TakesFocus() const override { return false; }

    // Builds the form from the stored layout registered for its class.
    void LoadFromResource(const std::string& className);
    // The window's class binds its component fields and handlers by name.
    virtual void BindComponent(const std::string& name, TComponent* component);
    virtual TNotifyEvent MethodAddress(const std::string& name);

    // Shows the window as its WindowState says (or normal when asked),
    // placed as its Position says.
    void Show(bool maximised);
    void Close();

    TNotifyEvent OnResize;

    // The window's own resize notifications, gated until it is on screen.
    void HandleResize();
    void HandleExposed();
    void HandleClosed();

private:
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    bool FExposed = false;
};

#include "Controls.h"
#include "Forms.h"
#include "QtBridge.h"
#include "Runtime.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using qtbridge::EventHook;

void FireEvent(const TNotifyEvent& event, TObject* sender)
{
    if (!event)
        return;
    try {
        event(sender);
    } catch (const std::exception& e) {
        if (Application)
            Application->HandleException(e);
    } catch (...) {
        if (Application)
            Application->HandleException(Exception("Unknown error"));
    }
}

namespace {

bool ParseBool(const std::string& v) { return v == "true" || v == "True" || v == "1"; }

int ParseInt(const std::string& v) { return StrToInt(v); }

[[noreturn]] void UnknownProperty(const TComponent& c, const std::string& name)
{
    throw EInvalidOperation(std::string(c.ClassName()) + " " + c.Name() + " has no property " + name);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- TComponent ---------------------------------------------------------

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    if (owner)
        owner->Adopt(this);
}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::Adopt(TComponent* child)
{
    FComponentList.push_back(child);
    FOwned.emplace_back(child);
}

void TComponent::DestroyComponents()
{
    while (!FOwned.empty()) {
        std::unique_ptr<TComponent> last = std::move(FOwned.back());
        FOwned.pop_back();
        FComponentList.pop_back();
        last.reset();
    }
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (TComponent* c : FComponentList)
        if (c->Name() == name)
            return c;
    return nullptr;
}

void TComponent::SetProperty(const std::string& name, const std::string&) { UnknownProperty(*this, name); }

void TComponent::SetEvent(const std::string& name, TNotifyEvent)
{
    throw EInvalidOperation(std::string(ClassName()) + " " + Name() + " has no event " + name);
}

// ---- TControl -----------------------------------------------------------

struct TControl::THandleRef {
    QPointer<QWidget> Widget;
};

TControl::TControl(TComponent* owner, QWidget* handle)
    : TComponent(owner), FRef(std::make_unique<THandleRef>())
{
    FRef->Widget = handle;
}

TControl::~TControl()
{
    DestroyComponents();
    if (FParent)
        FParent->RemoveControl(this);
    delete FRef->Widget.data();
}

QWidget* TControl::Handle() const { return FRef->Widget.data(); }

void TControl::SetParent(TWinControl* parent)
{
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
    return w ? w->devicePixelRatioF() : 1.0;
}

static int ToDevice(int logical, double scale) { return static_cast<int>(std::lround(logical * scale)); }
static int ToLogical(int device, double scale) { return static_cast<int>(std::lround(device / scale)); }

int TControl::Left() const { return Handle() ? ToDevice(Handle()->x(), Scale()) : 0; }
int TControl::Top() const { return Handle() ? ToDevice(Handle()->y(), Scale()) : 0; }
int TControl::Width() const { return Handle() ? ToDevice(Handle()->width(), Scale()) : 0; }
int TControl::Height() const { return Handle() ? ToDevice(Handle()->height(), Scale()) : 0; }

static void Place(TControl& c, const QRect& r)
{
    if (QWidget* w = c.Handle()) {
        if (w->geometry() != r)
            w->setGeometry(r);
        c.BoundsChanged();
    }
}

void TControl::SetLeft(int v)
{
    if (Handle()) {
        Place(*this, QRect(ToLogical(v, Scale()), Handle()->y(), Handle()->width(), Handle()->height()));
        NotifyParentRealign();
    }
}
void TControl::SetTop(int v)
{
    if (Handle()) {
        Place(*this, QRect(Handle()->x(), ToLogical(v, Scale()), Handle()->width(), Handle()->height()));
        NotifyParentRealign();
    }
}
void TControl::SetWidth(int v)
{
    if (Handle()) {
        Place(*this, QRect(Handle()->x(), Handle()->y(), ToLogical(v, Scale()), Handle()->height()));
        NotifyParentRealign();
    }
}
void TControl::SetHeight(int v)
{
    if (Handle()) {
        Place(*this, QRect(Handle()->x(), Handle()->y(), Handle()->width(), ToLogical(v, Scale())));
        NotifyParentRealign();
    }
}

void TControl::SetDesignBounds(int left, int top, int width, int height)
{
    Place(*this, QRect(left, top, width, height));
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
    if (FParent && !Loading())
        FParent->AlignControls();
}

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
        Handle()->setAccessibleName(Q(name));
}

void TControl::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Caption")
        SetCaption(value);
    else if (name == "Enabled")
        SetEnabled(ParseBool(value));
    else if (name == "Visible")
        SetVisible(ParseBool(value));
    else if (name == "AccessibleName")
        SetAccessibleName(value);
    else
        TComponent::SetProperty(name, value);
}

// ---- TWinControl: Align and Anchors --------------------------------------

TWinControl::TWinControl(TComponent* owner, QWidget* handle) : TControl(owner, handle)
{
    FResizeHook = std::make_unique<EventHook>(handle, [this](QObject*, QEvent* e) {
        if (e->type() == QEvent::Resize)
            AlignControls();
        return false;
    });
}

void TWinControl::InsertControl(TControl* c)
{
    FControls.push_back(c);
    if (c->Handle() && Handle())
        c->Handle()->setParent(Handle());
}

void TWinControl::RemoveControl(TControl* c)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), c), FControls.end());
}

int TWinControl::ClientWidth() const { return Width(); }
int TWinControl::ClientHeight() const { return Height(); }

void TWinControl::AlignControls()
{
    QWidget* self = Handle();
    if (!self)
        return;
    const int inset = AlignInset();
    QRect free = self->rect().adjusted(inset, inset, -inset, -inset);
    const int parentW = self->width(), parentH = self->height();

    for (TControl* c : FControls) {
        QWidget* w = c->Handle();
        if (!w)
            continue;
        switch (c->Align()) {
        case alTop:
            Place(*c, QRect(free.left(), free.top(), free.width(), w->height()));
            free.setTop(free.top() + w->height());
            break;
        case alBottom:
            Place(*c, QRect(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height()));
            free.setBottom(free.bottom() - w->height());
            break;
        case alLeft:
            Place(*c, QRect(free.left(), free.top(), w->width(), free.height()));
            free.setLeft(free.left() + w->width());
            break;
        case alRight:
            Place(*c, QRect(free.right() + 1 - w->width(), free.top(), w->width(), free.height()));
            free.setRight(free.right() - w->width());
            break;
        default:
            break;
        }
    }
    for (TControl* c : FControls) {
        QWidget* w = c->Handle();
        if (!w)
            continue;
        if (c->Align() == alClient) {
            Place(*c, QRect(free.left(), free.top(), std::max(free.width(), 0), std::max(free.height(), 0)));
        } else if (c->Align() == alNone) {
            QRect g = w->geometry();
            TAnchors a = c->Anchors();
            if (a & akRight) {
                if (a & akLeft)
                    g.setWidth(std::max(parentW - c->AnchorRightDistance - g.left(), 0));
                else
                    g.moveLeft(parentW - c->AnchorRightDistance - g.width());
            }
            if (a & akBottom) {
                if (a & akTop)
                    g.setHeight(std::max(parentH - c->AnchorBottomDistance - g.top(), 0));
                else
                    g.moveTop(parentH - c->AnchorBottomDistance - g.height());
            }
            Place(*c, g);
        }
        if (auto* wc = dynamic_cast<TWinControl*>(c))
            wc->AlignControls();
    }
}

// ---- TPanel -------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new QFrame) { SetBevelOuter(bvRaised); }

void TPanel::SetBevelOuter(TBevelCut b)
{
    FBevelOuter = b;
    auto* f = static_cast<QFrame*>(Handle());
    if (b == bvNone)
        f->setFrameStyle(QFrame::NoFrame);
    else
        f->setFrameStyle(QFrame::Panel | (b == bvLowered ? QFrame::Sunken : QFrame::Raised));
    f->setLineWidth(1);
}

void TPanel::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "BevelOuter")
        SetBevelOuter(value == "bvLowered" ? bvLowered : value == "bvNone" ? bvNone : bvRaised);
    else
        TWinControl::SetProperty(name, value);
}

// ---- TLabel -------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel) {}

void TLabel::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    static_cast<QLabel*>(Handle())->setText(Q(c));
    SetAccessibleName(c);
}

void TLabel::AdjustSize()
{
    QWidget* w = Handle();
    QSize s = w->sizeHint();
    Place(*this, QRect(w->x(), w->y(), s.width(), s.height()));
}

// ---- TLabeledEdit -------------------------------------------------------

TLabeledEdit::TLabeledEdit(TComponent* owner) : TControl(owner, new QLineEdit), FLabel(new TLabel(this))
{
    FLabel->SetName("SubLabel");
    auto* edit = static_cast<QLineEdit*>(Handle());
    static_cast<QLabel*>(FLabel->Handle())->setBuddy(edit);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
        if (!Loading())
            FireEvent(OnChange, this);
    });
}

TLabeledEdit::~TLabeledEdit() = default;

std::string TLabeledEdit::Text() const { return static_cast<QLineEdit*>(Handle())->text().toStdString(); }

void TLabeledEdit::SetText(const std::string& t) { static_cast<QLineEdit*>(Handle())->setText(Q(t)); }

void TLabeledEdit::SetLabelSpacing(int s)
{
    FLabelSpacing = s;
    BoundsChanged();
}

void TLabeledEdit::SetParent(TWinControl* parent)
{
    TControl::SetParent(parent);
    FLabel->SetParent(parent);
}

void TLabeledEdit::SetVisible(bool v)
{
    TControl::SetVisible(v);
    FLabel->SetVisible(v);
}

void TLabeledEdit::BoundsChanged()
{
    QWidget* edit = Handle();
    QWidget* label = FLabel->Handle();
    if (!edit || !label)
        return;
    QSize s = label->sizeHint();
    QRect g;
    if (FLabelPosition == lpLeft)
        g = QRect(edit->x() - FLabelSpacing - s.width(), edit->y() + (edit->height() - s.height()) / 2,
                  s.width(), s.height());
    else
        g = QRect(edit->x(), edit->y() - FLabelSpacing - s.height(), s.width(), s.height());
    if (label->geometry() != g)
        label->setGeometry(g);
}

void TLabeledEdit::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Text")
        SetText(value);
    else if (name == "EditLabel.Caption") {
        FLabel->SetCaption(value);
        SetAccessibleName(value);
        BoundsChanged();
    } else if (name == "LabelPosition") {
        FLabelPosition = value == "lpLeft" ? lpLeft : lpAbove;
        BoundsChanged();
    } else if (name == "LabelSpacing")
        SetLabelSpacing(ParseInt(value));
    else
        TControl::SetProperty(name, value);
}

void TLabeledEdit::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name == "OnChange")
        OnChange = std::move(handler);
    else
        TControl::SetEvent(name, std::move(handler));
}

// ---- TUpDown ------------------------------------------------------------

TUpDown::TUpDown(TComponent* owner) : TControl(owner, new QWidget)
{
    auto* box = Handle();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeArrow = [&](Qt::ArrowType arrow, int delta) {
        auto* b = new QToolButton(box);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        QObject::connect(b, &QToolButton::clicked, box, [this, delta] {
            try {
                Step(delta);
            } catch (const std::exception& e) {
                Application->HandleException(e);
            }
        });
        layout->addWidget(b);
        return b;
    };
    makeArrow(Qt::UpArrow, +1)->setObjectName("up");
    makeArrow(Qt::DownArrow, -1)->setObjectName("down");
}

QWidget* TUpDown::UpButton() const { return Handle()->findChild<QToolButton*>("up"); }
QWidget* TUpDown::DownButton() const { return Handle()->findChild<QToolButton*>("down"); }

void TUpDown::SetPosition(int p)
{
    p = std::clamp(p, FMin, FMax);
    if (p == FPosition)
        return;
    FPosition = p;
    WritePositionToEdit();
}

void TUpDown::SetAssociate(TLabeledEdit* edit)
{
    FAssociate = edit;
    FKeyHook.reset();
    if (!edit)
        return;
    FKeyHook = std::make_unique<EventHook>(edit->Handle(), [this](QObject*, QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)
            return false;
        try {
            Step(k->key() == Qt::Key_Up ? +1 : -1);
        } catch (const std::exception& ex) {
            Application->HandleException(ex);
        }
        return true;
    });
}

void TUpDown::ReadPositionFromEdit()
{
    if (!FAssociate)
        return;
    long long v = 0;
    if (!ReadUpDownText(FAssociate->Text(), v))
        return;  // not a whole number: the previous position stays
    int clamped = static_cast<int>(std::clamp<long long>(v, FMin, FMax));
    if (clamped != FPosition) {
        FPosition = clamped;
        WritePositionToEdit();
    }
}

void TUpDown::WritePositionToEdit()
{
    if (FAssociate && !Loading())
        FAssociate->SetText(IntToStr(FPosition));
}

void TUpDown::Step(int delta)
{
    ReadPositionFromEdit();
    int next = std::clamp(FPosition + delta, FMin, FMax);
    if (next != FPosition) {
        FPosition = next;
        WritePositionToEdit();
    }
}

void TUpDown::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Min")
        FMin = ParseInt(value);
    else if (name == "Max")
        FMax = ParseInt(value);
    else if (name == "Position")
        FPosition = ParseInt(value);
    else if (name == "Associate")
        FAssociateName = value;
    else
        TControl::SetProperty(name, value);
}

void TUpDown::Loaded()
{
    if (FAssociateName.empty() || !Owner())
        return;
    SetAssociate(dynamic_cast<TLabeledEdit*>(Owner()->FindComponent(FAssociateName)));
    if (FAssociate)
        SetAccessibleName(FAssociate->EditLabel().Caption());
}

// ---- TRadioGroup --------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner, new QGroupBox)
{
    auto* group = new QButtonGroup(Handle());
    group->setExclusive(true);
    FGroup = group;
    QObject::connect(group, &QButtonGroup::idToggled, Handle(), [this](int id, bool checked) {
        if (checked)
            UserSelected(id);
    });
}

int TRadioGroup::ItemCount() const { return static_cast<int>(FButtons.size()); }

std::string TRadioGroup::Item(int i) const
{
    return static_cast<QRadioButton*>(FButtons.at(static_cast<size_t>(i)))->text().toStdString();
}

QWidget* TRadioGroup::ItemButton(int i) const { return FButtons.at(static_cast<size_t>(i)); }

void TRadioGroup::AddItem(const std::string& caption)
{
    auto* b = new QRadioButton(Q(caption), Handle());
    static_cast<QButtonGroup*>(FGroup)->addButton(b, static_cast<int>(FButtons.size()));
    FButtons.push_back(b);
    AlignControls();
}

void TRadioGroup::UserSelected(int i)
{
    if (i == FItemIndex)
        return;
    FItemIndex = i;
    if (!Loading())
        FireEvent(OnClick, this);
}

void TRadioGroup::ShowIndex()
{
    auto* group = static_cast<QButtonGroup*>(FGroup);
    QSignalBlocker block(group);
    if (FItemIndex >= 0 && FItemIndex < ItemCount()) {
        static_cast<QRadioButton*>(FButtons[static_cast<size_t>(FItemIndex)])->setChecked(true);
    } else {
        group->setExclusive(false);
        for (QWidget* b : FButtons)
            static_cast<QRadioButton*>(b)->setChecked(false);
        group->setExclusive(true);
    }
}

void TRadioGroup::SetItemIndex(int i)
{
    if (i == FItemIndex)
        return;
    FItemIndex = i;
    ShowIndex();
    if (!Loading())
        FireEvent(OnClick, this);
}

void TRadioGroup::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    static_cast<QGroupBox*>(Handle())->setTitle(Q(c));
    SetAccessibleName(c);
}

void TRadioGroup::AlignControls()
{
    TWinControl::AlignControls();
    if (FButtons.empty())
        return;
    QRect area = Handle()->contentsRect();
    const int n = static_cast<int>(FButtons.size());
    for (int i = 0; i < n; ++i) {
        int top = area.top() + area.height() * i / n;
        int bottom = area.top() + area.height() * (i + 1) / n;
        FButtons[static_cast<size_t>(i)]->setGeometry(area.left() + 6, top, area.width() - 12, bottom - top);
    }
}

void TRadioGroup::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Items.Add")
        AddItem(value);
    else if (name == "ItemIndex") {
        FItemIndex = ParseInt(value);
        ShowIndex();
    } else
        TWinControl::SetProperty(name, value);
}

void TRadioGroup::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name == "OnClick")
        OnClick = std::move(handler);
    else
        TWinControl::SetEvent(name, std::move(handler));
}

// ---- TColorListBox ------------------------------------------------------

namespace {

constexpr int kColorRole = Qt::UserRole + 1;

// Paints each row as a swatch of its colour and its name; system colours
// are resolved to the desktop's colour each time they are painted.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const int swatch = opt.rect.height() - 4;
        opt.rect.adjust(swatch + 6, 0, 0, 0);
        QStyledItemDelegate::paint(p, opt, index);
        TColor c = ColorToRGB(static_cast<TColor>(index.data(kColorRole).toUInt()));
        QRect box(option.rect.left() + 2, option.rect.top() + 2, swatch, swatch);
        p->fillRect(box, QColor(Red(c), Green(c), Blue(c)));
        p->setPen(option.palette.color(QPalette::Text));
        p->drawRect(box.adjusted(0, 0, -1, -1));
    }
};

}  // namespace

TColorListBox::TColorListBox(TComponent* owner) : TControl(owner, new QListWidget)
{
    auto* list = static_cast<QListWidget*>(Handle());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegate(new SwatchDelegate(list));
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int) {
        if (!FSettingIndex && !Loading())
            FireEvent(OnClick, this);
    });
    // The user can move the selection but not clear it.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, list] {
        if (list->selectedItems().isEmpty() && list->currentRow() >= 0) {
            QSignalBlocker block(list);
            list->item(list->currentRow())->setSelected(true);
        }
    });
}

int TColorListBox::ItemIndex() const { return static_cast<QListWidget*>(Handle())->currentRow(); }

void TColorListBox::SetItemIndex(int i)
{
    FSettingIndex = true;
    auto* list = static_cast<QListWidget*>(Handle());
    list->setCurrentRow(i);
    if (i >= 0 && list->item(i))
        list->item(i)->setSelected(true);
    FSettingIndex = false;
}

void TColorListBox::SetColors(const std::vector<TNamedColor>& colors)
{
    FColors = colors;
    auto* list = static_cast<QListWidget*>(Handle());
    FSettingIndex = true;
    list->clear();
    for (const TNamedColor& c : colors) {
        auto* item = new QListWidgetItem(QString::fromUtf8(c.Name), list);
        item->setData(kColorRole, static_cast<uint>(c.Value));
    }
    FSettingIndex = false;
}

void TColorListBox::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "ItemIndex")
        SetItemIndex(ParseInt(value));
    else
        TControl::SetProperty(name, value);
}

void TColorListBox::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name == "OnClick")
        OnClick = std::move(handler);
    else
        TControl::SetEvent(name, std::move(handler));
}

// ---- TCheckBox ----------------------------------------------------------

TCheckBox::TCheckBox(TComponent* owner) : TControl(owner, new QCheckBox)
{
    auto* box = static_cast<QCheckBox*>(Handle());
    QObject::connect(box, &QCheckBox::clicked, box, [this] {
        if (!Loading())
            FireEvent(OnClick, this);
    });
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(Handle())->isChecked(); }

void TCheckBox::SetChecked(bool c)
{
    if (c == Checked())
        return;
    static_cast<QCheckBox*>(Handle())->setChecked(c);
    if (!Loading())
        FireEvent(OnClick, this);
}

void TCheckBox::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    static_cast<QCheckBox*>(Handle())->setText(Q(c));
    SetAccessibleName(c);
}

void TCheckBox::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Checked")
        SetChecked(ParseBool(value));
    else if (name == "Alignment") {
        FAlignment = value == "taLeftJustify" ? taLeftJustify : taRightJustify;
        // Caption to the left of the box.
        Handle()->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    } else
        TControl::SetProperty(name, value);
}

void TCheckBox::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name == "OnClick")
        OnClick = std::move(handler);
    else
        TControl::SetEvent(name, std::move(handler));
}

// ---- TButton ------------------------------------------------------------

TButton::TButton(TComponent* owner) : TControl(owner, new QPushButton)
{
    auto* b = static_cast<QPushButton*>(Handle());
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] { FireEvent(OnClick, this); });
}

void TButton::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    static_cast<QPushButton*>(Handle())->setText(Q(c));
    SetAccessibleName(c);
}

void TButton::Click()
{
    if (Enabled())
        FireEvent(OnClick, this);
}

void TButton::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name == "OnClick")
        OnClick = std::move(handler);
    else
        TControl::SetEvent(name, std::move(handler));
}

// ---- TScrollBox ---------------------------------------------------------

namespace {
QScrollArea* AreaOf(const TScrollBox& box) { return static_cast<QScrollArea*>(box.Handle()); }
}  // namespace

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner, new QScrollArea)
{
    QScrollArea* area = AreaOf(*this);
    area->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    area->setLineWidth(2);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* hook = new EventHook(area->viewport(), [this](QObject*, QEvent* e) {
        if (e->type() == QEvent::Resize)
            AlignControls();
        return false;
    });
    hook->setParent(area);
}

int TScrollBox::FrameWidth() const { return AreaOf(*this)->frameWidth(); }

int TScrollBox::ClientWidth() const
{
    return ToDevice(std::max(Handle()->width() - 2 * FrameWidth(), 0), Scale());
}

int TScrollBox::ClientHeight() const
{
    return ToDevice(std::max(Handle()->height() - 2 * FrameWidth(), 0), Scale());
}

void TScrollBox::InsertControl(TControl* c)
{
    TWinControl::InsertControl(c);
    FContent = c;
    AreaOf(*this)->setWidget(c->Handle());
}

void TScrollBox::AlignControls()
{
    if (!FContent || !FContent->Handle())
        return;
    QWidget* content = FContent->Handle();
    QSize viewport = AreaOf(*this)->viewport()->size();
    if (FContent->Align() == alClient) {
        QSize picture(0, 0);
        if (auto* image = dynamic_cast<TImage*>(FContent)) {
            const double s = Scale();
            picture = QSize(static_cast<int>(std::ceil(image->Picture().Width() / s)),
                            static_cast<int>(std::ceil(image->Picture().Height() / s)));
        }
        QSize size = viewport.expandedTo(picture);
        if (content->size() != size)
            content->resize(size);
    }
    QScrollArea* area = AreaOf(*this);
    area->horizontalScrollBar()->setRange(0, std::max(content->width() - viewport.width(), 0));
    area->verticalScrollBar()->setRange(0, std::max(content->height() - viewport.height(), 0));
}

void TScrollBox::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "HorzScrollBar.Page")
        FHorz.SetPage(ParseInt(value));
    else if (name == "VertScrollBar.Page")
        FVert.SetPage(ParseInt(value));
    else
        TWinControl::SetProperty(name, value);
}

static QScrollBar* BarOf(TScrollBox& box, bool horizontal)
{
    QScrollArea* area = AreaOf(box);
    return horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
}

int TControlScrollBar::Position() const { return ToDevice(BarOf(FBox, FHorizontal)->value(), FBox.Scale()); }

int TControlScrollBar::Range() const
{
    QWidget* content = FBox.FContent ? FBox.FContent->Handle() : nullptr;
    if (!content)
        return 0;
    return ToDevice(FHorizontal ? content->width() : content->height(), FBox.Scale());
}

int TControlScrollBar::Maximum() const { return ToDevice(BarOf(FBox, FHorizontal)->maximum(), FBox.Scale()); }

void TControlScrollBar::SetPosition(int p)
{
    FBox.AlignControls();  // ranges follow the content's present size
    QScrollBar* bar = BarOf(FBox, FHorizontal);
    bar->setValue(std::clamp(ToLogical(p, FBox.Scale()), 0, bar->maximum()));
}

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
        TBitmap& bitmap = FOwner->Picture().Bitmap();
        if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
            return;
        QImage image(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                     bitmap.Width() * 4, QImage::Format_RGB32);
        QPainter p(this);
        if (FOwner->Stretch()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(rect(), image);
        } else {
            // One picture pixel per device pixel.
            image.setDevicePixelRatio(devicePixelRatioF());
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
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(16);  // repaint a growing picture at about the display's rate
    QObject::connect(timer, &QTimer::timeout, timer, [this] { FlushPicture(); });
    FRefreshTimer.reset(timer);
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
    FPicture->OnChange = nullptr;
    FPicture->OnDirty = nullptr;
}

void TImage::FlushPicture()
{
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
    if (v)
        FlushPicture();
}

void TImage::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Stretch")
        SetStretch(ParseBool(value));
    else
        TControl::SetProperty(name, value);
}

// ---- TForm --------------------------------------------------------------

namespace {

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* owner) : FOwner(owner) {}
    void Detach() { FOwner = nullptr; }

protected:
    bool event(QEvent* e) override
    {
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

TForm::TForm(TComponent* owner) : TWinControl(owner, new FormWidget(this)) {}

TForm::~TForm()
{
    if (auto* w = static_cast<FormWidget*>(Handle()))
        w->Detach();
    DestroyComponents();
}

void TForm::SetCaption(const std::string& c)
{
    TControl::SetCaption(c);
    Handle()->setWindowTitle(Q(c));
}

void TForm::SetClientSize(int w, int h) { Handle()->resize(w, h); }

void TForm::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "ClientWidth")
        SetClientSize(ParseInt(value), Handle()->height());
    else if (name == "ClientHeight")
        SetClientSize(Handle()->width(), ParseInt(value));
    else if (name == "Position")
        FPosition = value == "poDesktopCenter" ? poDesktopCenter
                    : value == "poScreenCenter" ? poScreenCenter
                                                : poDesigned;
    else if (name == "WindowState")
        FWindowState = value == "wsMaximized" ? wsMaximized : value == "wsFullScreen" ? wsFullScreen : wsNormal;
    else
        TWinControl::SetProperty(name, value);
}

void TForm::SetEvent(const std::string& name, TNotifyEvent handler)
{
    if (name == "OnResize")
        OnResize = std::move(handler);
    else
        TWinControl::SetEvent(name, std::move(handler));
}

void TForm::AlignControls()
{
    if (!Loading())
        TWinControl::AlignControls();
}

void TForm::BindComponent(const std::string&, TComponent*) {}
TNotifyEvent TForm::MethodAddress(const std::string&) { return nullptr; }

void TForm::Show(bool maximised)
{
    QWidget* w = Handle();
    if (FPosition != poDesigned) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect avail = screen->availableGeometry();
            w->move(avail.center() - QPoint(w->width() / 2, w->height() / 2));
        }
    }
    // This toolkit shows a full-screen window as a maximised one, with its
    // title bar and border.
    if (maximised && FWindowState != wsNormal) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // Without a window manager nothing maximises the window; start it
            // at the desktop's size so it looks the same either way.
            QRect avail = screen->availableGeometry();
            w->setGeometry(avail);
        }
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
    if (FExposed && !Loading())
        FireEvent(OnResize, this);
}

void TForm::HandleExposed()
{
    if (FExposed)
        return;
    FExposed = true;
    // The first resize is reported once the shown window has its size.
    QTimer::singleShot(0, Handle(), [this] {
        AlignControls();
        FireEvent(OnResize, this);
    });
}

void TForm::HandleClosed()
{
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

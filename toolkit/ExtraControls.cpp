// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExtraControls.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// Converts a standard string to a Qt string, reading it as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- TPanel -------------------------------------------------------------

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new QFrame) { SetBevelOuter(bvRaised); }

QFrame* TPanel::Frame() const { return static_cast<QFrame*>(Handle()); }

void TPanel::SetBevelOuter(TBevelCut b)
{
    // bvNone drops the frame; bvLowered gives a sunken panel and bvRaised a raised one, always one
    // pixel wide, which matches the inset of 1 that AlignInset reports for any bevel.
    FBevelOuter = b;
    if (b == bvNone)
        Frame()->setFrameStyle(QFrame::NoFrame);
    else
        Frame()->setFrameStyle(QFrame::Panel | (b == bvLowered ? QFrame::Sunken : QFrame::Raised));
    Frame()->setLineWidth(1);
}

void TPanel::SetProperty(const std::string& name, const std::string& value)
{
    // The bevel name is read through EnumValue; any other property name passes to the windowed
    // control.
    if (name == "BevelOuter")
        SetBevelOuter(EnumValue<TBevelCut>(name, value, {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}}));
    else
        TWinControl::SetProperty(name, value);
}

// ---- TLabeledEdit -------------------------------------------------------

TLabeledEdit::TLabeledEdit(TComponent* owner) : TControl(owner, new QLineEdit), FLabel(new TLabel(this))
{
    PublishEvent("OnChange", OnChange);
    // The caption label is a separate control owned by this one; the buddy link lets the label's
    // mnemonic move focus to the edit.
    FLabel->SetName("SubLabel");
    static_cast<QLabel*>(FLabel->Handle())->setBuddy(Edit());
    QObject::connect(Edit(), &QLineEdit::textChanged, Edit(), [this] {
        // textChanged also fires for SetText, so only the loading state keeps the layout's own
        // Text setting from firing OnChange.
        if (!Loading())
            FireEvent(OnChange, this);
    });
}

TLabeledEdit::~TLabeledEdit() = default;

QLineEdit* TLabeledEdit::Edit() const { return static_cast<QLineEdit*>(Handle()); }

std::string TLabeledEdit::Text() const { return Edit()->text().toStdString(); }

void TLabeledEdit::SetText(const std::string& t) { Edit()->setText(Q(t)); }

void TLabeledEdit::SetLabelSpacing(int s)
{
    FLabelSpacing = s;
    // Moves the label at once to the new distance.
    BoundsChanged();
}

void TLabeledEdit::SetParent(TWinControl* parent)
{
    // The label is a sibling control, not a child of the edit, so it must get the same parent and
    // visibility, or it would stay behind in the old parent or stay shown.
    TControl::SetParent(parent);
    FLabel->SetParent(parent);
}

void TLabeledEdit::SetVisible(bool v)
{
    TControl::SetVisible(v);
    FLabel->SetVisible(v);
}

// The label stands LabelSpacing from the edit, to its left (centred on it)
// or above it, at its natural size.
void TLabeledEdit::BoundsChanged()
{
    QWidget* edit = Handle();
    QWidget* label = FLabel->Handle();
    // Either handle can be missing while the controls are built or torn down, and then there is
    // nothing to place.
    if (!edit || !label)
        return;
    const QSize s = label->sizeHint();
    QRect g;
    // For example, lpLeft with the edit at (100, 50) and 21 high, a 40 x 13 label and spacing 3
    // puts the label at x = 100 - 3 - 40 = 57 and y = 50 + (21 - 13) / 2 = 54.
    if (FLabelPosition == lpLeft)
        g = QRect(edit->x() - FLabelSpacing - s.width(), edit->y() + (edit->height() - s.height()) / 2, s.width(),
                  s.height());
    else
        g = QRect(edit->x(), edit->y() - FLabelSpacing - s.height(), s.width(), s.height());
    // An unchanged geometry is not set again.
    if (label->geometry() != g)
        label->setGeometry(g);
}

void TLabeledEdit::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Text")
        SetText(value);
    else if (name == "EditLabel.Caption") {
        // The caption also becomes the edit's accessible name, and the label is placed again for
        // its new size.
        FLabel->SetCaption(value);
        SetAccessibleName(value);
        BoundsChanged();
    } else if (name == "LabelPosition") {
        FLabelPosition = EnumValue<TLabelPosition>(name, value, {{"lpLeft", lpLeft}, {"lpAbove", lpAbove}});
        BoundsChanged();
    } else if (name == "LabelSpacing")
        SetLabelSpacing(IntValue(name, value));
    else
        TControl::SetProperty(name, value);
}

// ---- TRadioGroup --------------------------------------------------------

TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner, new QGroupBox), FGroup(new QButtonGroup(Handle()))
{
    PublishEvent("OnClick", OnClick);
    FGroup->setExclusive(true);
    // idToggled fires for the button being unchecked as well as for the one being checked; only
    // the checked one names the new item.
    QObject::connect(FGroup, &QButtonGroup::idToggled, Handle(), [this](int id, bool checked) {
        if (checked)
            UserSelected(id);
    });
}

QGroupBox* TRadioGroup::Box() const { return static_cast<QGroupBox*>(Handle()); }

int TRadioGroup::ItemCount() const { return static_cast<int>(FButtons.size()); }

std::string TRadioGroup::Item(int i) const { return FButtons.at(static_cast<size_t>(i))->text().toStdString(); }

QRadioButton* TRadioGroup::ItemButton(int i) const { return FButtons.at(static_cast<size_t>(i)); }

void TRadioGroup::AddItem(const std::string& caption)
{
    // Each button's id in the group is its index in FButtons, so the id that idToggled reports is
    // an item index.
    auto* b = new QRadioButton(Q(caption), Handle());
    FGroup->addButton(b, static_cast<int>(FButtons.size()));
    FButtons.push_back(b);
    AlignControls();
}

void TRadioGroup::UserSelected(int i)
{
    // The button is already checked by the user, so only the index and the event need updating.
    if (i == FItemIndex)
        return;
    FItemIndex = i;
    if (!Loading())
        FireEvent(OnClick, this);
}

// Checks the button of the item index, or none when it names no item.
void TRadioGroup::ShowIndex()
{
    // Blocking the group stops the checks below from reaching UserSelected, so a set from code
    // fires OnClick once, through the caller.
    QSignalBlocker block(FGroup);
    if (FItemIndex >= 0 && FItemIndex < ItemCount()) {
        FButtons[static_cast<size_t>(FItemIndex)]->setChecked(true);
    } else {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is off
        // while all the buttons are cleared.
        FGroup->setExclusive(false);
        for (QRadioButton* b : FButtons)
            b->setChecked(false);
        FGroup->setExclusive(true);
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
    Box()->setTitle(Q(c));
    SetAccessibleName(c);
}

void TRadioGroup::AlignControls()
{
    TWinControl::AlignControls();
    if (FButtons.empty())
        return;
    const QRect area = Handle()->contentsRect();
    const int n = static_cast<int>(FButtons.size());
    for (int i = 0; i < n; ++i) {
        // Each row runs from i/n to (i+1)/n of the height. For example, a height of 100 and 3
        // items gives the rows 0-33, 33-66 and 66-100, with the rounding going to the last row.
        const int top = area.top() + area.height() * i / n;
        const int bottom = area.top() + area.height() * (i + 1) / n;
        FButtons[static_cast<size_t>(i)]->setGeometry(area.left() + 6, top, area.width() - 12, bottom - top);
    }
}

void TRadioGroup::SetProperty(const std::string& name, const std::string& value)
{
    if (name == "Items.Add")
        AddItem(value);
    else if (name == "ItemIndex") {
        // The layout sets the index without firing OnClick. A button is checked only if its item
        // already exists, so Items.Add has to come before ItemIndex.
        FItemIndex = IntValue(name, value);
        ShowIndex();
    } else
        TWinControl::SetProperty(name, value);
}

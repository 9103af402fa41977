// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The extra controls: the bevelled panel, the edit with a caption label
// beside it, and the radio group.

#include <string>
#include <vector>

#include "Controls.h"
#include "StandardControls.h"

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLineEdit;
class QRadioButton;

enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TLabelPosition { lpLeft, lpAbove };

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
    QFrame* Frame() const;
    TBevelCut FBevelOuter = bvRaised;
};

class TLabeledEdit : public TControl {
public:
    explicit TLabeledEdit(TComponent* owner);
    ~TLabeledEdit() override;
    const char* ClassName() const override { return "TLabeledEdit"; }
    std::string Text() const;
    // Every change of the text fires OnChange, the program's own included.
    void SetText(const std::string& t);
    TLabel& EditLabel() { return *FLabel; }
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int s);
    void SetParent(TWinControl* parent) override;
    void SetVisible(bool v) override;
    void SetProperty(const std::string& name, const std::string& value) override;
    void BoundsChanged() override;

    TNotifyEvent OnChange;

private:
    QLineEdit* Edit() const;
    TLabel* FLabel;
    TLabelPosition FLabelPosition = lpAbove;
    int FLabelSpacing = 3;
};

// One radio button per item, one item a row, the rows sharing the group's
// client area evenly.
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
    QRadioButton* ItemButton(int i) const;
    void SetCaption(const std::string& c) override;
    void SetProperty(const std::string& name, const std::string& value) override;
    void AlignControls() override;

    TNotifyEvent OnClick;

private:
    QGroupBox* Box() const;
    void ShowIndex();
    void UserSelected(int i);
    int FItemIndex = -1;
    std::vector<QRadioButton*> FButtons;
    QButtonGroup* FGroup;
};

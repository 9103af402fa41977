// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The standard controls: label, button, check box and the colour list box.

#include <string>
#include <vector>

#include "Controls.h"
#include "Graphics.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

enum TAlignment { taLeftJustify, taRightJustify };

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }
    void SetCaption(const std::string& c) override;
    bool TakesFocus() const override { return false; }

private:
    QLabel* Label() const;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    const char* ClassName() const override { return "TButton"; }
    void SetCaption(const std::string& c) override;
    // As a user's click: fires OnClick when the button is enabled.
    void Click();

    TNotifyEvent OnClick;

private:
    QPushButton* Button() const;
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

    TNotifyEvent OnClick;

private:
    QCheckBox* Box() const;
    TAlignment FAlignment = taRightJustify;
};

// A list of named colours, each row a swatch and its name. The user can
// move the selection but not clear it.
class TColorListBox : public TControl {
public:
    explicit TColorListBox(TComponent* owner);
    const char* ClassName() const override { return "TColorListBox"; }
    int ItemIndex() const;
    // Selects a row without firing OnClick, as the program (not the user) does.
    void SetItemIndex(int i);
    int Count() const { return static_cast<int>(FColors.size()); }
    TColor Colors(int i) const { return FColors.at(static_cast<size_t>(i)).Value; }
    std::string ColorNames(int i) const { return FColors.at(static_cast<size_t>(i)).Name; }
    TColor Selected() const { return Colors(ItemIndex()); }
    void SetColors(const std::vector<TNamedColor>& colors);
    void SetProperty(const std::string& name, const std::string& value) override;

    TNotifyEvent OnClick;

private:
    QListWidget* List() const;
    std::vector<TNamedColor> FColors;
    bool FSettingIndex = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The up-down: a vertical spinner bound to an edit, whose text holds the
// value. A step first takes the edit's text as the position (when it reads
// as a whole number, clamped into Min ... Max), then adds or subtracts one
// within Min ... Max and writes a changed position back as plain digits.

#include <memory>
#include <string>

#include "Controls.h"

class QObject;
class QToolButton;
class TLabeledEdit;

class TUpDown : public TControl {
public:
    explicit TUpDown(TComponent* owner);
    ~TUpDown() override;
    const char* ClassName() const override { return "TUpDown"; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetPosition(int p);
    TLabeledEdit* Associate() const { return FAssociate; }
    // Binds the edit: its Up and Down keys (without a modifier) step too,
    // and the arrows take their names from its label.
    void SetAssociate(TLabeledEdit* edit);
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
    void SetProperty(const std::string& name, const std::string& value) override;
    void Loaded() override;
    bool TakesFocus() const override { return false; }

private:
    QToolButton* MakeArrow(int delta);
    void NameArrows();
    void Step(int delta);
    void ReadPositionFromEdit();
    void WritePositionToEdit();

    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    TLabeledEdit* FAssociate = nullptr;
    std::string FAssociateName;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    std::unique_ptr<QObject> FKeyHook;
};

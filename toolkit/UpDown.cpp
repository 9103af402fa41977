// SPDX-License-Identifier: GPL-3.0-or-later

#include "UpDown.h"
#include "ExtraControls.h"
#include "QtBridge.h"
#include "Runtime.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(TComponent* owner) : TControl(owner, new QWidget)
{
    auto* layout = new QVBoxLayout(Handle());
    // With no margins and no spacing, the two arrows share the control's whole height between
    // them.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FUp = MakeArrow(+1);
    FDown = MakeArrow(-1);
    layout->addWidget(FUp);
    layout->addWidget(FDown);
}

TUpDown::~TUpDown() = default;

// An arrow button that steps by delta; it takes no focus.
QToolButton* TUpDown::MakeArrow(int delta)
{
    auto* b = new QToolButton(Handle());
    b->setObjectName(delta > 0 ? "up" : "down");
    b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
    // Holding a button down repeats clicked, and each click is one step.
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Ignored lets the layout split any height evenly, whatever size hint the button has.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The step runs inside GuardEvent. Because the button is the context object, the connection
    // ends when the button is destroyed.
    QObject::connect(b, &QToolButton::clicked, b, [this, delta] { GuardEvent([&] { Step(delta); }); });
    return b;
}

void TUpDown::SetPosition(int p)
{
    // For example, with Min 0 and Max 100, a p of 105 becomes 100. If the position is already 100,
    // nothing is written back, and the edit's text stays as it is.
    p = std::clamp(p, FMin, FMax);
    if (p == FPosition)
        return;
    FPosition = p;
    WritePositionToEdit();
}

void TUpDown::SetAssociate(TLabeledEdit* edit)
{
    FAssociate = edit;
    // The previous hook is dropped first, so an edit that was bound before no longer steps on its
    // arrow keys.
    FKeyHook.reset();
    NameArrows();
    if (!edit)
        return;
    FKeyHook = std::make_unique<qtbridge::EventHook>(edit->Handle(), [this](QObject*, QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // The keypad modifier is masked out so the keypad's arrow keys count too. Up or Down with
        // Shift or Ctrl goes on to the edit.
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)
            return false;
        GuardEvent([&] { Step(k->key() == Qt::Key_Up ? +1 : -1); });
        // Returning true consumes the key, so the edit never sees it.
        return true;
    });
}

// The arrows take no focus, so a screen reader meets them only by name: the
// field they step (its label's caption) and the direction.
void TUpDown::NameArrows()
{
    const QString field = FAssociate ? QString::fromStdString(FAssociate->EditLabel().Caption()) : QString();
    FUp->setAccessibleName(field.isEmpty() ? QString() : field + QStringLiteral(" erhöhen"));
    FDown->setAccessibleName(field.isEmpty() ? QString() : field + QStringLiteral(" verringern"));
}

void TUpDown::ReadPositionFromEdit()
{
    if (!FAssociate)
        return;
    long long v = 0;
    if (!ReadUpDownText(FAssociate->Text(), v))
        return;  // not a whole number: the previous position stays
    // Clamping in long long before narrowing keeps large numbers from wrapping. For example,
    // "5000" with Max 100 becomes 100.
    SetPosition(static_cast<int>(std::clamp<long long>(v, FMin, FMax)));
}

void TUpDown::WritePositionToEdit()
{
    // During loading, the edit's text is left alone.
    if (FAssociate && !Loading())
        FAssociate->SetText(IntToStr(FPosition));
}

void TUpDown::Step(int delta)
{
    // Reading first lets typed text count. With a text of "42" and a position of 10, a step up
    // gives 43.
    ReadPositionFromEdit();
    SetPosition(FPosition + delta);
}

void TUpDown::SetProperty(const std::string& name, const std::string& value)
{
    // Values set here are assigned as they are, with no clamping and no write to the edit.
    if (name == "Min")
        FMin = IntValue(name, value);
    else if (name == "Max")
        FMax = IntValue(name, value);
    else if (name == "Position")
        FPosition = IntValue(name, value);
    else if (name == "Associate")
        FAssociateName = value;
    else
        TControl::SetProperty(name, value);
}

void TUpDown::Loaded()
{
    if (FAssociateName.empty() || !Owner())
        return;
    // The associate is found by name only once loading is done and its sibling exists. A name that
    // is not a TLabeledEdit throws.
    auto* edit = dynamic_cast<TLabeledEdit*>(Owner()->FindComponent(FAssociateName));
    if (!edit)
        throw EInvalidOperation("UpDown " + Name() + ": no edit " + FAssociateName + " to bind");
    SetAssociate(edit);
    // The control's own accessible name is the caption of the edit's label.
    SetAccessibleName(edit->EditLabel().Caption());
}

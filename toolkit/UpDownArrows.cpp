// SPDX-License-Identifier: GPL-3.0-or-later

#include "UpDownArrows.h"
#include "EventGuard.h"
#include "Runtime.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Steps on the edit's Up and Down keys, pressed without a modifier.
class StepKeys : public QObject {
public:
    explicit StepKeys(std::function<void(int)> step) : FStep(std::move(step)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (k->key() != Qt::Key_Up && k->key() != Qt::Key_Down)
            return false;
        FStep(k->key() == Qt::Key_Up ? +1 : -1);
        return true;
    }

private:
    std::function<void(int)> FStep;
};

}  // namespace

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FUp = makeArrow(+1);
    FDown = makeArrow(-1);
    column->addWidget(FUp);
    column->addWidget(FDown);
}

UpDownArrows::~UpDownArrows() = default;

// An arrow button that steps by delta; it takes no focus.
QToolButton* UpDownArrows::makeArrow(int delta)
{
    auto* b = new QToolButton(this);
    b->setObjectName(delta > 0 ? "up" : "down");
    b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(b, &QToolButton::clicked, this, [this, delta] { GuardEvent([&] { step(delta); }); });
    return b;
}

void UpDownArrows::setRange(int minimum, int maximum)
{
    FMinimum = minimum;
    FMaximum = maximum;
}

// The arrows take no focus, so a screen reader meets them only by name: the
// field they step and the direction.
void UpDownArrows::setEdit(QLineEdit* edit)
{
    if (FEdit && FKeyFilter)
        FEdit->removeEventFilter(FKeyFilter.get());
    FEdit = edit;
    FKeyFilter.reset();
    const QString field = edit ? edit->accessibleName() : QString();
    FUp->setAccessibleName(field.isEmpty() ? QString() : field + QStringLiteral(" erhöhen"));
    FDown->setAccessibleName(field.isEmpty() ? QString() : field + QStringLiteral(" verringern"));
    setAccessibleName(field);
    if (!edit)
        return;
    FKeyFilter = std::make_unique<StepKeys>([this](int delta) { GuardEvent([&] { step(delta); }); });
    edit->installEventFilter(FKeyFilter.get());
}

void UpDownArrows::readPositionFromEdit()
{
    long long v = 0;
    if (!ReadUpDownText(FEdit->text().toStdString(), v))
        return;  // not a whole number: the previous position stays
    moveTo(static_cast<int>(std::clamp<long long>(v, FMinimum, FMaximum)));
}

// A changed position is written to the edit, which is a change of its text.
void UpDownArrows::moveTo(int position)
{
    position = std::clamp(position, FMinimum, FMaximum);
    if (position == FPosition)
        return;
    FPosition = position;
    FEdit->setText(QString::fromStdString(IntToStr(FPosition)));
}

void UpDownArrows::step(int delta)
{
    if (!FEdit)
        return;
    readPositionFromEdit();
    moveTo(FPosition + delta);
}

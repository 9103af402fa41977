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
    explicit StepKeys(std::function<void(int)> step) : m_step(std::move(step)) {}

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
        m_step(k->key() == Qt::Key_Up ? +1 : -1);
        return true;
    }

private:
    std::function<void(int)> m_step;
};

}  // namespace

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_up = makeArrow(+1);
    m_down = makeArrow(-1);
    column->addWidget(m_up);
    column->addWidget(m_down);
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
    m_minimum = minimum;
    m_maximum = maximum;
}

// The arrows take no focus, so a screen reader meets them only by name: the
// field they step and the direction.
void UpDownArrows::setEdit(QLineEdit* edit)
{
    if (m_edit && m_keyFilter)
        m_edit->removeEventFilter(m_keyFilter.get());
    m_edit = edit;
    m_keyFilter.reset();
    const QString field = edit ? edit->accessibleName() : QString();
    m_up->setAccessibleName(field.isEmpty() ? QString() : field + QStringLiteral(" erhöhen"));
    m_down->setAccessibleName(field.isEmpty() ? QString() : field + QStringLiteral(" verringern"));
    setAccessibleName(field);
    if (!edit)
        return;
    m_keyFilter = std::make_unique<StepKeys>([this](int delta) { GuardEvent([&] { step(delta); }); });
    edit->installEventFilter(m_keyFilter.get());
}

void UpDownArrows::readPositionFromEdit()
{
    long long v = 0;
    if (!ReadUpDownText(m_edit->text().toStdString(), v))
        return;  // not a whole number: the previous position stays
    moveTo(static_cast<int>(std::clamp<long long>(v, m_minimum, m_maximum)));
}

// A changed position is written to the edit, which is a change of its text.
void UpDownArrows::moveTo(int position)
{
    position = std::clamp(position, m_minimum, m_maximum);
    if (position == m_position)
        return;
    m_position = position;
    m_edit->setText(QString::fromStdString(IntToStr(m_position)));
}

void UpDownArrows::step(int delta)
{
    if (!m_edit)
        return;
    readPositionFromEdit();
    moveTo(m_position + delta);
}

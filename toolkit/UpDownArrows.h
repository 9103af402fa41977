// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The up-down arrows beside an edit whose text holds the value. A step
// first takes the edit's text as the position (when it reads as a whole
// number, clamped into the range), then adds or subtracts one within the
// range and writes a changed position back as plain digits. The Up and
// Down keys in the edit, without a modifier, step too.

#include <QWidget>

#include <memory>

class QLineEdit;
class QToolButton;

class UpDownArrows : public QWidget {
    Q_OBJECT

public:
    explicit UpDownArrows(QWidget* parent = nullptr);
    ~UpDownArrows() override;

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);
    int position() const { return m_position; }
    // Sets the position without writing it to the edit (the edit's own text
    // is the layout's).
    void setPosition(int position) { m_position = position; }

    // The edit whose text the arrows step. They take their names from the
    // edit's accessible name: "... erhöhen", "... verringern".
    QLineEdit* edit() const { return m_edit; }
    void setEdit(QLineEdit* edit);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

private:
    QToolButton* makeArrow(int delta);
    void step(int delta);
    void readPositionFromEdit();
    void moveTo(int position);

    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    std::unique_ptr<QObject> m_keyFilter;
};

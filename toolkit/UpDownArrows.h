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

    int minimum() const { return FMinimum; }
    int maximum() const { return FMaximum; }
    void setRange(int minimum, int maximum);
    int position() const { return FPosition; }
    // Sets the position without writing it to the edit (the edit's own text
    // is the layout's).
    void setPosition(int position) { FPosition = position; }

    // The edit whose text the arrows step. They take their names from the
    // edit's accessible name: "... erhöhen", "... verringern".
    QLineEdit* edit() const { return FEdit; }
    void setEdit(QLineEdit* edit);

    QToolButton* upButton() const { return FUp; }
    QToolButton* downButton() const { return FDown; }

private:
    QToolButton* makeArrow(int delta);
    void step(int delta);
    void readPositionFromEdit();
    void moveTo(int position);

    int FMinimum = 0;
    int FMaximum = 100;
    int FPosition = 0;
    QLineEdit* FEdit = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    std::unique_ptr<QObject> FKeyFilter;
};

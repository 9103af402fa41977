// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window shown, for the window's own tests: its controls named by
// the window's members that hold them.

#include "Fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <string>

// The control a member of the window holds, as a plain function of the
// window, so that one table can name controls of every kind.
using ControlOf = QWidget* (*)(MainWindow&);
template <auto Member>
QWidget* Get(MainWindow& w)
{
    return w.*Member;
}

// The text a control shows: an edit's text, a button's or check box's
// caption, a group's title, a label's text.
inline std::string ShownText(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().toStdString();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title().toStdString();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text().toStdString();
    return "";
}

class WindowTest : public MainWindowTest {
protected:
    // The name of the panel a control sits on, "window" for the window.
    std::string ParentName(const QWidget* c)
    {
        const QWidget* p = c->parentWidget();
        if (p == form)
            return "window";
        for (auto [panel, name] : {std::pair{form->parameterPanel, "parameterPanel"},
                                   std::pair{form->commandPanel, "commandPanel"},
                                   std::pair{form->picturePanel, "picturePanel"},
                                   std::pair{form->pictureCommandPanel, "pictureCommandPanel"}})
            if (p == panel)
                return name;
        return "another widget";
    }
};

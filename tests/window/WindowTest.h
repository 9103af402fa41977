// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window shown, with its controls found by name, for the window's
// own tests.

#include "Fixture.h"

#include <QListWidget>

#include <string>

class WindowTest : public MainWindowTest {
protected:
    TControl* Control(const char* name)
    {
        auto* c = dynamic_cast<TControl*>(form->FindComponent(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    std::string ParentName(TControl* c)
    {
        if (!c->Parent())
            return "";
        return c->Parent() == form ? "frmMainForm" : c->Parent()->Name();
    }
    QListWidget* List(ColorList* box) { return static_cast<QListWidget*>(box->Handle()); }
};

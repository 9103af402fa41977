// SPDX-License-Identifier: GPL-3.0-or-later

// A window's stored layout is read strictly: a value that names nothing
// raises, and the window that failed to load leaves nothing behind.

#include "Fixture.h"
#include "WindowTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPalette>
#include <QScrollArea>
#include <QToolButton>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// ---- The layout is read strictly ---------------------------------------------

namespace {

// A window class whose stored layout each case writes anew.
class StrictForm : public TForm {
public:
    explicit StrictForm(TComponent* owner) : TForm(owner) {}
    static const char* StoredClassName() { return "TStrictForm"; }
    TNotifyEvent MethodAddress(const std::string& name) override
    {
        return name == "Clicked" ? TNotifyEvent([](TObject*) {}) : nullptr;
    }
};

TFormResource gStrictLayout;

}  // namespace

// A value the layout gives that names nothing raises at load, as an unknown
// property does; and the window that failed to load is gone: no window, no
// component, the reference unchanged.
TEST_F(WindowTest, ALayoutValueThatNamesNothingRaisesAndLeavesNothingBehind)
{
    struct Case {
        const char* Name;
        TLayoutValues WindowSettings;
        TComponentSpec Component;
        bool Loads;
    };
    const TComponentSpec edit{.Name = "lbeEdit", .ClassName = "QLineEdit"};
    const Case cases[] = {
        {"every value known", {{"Position", "poDesktopCenter"}, {"WindowState", "wsFullScreen"}},
         {.Name = "cbx", .ClassName = "QCheckBox", .Settings = {{"Checked", "true"}, {"Alignment", "taLeftJustify"}},
          .Events = {{"OnClick", "Clicked"}}},
         true},
        {"window position", {{"Position", "poCentre"}}, {.Name = "pnl", .ClassName = "TPanel"}, false},
        {"window state", {{"WindowState", "wsMinimised"}}, {.Name = "pnl", .ClassName = "TPanel"}, false},
        {"window width", {{"ClientWidth", "wide"}}, {.Name = "pnl", .ClassName = "TPanel"}, false},
        {"bevel", {}, {.Name = "pnl", .ClassName = "TPanel", .Settings = {{"BevelOuter", "bvSunken"}}}, false},
        {"Boolean", {}, {.Name = "cbx", .ClassName = "QCheckBox", .Settings = {{"Checked", "yes"}}}, false},
        {"Boolean as a digit", {}, {.Name = "img", .ClassName = "TImage", .Settings = {{"Stretch", "1"}}}, false},
        {"alignment", {}, {.Name = "cbx", .ClassName = "QCheckBox", .Settings = {{"Alignment", "taCenter"}}}, false},
        {"label position", {}, {.Name = "lbe", .ClassName = "QLineEdit", .Settings = {{"LabelPosition", "lpRight"}}},
         false},
        {"whole number", {}, {.Name = "ud", .ClassName = "UpDownArrows", .Settings = {{"Min", "x"}}}, false},
        {"unknown property", {}, {.Name = "btn", .ClassName = "QPushButton", .Settings = {{"Colour", "red"}}}, false},
        {"unknown event", {}, {.Name = "btn", .ClassName = "QPushButton", .Events = {{"OnChange", "Clicked"}}}, false},
        {"up-down without its edit", {}, {.Name = "ud", .ClassName = "UpDownArrows", .Settings = {{"Associate", "lbeNone"}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        gStrictLayout = TFormResource{"TStrictForm", c.WindowSettings, {}, {edit, c.Component}};
        RegisterFormResource(&gStrictLayout);
        const size_t components = Application->Components().size();
        const qsizetype windows = QApplication::topLevelWidgets().size();
        StrictForm* created = nullptr;
        if (c.Loads) {
            ASSERT_NO_THROW(Application->CreateForm(created));
            ASSERT_NE(created, nullptr);
            EXPECT_EQ(Application->Components().size(), components + 1);
            EXPECT_EQ(Application->MainForm(), form) << "the main window stays";
            continue;  // the application frees it with itself
        }
        EXPECT_THROW(Application->CreateForm(created), EInvalidOperation);
        EXPECT_EQ(created, nullptr);
        EXPECT_EQ(Application->Components().size(), components);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
        EXPECT_EQ(Application->MainForm(), form);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later

// A window built from a typed layout: one row makes one control and fills
// one member, at its place, with its first state, and connects it to its
// handler only once every control has its first state, so building runs no
// handler; a row whose panel comes after it in the layout is refused.

#include "Fixture.h"
#include "WindowTest.h"
#include "MainWindowLayout.h"

#include <QTest>

#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The smallest window: a panel with a check box and a button on it. The
// check box is what a new control costs: one member and one row.
class SmallWindow : public QWidget {
public:
    QFrame* panel = nullptr;
    QCheckBox* mirrorBox = nullptr;
    QPushButton* goButton = nullptr;
    int toggles = 0;
    int clicks = 0;
    void mirror() { ++toggles; }
    void go() { ++clicks; }
};

using S = SmallWindow;

std::vector<ControlRow<S>> gRows = {
    {PanelRow<S>{.member = &S::panel}, {.place = {0, 0, 300, 100}, .align = Align::Top}},
    {CheckBoxRow<S>{.member = &S::mirrorBox, .caption = "Spiegeln", .checked = true, .onToggle = &S::mirror},
     {.parent = &S::panel, .place = {10, 10, 100, 19}, .tabOrder = 0}},
    {ButtonRow<S>{.member = &S::goButton, .caption = "Los", .onClick = &S::go},
     {.parent = &S::panel, .place = {190, 60, 100, 25}, .anchors = AnchorTop | AnchorRight, .tabOrder = 1}},
};

}  // namespace

template <>
struct StoredLayout<SmallWindow> {
    static WindowSettings window() { return {"Klein", {300, 100}, false}; }
    static std::span<const ControlRow<SmallWindow>> controls() { return gRows; }
};

TEST(WindowLayoutTest, EachRowFillsItsMemberAndBuildingRunsNoHandler)
{
    SmallWindow w;
    BuildFromStoredLayout(w);
    ASSERT_NE(w.panel, nullptr);
    ASSERT_NE(w.mirrorBox, nullptr);
    ASSERT_NE(w.goButton, nullptr);
    EXPECT_EQ(w.windowTitle(), "Klein");
    EXPECT_EQ(w.mirrorBox->parentWidget(), w.panel);
    EXPECT_EQ(w.mirrorBox->text(), "Spiegeln");
    EXPECT_TRUE(w.mirrorBox->isChecked());
    EXPECT_EQ(w.toggles, 0) << "the first state reached a handler";

    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.mirrorBox->geometry(), QRect(10, 10, 100, 19));
    EXPECT_EQ(w.goButton->geometry(), QRect(190, 60, 100, 25));
    w.resize(400, 100);
    QApplication::processEvents();
    EXPECT_EQ(w.goButton->geometry(), QRect(290, 60, 100, 25)) << "anchored to the right edge";

    // A user's click and the program's change of the state both toggle.
    QTest::mouseClick(w.mirrorBox, Qt::LeftButton);
    EXPECT_FALSE(w.mirrorBox->isChecked());
    w.mirrorBox->setChecked(true);
    EXPECT_EQ(w.toggles, 2);
    QTest::mouseClick(w.goButton, Qt::LeftButton);
    EXPECT_EQ(w.clicks, 1);
}

TEST(WindowLayoutTest, AControlBeforeItsPanelIsRefused)
{
    const std::vector<ControlRow<S>> rows = gRows;
    gRows = {rows[1], rows[0], rows[2]};
    SmallWindow w;
    EXPECT_THROW(BuildFromStoredLayout(w), std::logic_error);
    gRows = rows;
}

// The main window: every control member is filled, each by a row of its
// own, and Tab walks them in the layout's order within each panel.
TEST_F(WindowTest, EveryControlMemberIsFilledOnce)
{
    const std::vector<QObject*> members = {
        form->parameterPanel,      form->bigRadiusEdit,      form->bigRadiusLabel,      form->smallRadiusEdit,
        form->smallRadiusLabel,    form->penDistanceEdit,    form->penDistanceLabel,    form->kindBox,
        form->kindChoice,          form->bigRadiusArrows,    form->smallRadiusArrows,   form->penDistanceArrows,
        form->backgroundColorList, form->backgroundColorLabel, form->penColorList,      form->penColorLabel,
        form->autoPenColorBox,     form->fastDrawingBox,     form->commandPanel,        form->startGeneratorButton,
        form->stopGeneratorButton, form->drawButton,         form->clearButton,         form->colorChangesEdit,
        form->colorChangesLabel,   form->colorChangesArrows, form->impossibleValuesBox, form->picturePanel,
        form->pictureView,         form->pictureCommandPanel, form->fitButton,          form->copyButton,
        form->saveButton,
    };
    std::set<QObject*> distinct;
    for (QObject* m : members) {
        EXPECT_NE(m, nullptr);
        distinct.insert(m);
    }
    EXPECT_EQ(distinct.size(), members.size());
    EXPECT_EQ(StoredLayout<MainWindow>::controls().size(), members.size() - 1) << "the kind's buttons come with its box";
}

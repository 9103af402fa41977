// SPDX-License-Identifier: GPL-3.0-or-later

// The window's colour lists: the fifty-one colours in order, a chosen row
// drawing once, and the form colour as the desktop paints it.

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

namespace {

// Each row's caption and the TColor value the list must report at that row.
struct NamedColor {
    const char* Name;
    TColor Value;
};

// System colours are kSys plus an index, so they lie above every plain colour in the table, all of
// which are at most 0xFFFFFF.
constexpr TColor kSys = 0x80000000u;

// Index i is checked against list row i, so order matters: row 3 is clOlive, row 9 clRed, row 37
// clBtnFace (kSys + 15) and row 50 clForm (kSys + 31). The system rows do not follow their
// indices: clMenuBar (30) comes before clMenuHighlight (29).
const NamedColor kColorRows[51] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", kSys + 0},
    {"clBackground", kSys + 1},
    {"clActiveCaption", kSys + 2},
    {"clInactiveCaption", kSys + 3},
    {"clMenu", kSys + 4},
    {"clMenuBar", kSys + 30},
    {"clMenuHighlight", kSys + 29},
    {"clMenuText", kSys + 7},
    {"clWindow", kSys + 5},
    {"clWindowFrame", kSys + 6},
    {"clWindowText", kSys + 8},
    {"clCaptionText", kSys + 9},
    {"clActiveBorder", kSys + 10},
    {"clInactiveBorder", kSys + 11},
    {"clAppWorkspace", kSys + 12},
    {"clHighlight", kSys + 13},
    {"clHighlightText", kSys + 14},
    {"clBtnFace", kSys + 15},
    {"clBtnShadow", kSys + 16},
    {"clGrayText", kSys + 17},
    {"clBtnText", kSys + 18},
    {"clInactiveCaptionText", kSys + 19},
    {"clBtnHighlight", kSys + 20},
    {"cl3DDkShadow", kSys + 21},
    {"cl3DLight", kSys + 22},
    {"clInfoText", kSys + 23},
    {"clInfoBk", kSys + 24},
    {"clHotLight", kSys + 26},
    {"clGradientActiveCaption", kSys + 27},
    {"clGradientInactiveCaption", kSys + 28},
    {"clForm", kSys + 31},
};

}  // namespace

TEST_F(WindowTest, ColourListsHoldTheFiftyOneColoursInOrder)
{
    Show();
    for (ColorList* list : {form->backgroundColorList, form->penColorList}) {
        SCOPED_TRACE(list->accessibleName().toStdString());
        // ASSERT so that item(i) below is never asked for past the list's end.
        ASSERT_EQ(list->count(), 51);
        for (int i = 0; i < 51; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list->item(i)->text().toStdString(), kColorRows[i].Name);
            // The value is checked apart from the caption, so a right name on a wrong colour still
            // fails.
            EXPECT_EQ(list->colorAt(i), kColorRows[i].Value);
        }
        // A freshly shown list has row 0 current and exactly one selected item.
        EXPECT_EQ(list->currentRow(), 0);
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems().first(), list->item(0));
    }
}

TEST_F(WindowTest, ChoosingAColourRowDrawsOnce)
{
    Show();
    for (ColorList* list : {form->backgroundColorList, form->penColorList}) {
        SCOPED_TRACE(list->accessibleName().toStdString());
        // Counts are compared with the count just before, since showing the window may already
        // have drawn.
        int drawings = form->drawingsStarted();
        // Row 3 is clOlive (0x008080).
        ClickRow(list, 3);
        EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        EXPECT_EQ(list->currentRow(), 3);
        EXPECT_EQ(list->color(), kColorRows[3].Value);
        // The keyboard moves the selection and draws as well.
        drawings = form->drawingsStarted();
        // Down moves from row 3 to row 4.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(form->drawingsStarted(), drawings + 1);
        EXPECT_EQ(list->currentRow(), 4);
        // The selection cannot be cleared.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(4)).center());
        // A Ctrl-click on the selected row must leave exactly that row selected.
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems().first(), list->item(4));
        EXPECT_EQ(list->currentRow(), 4);
    }
}

TEST_F(WindowTest, FormColourPaintsAsButtonFace)
{
    Show();
    // Cleared to each background colour in turn, the picture shows how it paints.
    auto paintedBackground = [&](int row) {
        // The row is set before the clear, so the clear uses this row's colour.
        form->backgroundColorList->setCurrentRow(row);
        Click(form->clearButton);
        return form->pictureView->bitmap().Canvas().Pixel(0, 0);
    };
    // Row 50 is clForm and row 37 is clBtnFace, so both system colours come out as painted pixels
    // for comparison.
    const TColor form31 = paintedBackground(50);
    const TColor face15 = paintedBackground(37);
    EXPECT_EQ(form31, face15);
    // Button face is what the desktop palette gives for active buttons.
    const QColor button = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    EXPECT_EQ(face15, RGBToColor(button.red(), button.green(), button.blue()));
    // Row 9 is clRed, 0x0000FF, which equals RGBToColor(255, 0, 0): a plain colour keeps its value
    // when painted.
    EXPECT_EQ(paintedBackground(9), RGBToColor(255, 0, 0));
    // The same holds when a canvas is painted directly with the two system colours, without the
    // list.
    TBitmap b;
    b.SetSize(2, 1);
    b.Canvas().SetPixel(0, 0, kSys + 31);
    b.Canvas().SetPixel(1, 0, kSys + 15);
    EXPECT_EQ(b.Canvas().Pixel(0, 0), b.Canvas().Pixel(1, 0));
}

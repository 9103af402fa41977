// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as a user meets it: every control where the layout puts
// it, which actions draw and which do not, the up-downs (the colour lists
// and the strict reading of layouts have files of their own).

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

// Rows whose Checked or Selected field holds this value skip that check; any other value is
// compared against the control's state.
constexpr int kNone = -2;  // the control has no such state

// One row of the layout table. The layout test and the resize test both loop over the same rows.
// Control fetches the widget from the window. Left, Top, Width and Height are the bounds within
// Parent at the layout size of 1296 x 644.
struct ComponentRow {
    const char* Name;
    ControlOf Control;
    const char* Class;
    const char* Parent;
    int Left, Top, Width, Height;
    const char* Text;  // caption, or an edit's text
    bool Enabled;
    int Checked;   // 0, 1 or kNone
    int Selected;  // a list's selected row, or kNone
    // How the bounds follow a larger window: 'W' wider, 'H' taller,
    // 'X' moves right, 'Y' moves down, each by the window's growth.
    const char* Follows;
};

using W = MainWindow;

// Expected state of every control at the layout size. Each row is checked on its own, so the order
// of rows does not matter. The table has no rows for the edit labels or the kind buttons; other
// tests check those. Follows example: pictureCommandPanel carries "WY", so a window 200 wider and
// 150 taller moves its y from 604 to 754 and widens it from 1296 to 1496.
const ComponentRow kComponents[] = {
    {"parameterPanel", Get<&W::parameterPanel>, "QFrame", "window", 0, 0, 1296, 200, "", true, kNone, kNone, "W"},
    {"bigRadiusEdit", Get<&W::bigRadiusEdit>, "QLineEdit", "parameterPanel", 248, 24, 80, 23, "280", true, kNone,
     kNone, ""},
    {"smallRadiusEdit", Get<&W::smallRadiusEdit>, "QLineEdit", "parameterPanel", 248, 56, 80, 23, "120", true, kNone,
     kNone, ""},
    {"penDistanceEdit", Get<&W::penDistanceEdit>, "QLineEdit", "parameterPanel", 248, 88, 80, 23, "75", true, kNone,
     kNone, ""},
    {"kindBox", Get<&W::kindBox>, "QGroupBox", "parameterPanel", 368, 24, 233, 87, "Art der Grafik", true, kNone,
     kNone, ""},
    {"bigRadiusArrows", Get<&W::bigRadiusArrows>, "UpDownArrows", "parameterPanel", 328, 24, 17, 23, "", true, kNone,
     kNone, ""},
    {"smallRadiusArrows", Get<&W::smallRadiusArrows>, "UpDownArrows", "parameterPanel", 328, 56, 17, 23, "", true,
     kNone, kNone, ""},
    {"penDistanceArrows", Get<&W::penDistanceArrows>, "UpDownArrows", "parameterPanel", 328, 88, 17, 23, "", true,
     kNone, kNone, ""},
    {"backgroundColorList", Get<&W::backgroundColorList>, "ColorList", "parameterPanel", 744, 24, 100, 128, "", true,
     kNone, 0, ""},
    {"backgroundColorLabel", Get<&W::backgroundColorLabel>, "QLabel", "parameterPanel", 632, 28, 95, 15,
     "Hintergrundfarbe:", true, kNone, kNone, ""},
    {"penColorList", Get<&W::penColorList>, "ColorList", "parameterPanel", 976, 24, 100, 128, "", true, kNone, 0, ""},
    {"penColorLabel", Get<&W::penColorLabel>, "QLabel", "parameterPanel", 864, 28, 97, 15, "Vordergrundfarbe:", true,
     kNone, kNone, ""},
    {"autoPenColorBox", Get<&W::autoPenColorBox>, "QCheckBox", "parameterPanel", 1104, 24, 181, 19,
     "Vordergrundfarbe automatisch", true, 1, kNone, ""},
    {"fastDrawingBox", Get<&W::fastDrawingBox>, "QCheckBox", "parameterPanel", 1104, 52, 119, 19,
     "Schnelles Zeichnen", true, 1, kNone, ""},
    {"commandPanel", Get<&W::commandPanel>, "QFrame", "parameterPanel", 1, 159, 1294, 40, "", true, kNone, kNone,
     "W"},
    {"startGeneratorButton", Get<&W::startGeneratorButton>, "QPushButton", "commandPanel", 667, 8, 300, 25,
     "Start der automatische Erzeugung", true, kNone, kNone, "X"},
    {"stopGeneratorButton", Get<&W::stopGeneratorButton>, "QPushButton", "commandPanel", 979, 8, 300, 25,
     "Stop der automatische Erzeugung", false, kNone, kNone, "X"},
    {"drawButton", Get<&W::drawButton>, "QPushButton", "commandPanel", 8, 8, 300, 25, "Start", true, kNone, kNone,
     ""},
    {"clearButton", Get<&W::clearButton>, "QPushButton", "commandPanel", 320, 8, 300, 25, "Grafik löschen", true,
     kNone, kNone, ""},
    {"colorChangesEdit", Get<&W::colorChangesEdit>, "QLineEdit", "parameterPanel", 1232, 88, 32, 23, "4", true, kNone,
     kNone, ""},
    {"colorChangesArrows", Get<&W::colorChangesArrows>, "UpDownArrows", "parameterPanel", 1264, 88, 17, 23, "", true,
     kNone, kNone, ""},
    {"impossibleValuesBox", Get<&W::impossibleValuesBox>, "QCheckBox", "parameterPanel", 159, 120, 186, 19,
     "Unmögliche Angaben zulassen?", true, 0, kNone, ""},
    {"picturePanel", Get<&W::picturePanel>, "QFrame", "window", 0, 200, 1296, 404, "", true, kNone, kNone, "WH"},
    {"pictureView", Get<&W::pictureView>, "PictureView", "picturePanel", 1, 1, 1294, 402, "", true, kNone, kNone,
     "WH"},
    {"pictureCommandPanel", Get<&W::pictureCommandPanel>, "QFrame", "window", 0, 604, 1296, 40, "", true, kNone, kNone,
     "WY"},
    {"fitButton", Get<&W::fitButton>, "QPushButton", "pictureCommandPanel", 8, 8, 300, 25, "Grafik einpassen", true,
     kNone, kNone, ""},
    {"copyButton", Get<&W::copyButton>, "QPushButton", "pictureCommandPanel", 320, 8, 300, 25, "Grafik kopieren", true,
     kNone, kNone, ""},
    {"saveButton", Get<&W::saveButton>, "QPushButton", "pictureCommandPanel", 632, 8, 300, 25, "Grafik speichern",
     true, kNone, kNone, ""},
};

// An empty Follows string, the usual case, finds no flag, so the control keeps its layout bounds
// after a resize.
bool Has(const char* flags, char c) { return std::string(flags).find(c) != std::string::npos; }

}  // namespace

// Checks every table row, then the panel frames, the kind buttons, the picture view's client area
// and the limits of its scroll bars at the layout size.
TEST_F(WindowTest, EveryComponentAsTheLayoutSays)
{
    Show();
    EXPECT_EQ(form->windowTitle().toStdString(), "Rollbild");
    EXPECT_EQ(form->width(), 1296);
    EXPECT_EQ(form->height(), 644);
    for (const ComponentRow& row : kComponents) {
        SCOPED_TRACE(row.Name);
        QWidget* c = row.Control(*form);
        // ASSERT rather than EXPECT, so a missing control ends the test before the checks below
        // dereference it.
        ASSERT_NE(c, nullptr);
        // Compares the exact dynamic class name, so a subclass of the expected class also fails
        // here.
        EXPECT_STREQ(c->metaObject()->className(), row.Class);
        EXPECT_EQ(ParentName(c), row.Parent);
        EXPECT_EQ(c->geometry(), QRect(row.Left, row.Top, row.Width, row.Height));
        EXPECT_EQ(ShownText(c), row.Text);
        EXPECT_EQ(c->isEnabled(), row.Enabled);
        EXPECT_TRUE(c->isVisible());
        if (row.Checked != kNone) {
            // Only the three check-box rows (autoPenColorBox, fastDrawingBox, impossibleValuesBox)
            // set Checked, so the cast always finds a QCheckBox.
            EXPECT_EQ(qobject_cast<QCheckBox*>(c)->isChecked(), row.Checked == 1);
        }
        if (row.Selected != kNone) {
            // Only the two ColorList rows set Selected, both to row 0.
            EXPECT_EQ(qobject_cast<ColorList*>(c)->currentRow(), row.Selected);
        }
    }
    // The panels are lowered; the kind choice holds the two kinds, the first
    // checked; the caption of the impossible values stands left of its box.
    for (QFrame* p : {form->parameterPanel, form->commandPanel, form->picturePanel, form->pictureCommandPanel})
        EXPECT_EQ(p->frameStyle(), QFrame::Panel | QFrame::Sunken) << p->metaObject()->className();
    // ASSERT so that KindButton(0) and KindButton(1) below both exist.
    ASSERT_EQ(form->kindChoice->buttons().size(), 2);
    EXPECT_EQ(ShownText(KindButton(0)), "Hypozykloiden (Kleines Rad innen)");
    EXPECT_EQ(ShownText(KindButton(1)), "Epizykloiden (Kleines Rad außen)");
    EXPECT_EQ(KindIndex(), 0);
    EXPECT_TRUE(form->kindChoice->exclusive());
    // Right-to-left direction puts the box's caption on the left of its check mark.
    EXPECT_EQ(form->impossibleValuesBox->layoutDirection(), Qt::RightToLeft);
    // The image fills the scroll box's client area, the picture sized for it.
    EXPECT_EQ(form->pictureView->clientWidth(), 1290);
    EXPECT_EQ(form->pictureView->clientHeight(), 398);
    // The scroll bars page by the visible extent and keep their positions
    // within 0 ... picture - visible extent, read off Qt's own scroll area.
    const QSize visible = form->pictureView->viewport()->size();
    EXPECT_EQ(form->pictureView->horizontalScrollBar()->pageStep(), visible.width());
    EXPECT_EQ(form->pictureView->verticalScrollBar()->pageStep(), visible.height());
    // An overshoot clamps at the maximum, picture minus visible extent. For example, 2580 minus
    // the viewport width horizontally.
    ScrollTo(100000, 100000);
    EXPECT_EQ(HorzPosition(), 2580 - visible.width());
    EXPECT_EQ(VertPosition(), 796 - visible.height());
    // A negative target clamps at 0.
    ScrollTo(-5, -5);
    EXPECT_EQ(HorzPosition(), 0);
    EXPECT_EQ(VertPosition(), 0);
    // The view must not be fitted, since a fitted picture would not scroll over the full 2580 x
    // 796.
    EXPECT_FALSE(form->pictureView->isFitted());
    EXPECT_EQ(Picture().Width(), 2580);
    EXPECT_EQ(Picture().Height(), 796);
}

// Grows the window by 200 x 150 and checks each control against its Follows flags. Controls
// without a flag must stay exactly where the layout puts them.
TEST_F(WindowTest, LargerWindowMovesOnlyWhatIsAnchored)
{
    Show();
    const int dw = 200, dh = 150;
    // The target is 1496 x 794.
    ResizeWindow(1296 + dw, 644 + dh);
    for (const ComponentRow& row : kComponents) {
        SCOPED_TRACE(row.Name);
        QWidget* c = row.Control(*form);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->x(), row.Left + (Has(row.Follows, 'X') ? dw : 0));
        EXPECT_EQ(c->y(), row.Top + (Has(row.Follows, 'Y') ? dh : 0));
        EXPECT_EQ(c->width(), row.Width + (Has(row.Follows, 'W') ? dw : 0));
        EXPECT_EQ(c->height(), row.Height + (Has(row.Follows, 'H') ? dh : 0));
    }
    // right() is the button's last pixel, so this gap counts the free pixels to the panel's edge.
    // Before the resize: 1294 - (667 + 300 - 1) - 1 = 327 and 1294 - (979 + 300 - 1) - 1 = 15. The
    // X flag keeps both gaps after widening.
    const int right = form->commandPanel->width();
    EXPECT_EQ(right - form->startGeneratorButton->geometry().right() - 1, 327);
    EXPECT_EQ(right - form->stopGeneratorButton->geometry().right() - 1, 15);
}

// Each caption label ends exactly Spacing pixels before its edit, is centred on it vertically,
// names it for screen readers, and its arrows sit flush against the edit.
TEST_F(WindowTest, EditLabelsStandLeftOfTheirEdits)
{
    Show();
    struct Case {
        QLineEdit* Edit;
        QLabel* Label;
        const char* Caption;
        int Spacing;
        UpDownArrows* Arrows;
    };
    const Case cases[] = {
        {form->bigRadiusEdit, form->bigRadiusLabel, "Radius großer Kreis", 12, form->bigRadiusArrows},
        {form->smallRadiusEdit, form->smallRadiusLabel, "Radius kleiner Kreis", 12, form->smallRadiusArrows},
        {form->penDistanceEdit, form->penDistanceLabel, "Abstand des Punktes P zum Mittlpunkt", 12,
         form->penDistanceArrows},
        {form->colorChangesEdit, form->colorChangesLabel, "Anzahl der Farbwechsel", 3, form->colorChangesArrows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(ShownText(c.Label), c.Caption);
        EXPECT_EQ(c.Label->buddy(), c.Edit);
        // right() + 1 is the first pixel past the label. Adding the spacing must give the edit's
        // x: 12 for the three radius edits, 3 for the colour count.
        EXPECT_EQ(c.Label->geometry().right() + 1 + c.Spacing, c.Edit->x());
        // The middles are doubled (2·y + height) to stay in integers. A difference of at most 1
        // means the centres lie within half a pixel of each other.
        const int labelMiddle = 2 * c.Label->y() + c.Label->height();
        const int editMiddle = 2 * c.Edit->y() + c.Edit->height();
        EXPECT_LE(std::abs(labelMiddle - editMiddle), 1);
        EXPECT_EQ(c.Label->size(), c.Label->sizeHint()) << "the label at its natural size";
        EXPECT_EQ(c.Edit->accessibleName().toStdString(), c.Caption) << "a screen reader names the edit by its label";
        // Its arrows step it and stand against its right edge.
        EXPECT_EQ(c.Arrows->edit(), c.Edit);
        // For bigRadiusEdit this is 248 + 80 = 328, the x of bigRadiusArrows in the table.
        EXPECT_EQ(c.Arrows->x(), c.Edit->geometry().right() + 1);
        EXPECT_EQ(c.Arrows->y(), c.Edit->y());
    }
}

// Lists and arrows have no caption, so they must carry a name set explicitly. The picture's inner
// widget is named as well as the view.
TEST_F(WindowTest, ControlsCarryAccessibleNames)
{
    Show();
    // Captioned controls are named by their captions (Qt's own rule); the
    // lists and the spinners have no caption of their own, but a name.
    for (QWidget* c : std::vector<QWidget*>{form->backgroundColorList, form->penColorList, form->bigRadiusArrows,
                                            form->colorChangesArrows, form->pictureView, form->bigRadiusEdit})
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->metaObject()->className();
    EXPECT_EQ(form->bigRadiusArrows->accessibleName().toStdString(), "Radius großer Kreis");
    EXPECT_EQ(form->pictureView->pictureWidget()->accessibleName().toStdString(), "Rollbild");
}

// Building the window draws nothing. The first show draws once and sets the random radius limit to
// 400. Later resizes, maximising and restoring keep both the count and the picture's pixels.
TEST_F(WindowTest, OnePictureAtStartAndNoneFromResizing)
{
    EXPECT_EQ(form->drawingsStarted(), 0) << "building the window draws nothing";
    EXPECT_FALSE(form->firstResizeDone());
    EXPECT_EQ(form->randomRadiusLimit(), 0);
    EXPECT_EQ(Picture().Width(), 0) << "the picture is empty until the first drawing";
    Show();
    Pump(50);
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_EQ(form->randomRadiusLimit(), 400);
    EXPECT_FALSE(form->isGeneratorRunning());
    TBitmap& bitmap = Picture();
    const int width = bitmap.Width(), height = bitmap.Height();
    // The product is cast to size_t before multiplying, so a large picture cannot overflow int.
    // The pixel words are copied now to compare after the resizes.
    const std::vector<std::uint32_t> pixels(bitmap.Bits(), bitmap.Bits() + static_cast<size_t>(width) * height);
    ResizeWindow(1500, 900);
    ResizeWindow(900, 500);
    form->showMaximized();
    Pump(20);
    form->showNormal();
    Pump(20);
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_EQ(bitmap.Width(), width);
    EXPECT_EQ(bitmap.Height(), height);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), bitmap.Bits()));
}

// The program shows its window maximised, as the application's start does;
// its first picture is made for the maximised view, and restoring the
// window returns to the layout's client area without drawing. The window
// tests run this on Wayland too, where the compositor sizes the window.
TEST_F(WindowTest, StartsMaximisedForTheMaximisedViewAndRestoresToTheLayoutsClientArea)
{
    QWidget* window = form;
    form->showCentred(true);
    QElapsedTimer timer;
    timer.start();
    // Waits up to 5 s for both the first resize and the maximised state. Both arrive
    // asynchronously, and on Wayland only when the compositor sizes the window. Pump(100) then
    // lets the remaining events run.
    while (!(form->firstResizeDone() && window->isMaximized()) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Pump(100);
    ASSERT_TRUE(form->firstResizeDone()) << "the window's first resize never came";
    EXPECT_TRUE(window->isMaximized());
    // Fails on a platform that ignored the maximise request, where the checks below would prove
    // nothing.
    EXPECT_NE(window->size(), QSize(1296, 644)) << "the window was never maximised";
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_EQ(Picture().Width(), 2 * form->pictureView->clientWidth()) << "a picture for the maximised view";
    EXPECT_EQ(Picture().Height(), 2 * form->pictureView->clientHeight());
    // The words are kept to show that restoring the window leaves the picture untouched.
    const PictureCopy first = CopyOfPicture();

    window->showNormal();
    timer.restart();
    // Restoring is asynchronous as well, so the loop waits until the layout size returns.
    while (window->size() != QSize(1296, 644) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Pump(100);
    EXPECT_EQ(window->size(), QSize(1296, 644));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_TRUE(CopyOfPicture().Words == first.Words) << "restoring changed the picture";
}

// Each case counts the drawings its action starts. The cases run in order on one window, and each
// expectation depends on the state the previous case left. For example, the second click on the
// epitrochoid draws nothing because it is already selected. The final checks confirm where the
// sequence ends.
TEST_F(WindowTest, WhichActionsDraw)
{
    Show();
    struct Case {
        const char* Action;
        std::function<void()> Do;
        int Drawings;
    };
    const Case cases[] = {
        {"select the epitrochoid", [&] { Click(KindButton(1)); }, 1},
        {"click the selected kind again", [&] { Click(KindButton(1)); }, 0},
        {"select the hypotrochoid", [&] { Click(KindButton(0)); }, 1},
        {"check impossible values", [&] { Click(form->impossibleValuesBox); }, 0},
        {"uncheck impossible values", [&] { Click(form->impossibleValuesBox); }, 0},
        {"uncheck automatic colour", [&] { Click(form->autoPenColorBox); }, 1},
        {"check automatic colour", [&] { Click(form->autoPenColorBox); }, 1},
        {"type into R", [&] { TypeOver(form->bigRadiusEdit, "300"); }, 0},
        {"type \"12\" over the count", [&] { TypeOver(form->colorChangesEdit, "12"); }, 2},
        {"delete the count", [&] { QTest::keyClick(form->colorChangesEdit, Qt::Key_A, Qt::ControlModifier);
                                   // Select-all and backspace empty the field in one edit.
                                   QTest::keyClick(form->colorChangesEdit, Qt::Key_Backspace); }, 1},
        {"type \"4\" into the empty count", [&] { TypeOver(form->colorChangesEdit, "4"); }, 1},
        {"Start", [&] { Click(form->drawButton); }, 1},
        {"the disabled stop button", [&] { Click(form->stopGeneratorButton); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        const int drawings = form->drawingsStarted();
        c.Do();
        // Pumping before counting lets a queued drawing start and be counted with its action.
        Pump();
        EXPECT_EQ(form->drawingsStarted() - drawings, c.Drawings);
    }
    EXPECT_EQ(KindIndex(), 0);
    EXPECT_EQ(Text(form->bigRadiusEdit), "300");
    EXPECT_EQ(Text(form->colorChangesEdit), "4");
}

// Each case sets an edit's text directly, steps it once and checks the text, the drawings and the
// position's range.
TEST_F(WindowTest, UpDownsStepFromTheEditsText)
{
    enum Action { UpArrow, DownArrow, UpKey, DownKey, ShiftUpKey };
    struct Case {
        int Which;                  // 1 ... 4
        const char* Before;
        Action Act;
        const char* After;
        int Drawings;
    };
    // Worked cases: "abc" cannot be read, so the step starts from the old position 280 and gives
    // 281. "1,2" reads as 12 after removing the grouping character, so up gives 13. R stays within
    // 0 ... 1000 and the count within 1 ... 64. Only a step that writes a new count text draws:
    // "64" up stays "64" and draws nothing.
    const Case cases[] = {
        {1, "1000", UpArrow, "1000", 0},
        {1, "0", DownArrow, "0", 0},
        {1, "999", UpArrow, "1000", 0},
        {1, "400", UpArrow, "401", 0},   // from the text, not the old position
        {1, "abc", UpArrow, "281", 0},   // from the old position, 280
        {1, "", DownKey, "279", 0},
        {1, "5000", UpArrow, "1000", 0},
        {1, "-5", DownArrow, "0", 0},
        {1, " 12 ", UpKey, "13", 0},     // blanks at both ends
        {1, "1,2", UpArrow, "13", 0},    // the digit-grouping character
        {1, "300", ShiftUpKey, "300", 0},  // a modifier makes it no step
        {2, "120", UpArrow, "121", 0},
        {3, "75", DownKey, "74", 0},
        {4, "4", UpArrow, "5", 1},
        {4, "4", DownKey, "3", 1},
        {4, "64", UpArrow, "64", 0},
        {4, "1", DownArrow, "1", 0},
        {4, "0", DownArrow, "1", 1},     // clamped into 1 ... 64 and written
        {4, "99", UpKey, "64", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("arrows " + std::to_string(c.Which) + " \"" + c.Before + "\"");
        // A fresh window each time, so that the old position is the layout's.
        BuildWindow();
        Show();
        UpDownArrows* const ups[] = {form->bigRadiusArrows, form->smallRadiusArrows, form->penDistanceArrows, form->colorChangesArrows};
        UpDownArrows* u = ups[c.Which - 1];
        // SetText changes the text without stepping, so the step below reads it from the text.
        SetText(u->edit(), c.Before);
        const int drawings = form->drawingsStarted();
        switch (c.Act) {
        case UpArrow: Click(u->upButton()); break;
        case DownArrow: Click(u->downButton()); break;
        case UpKey: QTest::keyClick(u->edit(), Qt::Key_Up); break;
        case DownKey: QTest::keyClick(u->edit(), Qt::Key_Down); break;
        case ShiftUpKey: QTest::keyClick(u->edit(), Qt::Key_Up, Qt::ShiftModifier); break;
        }
        Pump();
        EXPECT_EQ(Text(u->edit()), c.After);
        EXPECT_EQ(form->drawingsStarted() - drawings, c.Drawings);
        // Whatever the text held, the stored position stays inside the arrows' range.
        EXPECT_GE(u->position(), u->minimum());
        EXPECT_LE(u->position(), u->maximum());
    }
}

TEST_F(WindowTest, SteppedRadiusIsReadByTheNextDrawing)
{
    Show();
    // With r = 1000, R = 1000 draws r = R unchanged; R = 999 would cut r back.
    SetText(form->bigRadiusEdit, "999");
    SetText(form->smallRadiusEdit, "1000");
    SetText(form->penDistanceEdit, "0");
    // Stepping 999 up gives R = 1000, equal to r, so the drawing must keep r = 1000 instead of
    // cutting it back.
    Click(form->bigRadiusArrows->upButton());
    ASSERT_EQ(Text(form->bigRadiusEdit), "1000");
    Click(form->drawButton);
    EXPECT_EQ(Text(form->smallRadiusEdit), "1000");
    // The trace of the drawing records the stepped 1000, not the 999 typed before the step.
    EXPECT_EQ(form->lastTrace().Steps[0], 1000);
}

// The start-up picture: the first resize draws the layout's curve.
TEST_F(MainWindowTest, FirstResizeDrawsTheStartUpCurve)
{
    EXPECT_EQ(form->drawingsStarted(), 0) << "building the window draws nothing";
    // The first show's resize starts exactly one drawing, for the layout's values R = 280, r =
    // 120, d = 75.
    Show();
    EXPECT_EQ(form->drawingsStarted(), 1);
    // Both trace entries are pinned to fixed values, so any change to the layout's values or to
    // the drawing shows up here.
    EXPECT_EQ(form->lastTrace().Steps[0], 43964);
    EXPECT_EQ(form->lastTrace().Steps[1], 43964);
    // The start-up picture is made at twice the view's client width.
    EXPECT_EQ(Picture().Width(), 2 * form->pictureView->clientWidth());
    // More than 1000 lit pixels shows that a curve was actually drawn, not just an empty picture
    // of the right size.
    EXPECT_GT(CountLitPixels(Picture()), 1000);
}

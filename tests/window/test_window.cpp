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

constexpr int kNone = -2;  // the control has no such state

struct ComponentRow {
    const char* Name;
    const char* Class;
    const char* Parent;
    int Left, Top, Width, Height;
    int TabOrder;
    const char* Text;  // caption, or an edit's text
    bool Enabled;
    int Checked;    // 0, 1 or kNone
    int ItemIndex;  // or kNone
    // How the bounds follow a larger window: 'W' wider, 'H' taller,
    // 'X' moves right, 'Y' moves down, each by the window's growth.
    const char* Follows;
};

const ComponentRow kComponents[] = {
    {"pnlTop", "TPanel", "frmMainForm", 0, 0, 1296, 200, 0, "", true, kNone, kNone, "W"},
    {"lbeRBigCircle", "QLineEdit", "pnlTop", 248, 24, 80, 23, 0, "280", true, kNone, kNone, ""},
    {"lbeRSmallCircle", "QLineEdit", "pnlTop", 248, 56, 80, 23, 1, "120", true, kNone, kNone, ""},
    {"lbeDistanzInSmallCircle", "QLineEdit", "pnlTop", 248, 88, 80, 23, 2, "75", true, kNone, kNone, ""},
    {"rgrKind", "TRadioGroup", "pnlTop", 368, 24, 233, 87, 4, "Art der Grafik", true, kNone, 0, ""},
    {"UpDown1", "UpDownArrows", "pnlTop", 328, 24, 17, 23, 10, "", true, kNone, kNone, ""},
    {"UpDown2", "UpDownArrows", "pnlTop", 328, 56, 17, 23, 11, "", true, kNone, kNone, ""},
    {"UpDown3", "UpDownArrows", "pnlTop", 328, 88, 17, 23, 12, "", true, kNone, kNone, ""},
    {"clbColor", "ColorList", "pnlTop", 744, 24, 100, 128, 5, "", true, kNone, 0, ""},
    {"lblColor", "TLabel", "pnlTop", 632, 28, 95, 15, -1, "Hintergrundfarbe:", true, kNone, kNone, ""},
    {"clbVGColor", "ColorList", "pnlTop", 976, 24, 100, 128, 6, "", true, kNone, 0, ""},
    {"lblVGColor", "TLabel", "pnlTop", 864, 28, 97, 15, -1, "Vordergrundfarbe:", true, kNone, kNone, ""},
    {"cbxVBAutoColor", "QCheckBox", "pnlTop", 1104, 24, 181, 19, 7, "Vordergrundfarbe automatisch", true, 1, kNone,
     ""},
    {"cbxFastDraw", "QCheckBox", "pnlTop", 1104, 52, 119, 19, 8, "Schnelles Zeichnen", true, 1, kNone, ""},
    {"pnlBottom", "TPanel", "pnlTop", 1, 159, 1294, 40, 13, "", true, kNone, kNone, "W"},
    {"Button1", "QPushButton", "pnlBottom", 667, 8, 300, 25, 2, "Start der automatische Erzeugung", true, kNone, kNone,
     "X"},
    {"Button2", "QPushButton", "pnlBottom", 979, 8, 300, 25, 3, "Stop der automatische Erzeugung", false, kNone, kNone,
     "X"},
    {"Button3", "QPushButton", "pnlBottom", 8, 8, 300, 25, 0, "Start", true, kNone, kNone, ""},
    {"Button4", "QPushButton", "pnlBottom", 320, 8, 300, 25, 1, "Grafik löschen", true, kNone, kNone, ""},
    {"lbeCountColorChange", "QLineEdit", "pnlTop", 1232, 88, 32, 23, 9, "4", true, kNone, kNone, ""},
    {"UpDown4", "UpDownArrows", "pnlTop", 1264, 88, 17, 23, 14, "", true, kNone, kNone, ""},
    {"cbxImpossible", "QCheckBox", "pnlTop", 159, 120, 186, 19, 3, "Unmögliche Angaben zulassen?", true, 0, kNone, ""},
    {"pnlClient", "TPanel", "frmMainForm", 0, 200, 1296, 404, 1, "", true, kNone, kNone, "WH"},
    {"sbxRollbild", "TScrollBox", "pnlClient", 1, 1, 1294, 402, 0, "", true, kNone, kNone, "WH"},
    {"pnlRealBottom", "TPanel", "frmMainForm", 0, 604, 1296, 40, 2, "", true, kNone, kNone, "WY"},
    {"Button5", "QPushButton", "pnlRealBottom", 8, 8, 300, 25, 0, "Grafik einpassen", true, kNone, kNone, ""},
    {"Button6", "QPushButton", "pnlRealBottom", 320, 8, 300, 25, 1, "Grafik kopieren", true, kNone, kNone, ""},
    {"Button7", "QPushButton", "pnlRealBottom", 632, 8, 300, 25, 2, "Grafik speichern", true, kNone, kNone, ""},
};

bool Has(const char* flags, char c) { return std::string(flags).find(c) != std::string::npos; }

// The text the control's widget shows.
std::string ShownText(TControl* c)
{
    if (auto* edit = dynamic_cast<QLineEdit*>(c))
        return edit->Text();
    QWidget* w = c->Handle();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    return "";
}

}  // namespace

TEST_F(WindowTest, EveryComponentAsTheLayoutSays)
{
    Show();
    EXPECT_EQ(form->Caption(), "Rollbild");
    EXPECT_EQ(form->windowTitle().toStdString(), "Rollbild");
    EXPECT_EQ(form->Width(), 1296);
    EXPECT_EQ(form->Height(), 644);
    for (const ComponentRow& row : kComponents) {
        SCOPED_TRACE(row.Name);
        TControl* c = Control(row.Name);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->ClassName(), row.Class);
        EXPECT_EQ(ParentName(c), row.Parent);
        EXPECT_EQ(c->Left(), row.Left);
        EXPECT_EQ(c->Top(), row.Top);
        EXPECT_EQ(c->Width(), row.Width);
        EXPECT_EQ(c->Height(), row.Height);
        EXPECT_EQ(c->TabOrder(), row.TabOrder);
        EXPECT_EQ(ShownText(c), row.Text);
        EXPECT_EQ(c->Enabled(), row.Enabled);
        EXPECT_TRUE(c->Visible());
        if (row.Checked != kNone) {
            EXPECT_EQ(dynamic_cast<QCheckBox*>(c)->Checked(), row.Checked == 1);
        }
        if (row.ItemIndex != kNone) {
            if (auto* g = dynamic_cast<TRadioGroup*>(c)) {
                EXPECT_EQ(g->ItemIndex(), row.ItemIndex);
            } else {
                EXPECT_EQ(dynamic_cast<ColorList*>(c)->ItemIndex(), row.ItemIndex);
            }
        }
    }
    // The image fills the scroll box's client area, the picture sized for it.
    EXPECT_EQ(form->pictureView->clientWidth(), 1290);
    EXPECT_EQ(form->pictureView->clientHeight(), 398);
    // The scroll bars page by the visible extent and keep their positions
    // within 0 ... picture - visible extent, read off the widget toolkit's
    // own scroll area.
    auto* area = static_cast<QScrollArea*>(form->pictureView);
    const QSize visible = area->viewport()->size();
    EXPECT_EQ(form->sbxRollbild->HorzScrollBar().Page(), visible.width());
    EXPECT_EQ(form->sbxRollbild->VertScrollBar().Page(), visible.height());
    ScrollTo(100000, 100000);
    EXPECT_EQ(HorzPosition(), 2580 - visible.width());
    EXPECT_EQ(VertPosition(), 796 - visible.height());
    ScrollTo(-5, -5);
    EXPECT_EQ(HorzPosition(), 0);
    EXPECT_EQ(VertPosition(), 0);
    EXPECT_FALSE(form->pictureView->isFitted());
    EXPECT_EQ(form->pictureView->bitmap().Width(), 2580);
    EXPECT_EQ(form->pictureView->bitmap().Height(), 796);
    EXPECT_EQ(form->rgrKind->ItemCount(), 2);
    EXPECT_EQ(form->rgrKind->Item(0), "Hypozykloiden (Kleines Rad innen)");
    EXPECT_EQ(form->rgrKind->Item(1), "Epizykloiden (Kleines Rad außen)");
    EXPECT_EQ(form->impossibleValuesBox->Alignment(), taLeftJustify);
    for (TPanel* p : {form->parameterPanel, form->commandPanel, form->picturePanel, form->pictureCommandPanel})
        EXPECT_EQ(p->BevelOuter(), bvLowered) << p->Name();
    EXPECT_EQ(form->SavePictureDialog->DefaultExt(), ".bmp");
}

TEST_F(WindowTest, LargerWindowMovesOnlyWhatIsAnchored)
{
    Show();
    const int dw = 200, dh = 150;
    ResizeWindow(1296 + dw, 644 + dh);
    for (const ComponentRow& row : kComponents) {
        SCOPED_TRACE(row.Name);
        TControl* c = Control(row.Name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Left(), row.Left + (Has(row.Follows, 'X') ? dw : 0));
        EXPECT_EQ(c->Top(), row.Top + (Has(row.Follows, 'Y') ? dh : 0));
        EXPECT_EQ(c->Width(), row.Width + (Has(row.Follows, 'W') ? dw : 0));
        EXPECT_EQ(c->Height(), row.Height + (Has(row.Follows, 'H') ? dh : 0));
    }
    const int right = form->commandPanel->Width();
    EXPECT_EQ(right - (form->startGeneratorButton->Left() + form->startGeneratorButton->Width()), 327);
    EXPECT_EQ(right - (form->stopGeneratorButton->Left() + form->stopGeneratorButton->Width()), 15);
}

TEST_F(WindowTest, EditLabelsStandLeftOfTheirEdits)
{
    Show();
    struct Case {
        QLineEdit* Edit;
        const char* Label;
        int Spacing;
    };
    const Case cases[] = {
        {form->bigRadiusEdit, "Radius großer Kreis", 12},
        {form->smallRadiusEdit, "Radius kleiner Kreis", 12},
        {form->penDistanceEdit, "Abstand des Punktes P zum Mittlpunkt", 12},
        {form->colorChangesEdit, "Anzahl der Farbwechsel", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TLabel& label = c.Edit->EditLabel();
        EXPECT_EQ(label.Caption(), c.Label);
        EXPECT_EQ(ShownText(&label), c.Label);
        EXPECT_EQ(c.Edit->LabelSpacing(), c.Spacing);
        EXPECT_EQ(c.Edit->LabelPosition(), lpLeft);
        EXPECT_EQ(label.Left() + label.Width() + c.Spacing, c.Edit->Left());
        const int labelMiddle = 2 * label.Top() + label.Height();
        const int editMiddle = 2 * c.Edit->Top() + c.Edit->Height();
        EXPECT_LE(std::abs(labelMiddle - editMiddle), 1);
        EXPECT_GT(label.Width(), 0);
        EXPECT_EQ(c.Edit->AccessibleName(), c.Label) << "a screen reader names the edit by its label";
    }
    // Each up-down stands against its edit's right edge.
    for (UpDownArrows* u : {form->bigRadiusArrows, form->smallRadiusArrows, form->penDistanceArrows, form->colorChangesArrows}) {
        SCOPED_TRACE(u->Name());
        ASSERT_NE(u->edit(), nullptr);
        EXPECT_EQ(u->Left(), u->edit()->Left() + u->edit()->Width());
        EXPECT_EQ(u->Top(), u->edit()->Top());
    }
}

TEST_F(WindowTest, ControlsCarryAccessibleNames)
{
    Show();
    struct Case {
        TControl* Control;
        const char* Name;
    };
    const Case cases[] = {
        {form->rgrKind, "Art der Grafik"},
        {form->autoPenColorBox, "Vordergrundfarbe automatisch"},
        {form->fastDrawingBox, "Schnelles Zeichnen"},
        {form->impossibleValuesBox, "Unmögliche Angaben zulassen?"},
        {form->startGeneratorButton, "Start der automatische Erzeugung"},
        {form->drawButton, "Start"},
        {form->saveButton, "Grafik speichern"},
        {form->backgroundColorLabel, "Hintergrundfarbe:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Control->AccessibleName(), c.Name);
    // The lists and the spinners have no caption of their own, but a name.
    for (TControl* c : std::vector<TControl*>{form->backgroundColorList, form->penColorList, form->bigRadiusArrows, form->colorChangesArrows})
        EXPECT_FALSE(c->AccessibleName().empty()) << c->Name();
}

TEST_F(WindowTest, OnePictureAtStartAndNoneFromResizing)
{
    EXPECT_EQ(form->drawingsStarted(), 0) << "building the window draws nothing";
    EXPECT_FALSE(form->firstResizeDone());
    EXPECT_EQ(form->randomRadiusLimit(), 0);
    EXPECT_EQ(form->pictureView->bitmap().Width(), 0) << "the picture is empty until the first drawing";
    Show();
    Pump(50);
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_EQ(form->randomRadiusLimit(), 400);
    EXPECT_FALSE(form->isGeneratorRunning());
    TBitmap& bitmap = form->pictureView->bitmap();
    const int width = bitmap.Width(), height = bitmap.Height();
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
    form->Show(true);
    QElapsedTimer timer;
    timer.start();
    while (!(form->firstResizeDone() && window->isMaximized()) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Pump(100);
    ASSERT_TRUE(form->firstResizeDone()) << "the window's first resize never came";
    EXPECT_TRUE(window->isMaximized());
    EXPECT_NE(window->size(), QSize(1296, 644)) << "the window was never maximised";
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_EQ(Picture().Width(), 2 * form->pictureView->clientWidth()) << "a picture for the maximised view";
    EXPECT_EQ(Picture().Height(), 2 * form->pictureView->clientHeight());
    const PictureCopy first = CopyOfPicture();

    window->showNormal();
    timer.restart();
    while (window->size() != QSize(1296, 644) && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Pump(100);
    EXPECT_EQ(window->size(), QSize(1296, 644));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_TRUE(CopyOfPicture().Words == first.Words) << "restoring changed the picture";
}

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
                                   QTest::keyClick(form->colorChangesEdit, Qt::Key_Backspace); }, 1},
        {"type \"4\" into the empty count", [&] { TypeOver(form->colorChangesEdit, "4"); }, 1},
        {"Start", [&] { Click(form->drawButton); }, 1},
        {"the disabled stop button", [&] { Click(form->stopGeneratorButton); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        const int drawings = form->drawingsStarted();
        c.Do();
        Pump();
        EXPECT_EQ(form->drawingsStarted() - drawings, c.Drawings);
    }
    EXPECT_EQ(KindIndex(), 0);
    EXPECT_EQ(Text(form->bigRadiusEdit), "300");
    EXPECT_EQ(Text(form->colorChangesEdit), "4");
}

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
        SCOPED_TRACE("UpDown" + std::to_string(c.Which) + " \"" + c.Before + "\"");
        // A fresh window each time, so that the old position is the layout's.
        BuildWindow();
        Show();
        UpDownArrows* const ups[] = {form->bigRadiusArrows, form->smallRadiusArrows, form->penDistanceArrows, form->colorChangesArrows};
        UpDownArrows* u = ups[c.Which - 1];
        u->edit()->SetText(c.Before);
        const int drawings = form->drawingsStarted();
        switch (c.Act) {
        case UpArrow: Click(u->upButton()); break;
        case DownArrow: Click(u->downButton()); break;
        case UpKey: QTest::keyClick(u->edit()->Handle(), Qt::Key_Up); break;
        case DownKey: QTest::keyClick(u->edit()->Handle(), Qt::Key_Down); break;
        case ShiftUpKey: QTest::keyClick(u->edit()->Handle(), Qt::Key_Up, Qt::ShiftModifier); break;
        }
        Pump();
        EXPECT_EQ(u->edit()->Text(), c.After);
        EXPECT_EQ(form->drawingsStarted() - drawings, c.Drawings);
        EXPECT_GE(u->Position(), u->Min());
        EXPECT_LE(u->Position(), u->Max());
    }
}

TEST_F(WindowTest, SteppedRadiusIsReadByTheNextDrawing)
{
    Show();
    // With r = 1000, R = 1000 draws r = R unchanged; R = 999 would cut r back.
    SetText(form->bigRadiusEdit, "999");
    SetText(form->smallRadiusEdit, "1000");
    SetText(form->penDistanceEdit, "0");
    Click(form->bigRadiusArrows->upButton());
    ASSERT_EQ(Text(form->bigRadiusEdit), "1000");
    Click(form->drawButton);
    EXPECT_EQ(Text(form->smallRadiusEdit), "1000");
    EXPECT_EQ(form->lastTrace().Steps[0], 1000);
}

class UnstoredForm : public TForm {
public:
    explicit UnstoredForm(TComponent* owner) : TForm(owner) {}
    static const char* StoredClassName() { return "TUnstoredForm"; }
};

TEST_F(WindowTest, AFormClassWithoutStoredLayoutCannotBeCreated)
{
    ASSERT_TRUE(RequireDerivedFormResource);
    UnstoredForm* created = nullptr;
    EXPECT_THROW(Application->CreateForm(created), EResNotFound);
    EXPECT_EQ(Application->MainForm(), form) << "the main window stays";
}

// The start-up picture: the first resize draws the layout's curve.
TEST_F(MainWindowTest, FirstResizeDrawsTheStartUpCurve)
{
    EXPECT_EQ(form->drawingsStarted(), 0) << "building the window draws nothing";
    Show();
    EXPECT_EQ(form->drawingsStarted(), 1);
    EXPECT_EQ(form->lastTrace().Steps[0], 43964);
    EXPECT_EQ(form->lastTrace().Steps[1], 43964);
    EXPECT_EQ(Picture().Width(), 2 * form->pictureView->clientWidth());
    EXPECT_GT(CountLitPixels(Picture()), 1000);
}

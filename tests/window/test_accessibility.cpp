// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as a screen reader meets it: the accessibility tree of the
// real window read through Qt's accessibility interface, the same objects the
// desktop's assistive-technology bus is given. Every object a user can focus
// or press carries a name and the role of its control; Tab walks the focus
// stops in the layout's order.

#include "Fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace {

std::string NameOf(QAccessibleInterface* i) { return i->text(QAccessible::Name).toStdString(); }
std::string DescriptionOf(QAccessibleInterface* i) { return i->text(QAccessible::Description).toStdString(); }

bool HasAction(QAccessibleInterface* i, const QString& action)
{
    QAccessibleActionInterface* a = i->actionInterface();
    return a && a->actionNames().contains(action);
}

// What a user can operate: a focus stop, or something to press or toggle.
bool Operable(QAccessibleInterface* i)
{
    return i->state().focusable || HasAction(i, QAccessibleActionInterface::pressAction()) ||
           HasAction(i, QAccessibleActionInterface::toggleAction());
}

// Every object below root (root included), parents before their children.
void Walk(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out)
{
    out.push_back(root);
    for (int k = 0; k < root->childCount(); ++k)
        if (QAccessibleInterface* child = root->child(k))
            Walk(child, out);
}

const char* const kScrollBoxDescription = "Mit den Pfeiltasten verschieben Sie den sichtbaren Ausschnitt der Grafik.";

struct OperableRow {
    QAccessible::Role Role;
    const char* Name;
    bool Focusable;           // a Tab stop
    const char* Description;  // what a screen reader adds after the name
    int Items;                // rows of a list, each an item of its own
};

// Every operable object of the window but the lists' rows, which the list's
// row counts for.
const OperableRow kOperable[] = {
    {QAccessible::EditableText, "Radius großer Kreis", true, "", 0},
    {QAccessible::EditableText, "Radius kleiner Kreis", true, "", 0},
    {QAccessible::EditableText, "Abstand des Punktes P zum Mittlpunkt", true, "", 0},
    {QAccessible::EditableText, "Anzahl der Farbwechsel", true, "", 0},
    {QAccessible::Button, "Radius großer Kreis erhöhen", false, "", 0},
    {QAccessible::Button, "Radius großer Kreis verringern", false, "", 0},
    {QAccessible::Button, "Radius kleiner Kreis erhöhen", false, "", 0},
    {QAccessible::Button, "Radius kleiner Kreis verringern", false, "", 0},
    {QAccessible::Button, "Abstand des Punktes P zum Mittlpunkt erhöhen", false, "", 0},
    {QAccessible::Button, "Abstand des Punktes P zum Mittlpunkt verringern", false, "", 0},
    {QAccessible::Button, "Anzahl der Farbwechsel erhöhen", false, "", 0},
    {QAccessible::Button, "Anzahl der Farbwechsel verringern", false, "", 0},
    {QAccessible::RadioButton, "Hypozykloiden (Kleines Rad innen)", true, "", 0},
    {QAccessible::RadioButton, "Epizykloiden (Kleines Rad außen)", true, "", 0},
    {QAccessible::List, "Hintergrundfarbe:", true, "", 51},
    {QAccessible::List, "Vordergrundfarbe:", true, "", 51},
    {QAccessible::CheckBox, "Vordergrundfarbe automatisch", true, "", 0},
    {QAccessible::CheckBox, "Schnelles Zeichnen", true, "", 0},
    {QAccessible::CheckBox, "Unmögliche Angaben zulassen?", true, "", 0},
    {QAccessible::Button, "Start", true, "", 0},
    {QAccessible::Button, "Grafik löschen", true, "", 0},
    {QAccessible::Button, "Start der automatische Erzeugung", true, "", 0},
    {QAccessible::Button, "Stop der automatische Erzeugung", true, "", 0},
    // The scroll box: Qt gives a scroll area the generic client role.
    {QAccessible::Client, "Grafik", true, kScrollBoxDescription, 0},
    {QAccessible::Button, "Grafik einpassen", true, "", 0},
    {QAccessible::Button, "Grafik kopieren", true, "", 0},
    {QAccessible::Button, "Grafik speichern", true, "", 0},
};

class AccessibilityTest : public MainWindowTest {
protected:
    QAccessibleInterface* Root() { return QAccessible::queryAccessibleInterface(form); }

    // The one object of the tree with this role and name, or null.
    QAccessibleInterface* Find(QAccessible::Role role, const std::string& name)
    {
        std::vector<QAccessibleInterface*> all;
        Walk(Root(), all);
        QAccessibleInterface* found = nullptr;
        for (QAccessibleInterface* i : all)
            if (i->role() == role && NameOf(i) == name) {
                EXPECT_EQ(found, nullptr) << "two objects named " << name;
                found = i;
            }
        return found;
    }

    // Shows the window and makes it the active one, so that it takes keys.
    void ShowActive()
    {
        Show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
};

TEST_F(AccessibilityTest, EveryOperableObjectHasItsNameAndRole)
{
    Show();
    ASSERT_NE(Root(), nullptr);
    std::vector<QAccessibleInterface*> all;
    Walk(Root(), all);

    std::map<std::string, int> met;  // table row name -> times met
    std::map<QAccessibleInterface*, int> rowsOfList;
    for (QAccessibleInterface* i : all) {
        if (!Operable(i))
            continue;
        const std::string name = NameOf(i);
        EXPECT_FALSE(name.empty()) << "an operable object of role " << i->role() << " has no name";
        if (i->role() == QAccessible::ListItem && i->parent() && i->parent()->role() == QAccessible::List) {
            ++rowsOfList[i->parent()];
            continue;
        }
        const OperableRow* row = nullptr;
        for (const OperableRow& r : kOperable)
            if (name == r.Name && i->role() == r.Role)
                row = &r;
        if (!row) {
            ADD_FAILURE() << "unexpected operable object: role " << i->role() << ", name \"" << name << "\"";
            continue;
        }
        SCOPED_TRACE(row->Name);
        ++met[row->Name];
        EXPECT_EQ(bool(i->state().focusable), row->Focusable);
        EXPECT_EQ(DescriptionOf(i), row->Description);
        if (row->Items > 0) {
            EXPECT_EQ(i->childCount(), row->Items);
        }
    }
    for (const OperableRow& r : kOperable) {
        EXPECT_EQ(met[r.Name], 1) << r.Name;
        if (r.Items > 0) {
            QAccessibleInterface* list = Find(r.Role, r.Name);
            ASSERT_NE(list, nullptr) << r.Name;
            EXPECT_EQ(rowsOfList[list], r.Items) << r.Name;
            // The rows read as the colours they show.
            EXPECT_EQ(NameOf(list->child(0)), "clBlack");
            EXPECT_EQ(NameOf(list->child(r.Items - 1)), "clForm");
        }
    }
}

TEST_F(AccessibilityTest, ArrowsStepTheFieldTheirNameSays)
{
    Show();
    struct Case {
        QLineEdit* Edit;
        const char* Up;
        const char* Down;
        const char* AfterUp;
        const char* AfterUpDown;
    };
    const Case cases[] = {
        {form->bigRadiusEdit, "Radius großer Kreis erhöhen", "Radius großer Kreis verringern", "281", "280"},
        {form->smallRadiusEdit, "Radius kleiner Kreis erhöhen", "Radius kleiner Kreis verringern", "121", "120"},
        {form->penDistanceEdit, "Abstand des Punktes P zum Mittlpunkt erhöhen",
         "Abstand des Punktes P zum Mittlpunkt verringern", "76", "75"},
        {form->colorChangesEdit, "Anzahl der Farbwechsel erhöhen", "Anzahl der Farbwechsel verringern", "5", "4"},
    };
    // The press action a screen reader offers clicks the arrow (the click
    // lands a moment later, as the button is released).
    auto press = [&](const char* name, QLineEdit* edit, const char* expected) {
        QAccessibleInterface* arrow = Find(QAccessible::Button, name);
        ASSERT_NE(arrow, nullptr) << name;
        ASSERT_NE(arrow->actionInterface(), nullptr) << name;
        arrow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(edit) == expected; }, 5000))
            << name << ": the edit reads " << Text(edit);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Up);
        press(c.Up, c.Edit, c.AfterUp);
        press(c.Down, c.Edit, c.AfterUpDown);
    }
    // Every other field kept its text.
    EXPECT_EQ(Text(form->bigRadiusEdit), "280");
    EXPECT_EQ(Text(form->colorChangesEdit), "4");
}

TEST_F(AccessibilityTest, TabWalksTheFocusStopsInTheLayoutsOrder)
{
    ShowActive();
    struct Stop {
        QAccessible::Role Role;
        const char* Name;
    };
    // The disabled "Stop der automatische Erzeugung" is passed over; the
    // radio group is one stop, at its selected item.
    const Stop stops[] = {
        {QAccessible::EditableText, "Radius großer Kreis"},
        {QAccessible::EditableText, "Radius kleiner Kreis"},
        {QAccessible::EditableText, "Abstand des Punktes P zum Mittlpunkt"},
        {QAccessible::CheckBox, "Unmögliche Angaben zulassen?"},
        {QAccessible::RadioButton, "Hypozykloiden (Kleines Rad innen)"},
        {QAccessible::List, "Hintergrundfarbe:"},
        {QAccessible::List, "Vordergrundfarbe:"},
        {QAccessible::CheckBox, "Vordergrundfarbe automatisch"},
        {QAccessible::CheckBox, "Schnelles Zeichnen"},
        {QAccessible::EditableText, "Anzahl der Farbwechsel"},
        {QAccessible::Button, "Start"},
        {QAccessible::Button, "Grafik löschen"},
        {QAccessible::Button, "Start der automatische Erzeugung"},
        {QAccessible::Client, "Grafik"},
        {QAccessible::Button, "Grafik einpassen"},
        {QAccessible::Button, "Grafik kopieren"},
        {QAccessible::Button, "Grafik speichern"},
        {QAccessible::EditableText, "Radius großer Kreis"},  // and round again
    };
    form->bigRadiusEdit->setFocus();
    Pump();
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.Name);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(NameOf(i), stop.Name);
        EXPECT_EQ(i->role(), stop.Role);
        EXPECT_TRUE(i->state().focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
}

TEST_F(AccessibilityTest, PictureFocusStopScrollsWithTheArrowKeys)
{
    ShowActive();
    QAccessibleInterface* box = Find(QAccessible::Client, "Grafik");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(DescriptionOf(box), kScrollBoxDescription);
    ASSERT_TRUE(HasAction(box, QAccessibleActionInterface::setFocusAction()));
    box->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    ASSERT_EQ(QApplication::focusWidget(), form->pictureView);

    // The image inside is shown, not operated.
    QAccessibleInterface* image = QAccessible::queryAccessibleInterface(form->pictureView->pictureWidget());
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->state().focusable);
    EXPECT_FALSE(Operable(image));

    // What the description promises: the arrow keys move the visible part.
    PictureView* view = form->pictureView;
    struct Case {
        Qt::Key Key;
        int Dx, Dy;  // sign of the move
    };
    const Case cases[] = {{Qt::Key_Right, 1, 0}, {Qt::Key_Down, 0, 1}, {Qt::Key_Left, -1, 0}, {Qt::Key_Up, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        const int x = view->horizontalPosition(), y = view->verticalPosition();
        QTest::keyClick(QApplication::focusWidget(), c.Key);
        EXPECT_EQ((view->horizontalPosition() > x) - (view->horizontalPosition() < x), c.Dx);
        EXPECT_EQ((view->verticalPosition() > y) - (view->verticalPosition() < y), c.Dy);
        EXPECT_EQ(QApplication::focusWidget(), form->pictureView) << "the focus stays on the picture";
    }
}

}  // namespace

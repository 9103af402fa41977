// SPDX-License-Identifier: GPL-3.0-or-later

// The real-program tests click where the window's stored layout puts the
// controls (tests/harness/LayoutPlaces.h), reading the table the window is
// built from without the window. Here the real window, laid out by the
// toolkit at the layout's size and at the sizes of large screens, has at
// each of those spots the control the tests mean, and every control at the
// place read from the layout, to the pixel.

#include "Fixture.h"
#include "LayoutPlaces.h"

#include <QTest>
#include <QToolButton>

#include <string>

namespace {

using realprogram::ClientSize;
using realprogram::PlaceOf;
using realprogram::Spot;

// Client areas: the layout's own, a maximised window on a 1600 x 1000
// screen under a window manager, and a 4K screen without one.
const ClientSize kClients[] = {{1296, 644}, {1600, 946}, {3840, 2160}};

enum class Where { Middle, UpArrow };

struct HitCase {
    const char* Control;
    Where How;
};

const HitCase kHits[] = {
    {"Button1", Where::Middle}, {"Button2", Where::Middle}, {"Button3", Where::Middle},
    {"Button4", Where::Middle}, {"Button5", Where::Middle}, {"Button6", Where::Middle},
    {"Button7", Where::Middle}, {"UpDown1", Where::UpArrow}, {"UpDown2", Where::UpArrow},
    {"UpDown3", Where::UpArrow}, {"UpDown4", Where::UpArrow},
};

class LayoutPlacesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show();
    }

    void UseClient(ClientSize client)
    {
        ResizeWindow(client.Width, client.Height);
        ASSERT_EQ(form->width(), client.Width);
        ASSERT_EQ(form->height(), client.Height);
    }

    // What a user's click at the spot of the client area reaches.
    QWidget* At(Spot spot) { return form->childAt(spot.x, spot.y); }

    // A user's click at the spot, on whatever is there.
    void ClickAt(Spot spot)
    {
        QWidget* hit = At(spot);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(form, QPoint(spot.x, spot.y)));
        Pump();
    }

    QWidget* Target(const HitCase& c)
    {
        TComponent* component = form->FindComponent(c.Control);
        if (c.How == Where::UpArrow)
            return dynamic_cast<UpDownArrows&>(*component).UpButton();
        return dynamic_cast<TControl&>(*component).Handle();
    }
};

}  // namespace

// Every control of the window's panels lies where the places read from the
// layout say, to the pixel.
TEST_F(LayoutPlacesTest, EveryControlIsWhereTheLayoutPutsIt)
{
    for (const ClientSize client : kClients) {
        UseClient(client);
        for (const TComponentSpec& spec : MainFormResource().Components) {
            auto* control = dynamic_cast<TControl*>(form->FindComponent(spec.Name));
            if (!control || spec.Parent == "sbxRollbild")
                continue;  // the dialog; the picture, which the scroll box sizes to itself
            SCOPED_TRACE(spec.Name + " at " + std::to_string(client.Width) + " x " + std::to_string(client.Height));
            const QWidget* widget = control->Handle();
            const QPoint at = widget->mapTo(form, QPoint(0, 0));
            const realprogram::Place place = PlaceOf(spec.Name, client);
            EXPECT_EQ(QRect(place.Left, place.Top, place.Width, place.Height), QRect(at, widget->size()));
        }
    }
}

TEST_F(LayoutPlacesTest, ButtonsAndArrowsAreWhereTheLayoutPutsThem)
{
    for (const ClientSize client : kClients) {
        UseClient(client);
        for (const HitCase& c : kHits) {
            SCOPED_TRACE(std::string(c.Control) + " at " + std::to_string(client.Width) + " x " +
                         std::to_string(client.Height));
            const realprogram::Place place = PlaceOf(c.Control, client);
            const Spot spot = c.How == Where::Middle ? realprogram::Middle(place) : realprogram::UpArrow(place);
            EXPECT_EQ(At(spot), Target(c)) << "at " << spot.x << ", " << spot.y;
        }
    }
}

// The items of the kind's group: a click on each selects it.
TEST_F(LayoutPlacesTest, AClickOnAKindsPlaceSelectsIt)
{
    ASSERT_EQ(realprogram::ItemCount("rgrKind"), 2);
    for (const ClientSize client : kClients) {
        UseClient(client);
        for (int item : {1, 0}) {
            SCOPED_TRACE("item " + std::to_string(item) + " at " + std::to_string(client.Width));
            ClickAt(realprogram::RadioItem(PlaceOf("rgrKind", client), item, 2));
            EXPECT_EQ(KindIndex(), item);
        }
    }
}

// The fast-draw box: a click on its square unchecks it, one more checks it
// again (a short curve, r = R, so that the live drawing between is short).
TEST_F(LayoutPlacesTest, AClickOnTheFastDrawBoxsSquareSwitchesIt)
{
    SetText(form->smallRadiusEdit, Text(form->bigRadiusEdit));
    for (const ClientSize client : kClients) {
        UseClient(client);
        SCOPED_TRACE(std::to_string(client.Width) + " x " + std::to_string(client.Height));
        const Spot square = realprogram::CheckBoxSquare(PlaceOf("cbxFastDraw", client));
        ASSERT_EQ(At(square), form->fastDrawingBox);
        ClickAt(square);
        EXPECT_FALSE(form->fastDrawingBox->isChecked());
        ClickAt(square);
        EXPECT_TRUE(form->fastDrawingBox->isChecked());
    }
}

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
#include <variant>

namespace {

using realprogram::ClientSize;
using realprogram::PlaceOf;
using realprogram::Spot;

// Client areas: the layout's own, a maximised window on a 1600 x 1000
// screen under a window manager, and a 4K screen without one.
const ClientSize kClients[] = {{1296, 644}, {1600, 946}, {3840, 2160}};

using W = MainWindow;

// A button's middle, where a click presses it.
struct ButtonHit {
    const char* Name;
    QPushButton* W::*Button;
};
const ButtonHit kButtons[] = {
    {"startGeneratorButton", &W::startGeneratorButton}, {"stopGeneratorButton", &W::stopGeneratorButton},
    {"drawButton", &W::drawButton},   {"clearButton", &W::clearButton},
    {"fitButton", &W::fitButton},     {"copyButton", &W::copyButton},
    {"saveButton", &W::saveButton},
};
// An up-down's upper half, where a click steps up.
struct ArrowsHit {
    const char* Name;
    UpDownArrows* W::*Arrows;
};
const ArrowsHit kArrows[] = {
    {"bigRadiusArrows", &W::bigRadiusArrows},
    {"smallRadiusArrows", &W::smallRadiusArrows},
    {"penDistanceArrows", &W::penDistanceArrows},
    {"colorChangesArrows", &W::colorChangesArrows},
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

    static std::string Where(const char* name, ClientSize client)
    {
        return std::string(name) + " at " + std::to_string(client.Width) + " x " + std::to_string(client.Height);
    }
};

}  // namespace

// Every control of the window's panels lies where the places read from the
// layout say, to the pixel.
TEST_F(LayoutPlacesTest, EveryControlIsWhereTheLayoutPutsIt)
{
    const auto rows = StoredLayout<MainWindow>::controls();
    for (const ClientSize client : kClients) {
        UseClient(client);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // The labels stand beside their edits, at their natural sizes.
            if (const auto* label = std::get_if<LabelRow<MainWindow>>(&rows[row].control); label && label->edit)
                continue;
            const QWidget* widget = std::visit([&](const auto& c) -> const QWidget* { return form->*c.member; },
                                               rows[row].control);
            SCOPED_TRACE(Where(widget->metaObject()->className(), client) + ", row " + std::to_string(row));
            const QPoint at = widget->mapTo(form, QPoint(0, 0));
            const realprogram::Place place = realprogram::PlaceOfRow(row, client);
            EXPECT_EQ(QRect(place.Left, place.Top, place.Width, place.Height), QRect(at, widget->size()));
        }
    }
}

TEST_F(LayoutPlacesTest, ButtonsAndArrowsAreWhereTheLayoutPutsThem)
{
    for (const ClientSize client : kClients) {
        UseClient(client);
        for (const ButtonHit& c : kButtons) {
            SCOPED_TRACE(Where(c.Name, client));
            const Spot spot = realprogram::Middle(PlaceOf(c.Button, client));
            EXPECT_EQ(At(spot), form->*c.Button) << "at " << spot.x << ", " << spot.y;
        }
        for (const ArrowsHit& c : kArrows) {
            SCOPED_TRACE(Where(c.Name, client));
            const Spot spot = realprogram::UpArrow(PlaceOf(c.Arrows, client));
            EXPECT_EQ(At(spot), (form->*c.Arrows)->upButton()) << "at " << spot.x << ", " << spot.y;
        }
    }
}

// The items of the kind's group: a click on each selects it.
TEST_F(LayoutPlacesTest, AClickOnAKindsPlaceSelectsIt)
{
    ASSERT_EQ(realprogram::KindCount(), 2);
    for (const ClientSize client : kClients) {
        UseClient(client);
        for (int item : {1, 0}) {
            SCOPED_TRACE("item " + std::to_string(item) + " at " + std::to_string(client.Width));
            ClickAt(realprogram::RadioItem(PlaceOf(&MainWindow::kindBox, client), item, 2));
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
        const Spot square = realprogram::CheckBoxSquare(PlaceOf(&MainWindow::fastDrawingBox, client));
        ASSERT_EQ(At(square), form->fastDrawingBox);
        ClickAt(square);
        EXPECT_FALSE(form->fastDrawingBox->isChecked());
        ClickAt(square);
        EXPECT_TRUE(form->fastDrawingBox->isChecked());
    }
}

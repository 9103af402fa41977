// SPDX-License-Identifier: GPL-3.0-or-later

// The drawing command and the events that come while it draws: handled as
// it goes, a nested drawing dropped, the picture hidden while it is counted.

#include "DrawingTest.h"
#include "Fixture.h"
#include "EventWatch.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// An event handler that runs while a drawing may be in progress, and what it saw.
struct Interruption {
    bool Ran = false;
    bool SawBusy = false;
    bool SawFinished = false;
    int DrawingsInside = 0;
};

TEST_F(DrawingTest, LiveDrawingHandlesEventsAndDropsNestedDrawings)
{
    struct Case {
        bool Live;
        bool ChangeKind;  // the handler also leaves the kind choice with no kind
    };
    const Case cases[] = {{true, false}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Live ? "live" : "fast") + (c.ChangeKind ? ", no kind" : ""));
        form->fastDrawingBox->setChecked(!c.Live);  // this draws once, in its own mode
        ASSERT_EQ(form->isFastDrawing(), !c.Live);
        ScrollTo(0, 0);
        Interruption seen;
        QTimer::singleShot(0, form, [&] {
            seen.Ran = true;
            seen.SawBusy = form->isDrawing();
            seen.SawFinished = form->lastTrace().Finished;
            const int before = form->drawingsStarted();
            Click(form->drawButton);               // a nested drawing
            SetText(form->colorChangesEdit, "9");  // another one
            if (c.ChangeKind)
                ClearKind();
            seen.DrawingsInside = form->drawingsStarted() - before;
        });
        const int drawings = form->drawingsStarted();
        Start();
        Pump();
        ASSERT_TRUE(seen.Ran);
        if (c.Live) {
            EXPECT_TRUE(seen.SawBusy) << "handled during the drawing";
            EXPECT_FALSE(seen.SawFinished);
            EXPECT_EQ(seen.DrawingsInside, 0) << "nested drawings are dropped";
        } else {
            EXPECT_FALSE(seen.SawBusy) << "fast drawing handles no events";
            EXPECT_TRUE(seen.SawFinished);
        }
        if (c.ChangeKind) {
            EXPECT_EQ(KindIndex(), 0);
            EXPECT_LT(form->lastTrace().Steps[0], kStartUpSteps);
            EXPECT_EQ(form->lastTrace().Steps[1], 0);
        } else if (c.Live) {
            EXPECT_EQ(form->lastTrace().Steps[0], kStartUpSteps);
            EXPECT_EQ(form->lastTrace().Steps[1], kStartUpSteps);
        }
        EXPECT_GE(form->drawingsStarted(), drawings + 1);
        EXPECT_FALSE(form->isDrawing());
        ExpectSizedAndScrolled();
        SetText(form->colorChangesEdit, "4");
    }
}

TEST_F(DrawingTest, FastDrawingHidesThePictureDuringTheCountingPassOnly)
{
    struct Case {
        const char* R;
        bool Fails;
    };
    const Case cases[] = {{"280", false}, {"0", true}, {"inf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.R);
        // Every hide and show of the image, with the passes done at that moment.
        std::vector<std::pair<QEvent::Type, std::pair<int, int>>> log;
        EventWatch hook(form->pictureView->pictureWidget(), [&](QObject*, QEvent* e) {
            if (e->type() == QEvent::Hide || e->type() == QEvent::Show)
                log.push_back({e->type(), {form->lastTrace().Steps[0], form->lastTrace().Steps[1]}});
            return false;
        });
        SetFields(c.R, "120", "75");
        Start();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].first, QEvent::Hide);
        EXPECT_EQ(log[1].first, QEvent::Show);
        EXPECT_NE(log[1].second.first, 0) << "shown at the end of the counting pass";
        EXPECT_EQ(log[1].second.second, 0);
        if (!c.Fails) {
            EXPECT_EQ(log[1].second.first, kStartUpSteps);
        }
        EXPECT_TRUE(form->pictureView->isPictureVisible());
    }
    // Live drawing leaves the picture visible throughout.
    form->fastDrawingBox->setChecked(false);
    SetFields("120", "120", "75");
    int hides = 0;
    EventWatch hook(form->pictureView->pictureWidget(), [&](QObject*, QEvent* e) {
        hides += e->type() == QEvent::Hide;
        return false;
    });
    Start();
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(form->pictureView->isPictureVisible());
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The automatic generation driven from inside its loop: the generator's
// sleep replaced by a scripted sleeper, the tick count that seeds it fixed.

#include "Fixture.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A wait is 50 sleeps; after a curve the next one comes at sleep 50k + 1.
inline constexpr int kSleepsPerWait = 50;
// Ends a generator that a fault keeps running, so a failing test fails
// instead of hanging.
inline constexpr int kSafetySleeps = 20000;

struct Triple {
    std::string R, r, d;
    bool operator==(const Triple&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Triple& t)
{
    return os << "(R " << t.R << ", r " << t.r << ", d " << t.d << ")";
}

class GeneratorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show();
        SetSleepFunction([this](std::uint32_t ms) { OnSleep(ms); });
        SetTickCountFunction([this] { return tick; });
        // Every text written into a parameter field, in order.
        WatchField(form->bigRadiusEdit, 'R');
        WatchField(form->smallRadiusEdit, 'r');
        WatchField(form->penDistanceEdit, 'd');
    }

    void TearDown() override
    {
        ExpectButtonsMatchAutoRun("at the end");
        MainWindowTest::TearDown();
    }

    void WatchField(QLineEdit* edit, char which)
    {
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [this, which](const QString& text) {
                             if (watching)
                                 writes.push_back({which, text.toStdString()});
                         });
    }

    void OnSleep(std::uint32_t ms)
    {
        ++sleeps;
        EXPECT_EQ(ms, 100u);
        ExpectButtonsMatchAutoRun("during the wait");
        if (script)
            script(sleeps);
        if (sleeps >= kSafetySleeps && !form->isClosing()) {
            ADD_FAILURE() << "the generator did not stop";
            form->close();
        }
    }

    void ExpectButtonsMatchAutoRun(const char* when)
    {
        EXPECT_EQ(form->isGeneratorRunning(), !form->startGeneratorButton->isEnabled() && form->stopGeneratorButton->isEnabled())
            << when << ": AutoRun " << form->isGeneratorRunning() << ", Button1 enabled " << form->startGeneratorButton->isEnabled()
            << ", Button2 enabled " << form->stopGeneratorButton->isEnabled();
    }

    Triple Fields() const
    {
        return {Text(form->bigRadiusEdit), Text(form->smallRadiusEdit), Text(form->penDistanceEdit)};
    }

    // The generator's own picks of each iteration: the first three texts
    // written after a drawing (or the start), which must be R, r, d in order.
    std::vector<Triple> GeneratedTriples()
    {
        std::vector<Triple> out;
        for (size_t i = 0; i < writes.size();) {
            if (i + 2 >= writes.size() || writes[i].first != 'R' || writes[i + 1].first != 'r' ||
                writes[i + 2].first != 'd') {
                ADD_FAILURE() << "texts not written in the order R, r, d at write " << i;
                return out;
            }
            out.push_back({writes[i].second, writes[i + 1].second, writes[i + 2].second});
            i += 3;
            // The drawing command's cut-backs of r and d follow.
            while (i < writes.size() && writes[i].first != 'R')
                ++i;
        }
        return out;
    }

    // Makes the curve of the fields a small one (r = R), so live drawings
    // done by the checks themselves stay short.
    void UseShortCurve()
    {
        Type(form->bigRadiusEdit, "100");
        Type(form->smallRadiusEdit, "100");
        Type(form->penDistanceEdit, "30");
    }

    // Empties the three fields as a user would; these typed texts are not
    // the generator's.
    void EmptyFields()
    {
        watching = false;
        Type(form->bigRadiusEdit, "");
        Type(form->smallRadiusEdit, "");
        Type(form->penDistanceEdit, "");
        watching = true;
    }

    // Runs `action` once from the message pump of a drawing in progress.
    void DuringDrawing(std::function<void()> action)
    {
        auto* timer = new QTimer(form);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
            if (!form->isDrawing())
                return;
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start();
    }

    // Runs `action` from the next round of the message pump, as a user's
    // click made during a sleep is handled.
    void AtNextPump(std::function<void()> action) { QTimer::singleShot(0, form, action); }

    void StartGenerator() { Click(form->startGeneratorButton); }
    void StopGenerator() { Click(form->stopGeneratorButton); }

    int sleeps = 0;
    std::function<void(int)> script;
    std::uint64_t tick = 4711;
    std::vector<std::pair<char, std::string>> writes;
    bool watching = true;
};

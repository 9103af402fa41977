// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Shared support of the tracer tests: a host that answers the tracer's
// questions as a test sets them, and a picture to draw into. No window, no
// application object.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PictureCopy.h"
#include "PointStream.h"
#include "Runtime.h"
#include "Tracer.h"

// The point stream's thread count for a test, restored to the default
// however the test ends.
struct ThreadCount {
    explicit ThreadCount(unsigned n) { trace::PointStream::SetThreads(n); }
    ~ThreadCount() { trace::PointStream::SetThreads(0); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;
};

// The answers a window would give, as plain fields: the kind choice's
// index (0, 1, or another for none) and the count's text as the window
// reads them; OnPump runs at every step of a live drawing, where a window
// handles its events.
class FakeHost : public trace::TTracerHost {
public:
    int KindIndex = 0;
    bool Fast = true;
    bool Auto = true;
    TColor Pen = 0x0000FF;  // red
    std::string CountText = "4";
    bool IsTerminated = false;
    std::function<void()> OnPump;

    int Pumps = 0;
    int KindResets = 0;
    // Every hide (false) and show (true) of the picture, with the step
    // counts of both passes at that moment.
    struct Visibility {
        bool Visible;
        std::int32_t Steps0, Steps1;
    };
    std::vector<Visibility> VisibilityLog;
    const trace::TTraceStats* Stats = nullptr;

    std::optional<trace::TCurveKind> Kind() override
    {
        if (KindIndex == 0)
            return trace::TCurveKind::Hypotrochoid;
        if (KindIndex == 1)
            return trace::TCurveKind::Epitrochoid;
        return std::nullopt;
    }
    void ResetKind() override
    {
        ++KindResets;
        KindIndex = 0;
    }
    bool FastDraw() override { return Fast; }
    bool AutoColor() override { return Auto; }
    TColor PenColor() override { return Pen; }
    std::optional<std::int32_t> ColorChanges() override
    {
        std::int32_t n = 0;
        return TryStrToInt(CountText, n) ? std::optional<std::int32_t>(n) : std::nullopt;
    }
    void ProcessMessages() override
    {
        ++Pumps;
        if (OnPump)
            OnPump();
    }
    bool Terminated() override { return IsTerminated; }
    void SetPictureVisible(bool visible) override
    {
        VisibilityLog.push_back({visible, Stats ? Stats->Steps[0] : -1, Stats ? Stats->Steps[1] : -1});
    }
};

struct CurveText {
    double R, r, d;
};

class TracerTest : public ::testing::Test {
protected:
    TracerTest() { host.Stats = &stats; }

    // A black picture of the size the window gives it at its layout size.
    void SetUp() override { ClearPicture(); }
    void ClearPicture()
    {
        picture.Clear();
        picture.SetSize(2580, 796);
    }

    // Draws the curve around the picture's centre, or (dx, dy) from it.
    // Returns the class name of the error the drawing ended with, or ""
    // when it ended normally.
    const char* Draw(const CurveText& c, bool batched = true, std::int64_t stepLimit = -1, std::int32_t dx = 0,
                     std::int32_t dy = 0);

    std::int32_t CentreX() const { return picture.Width() / 2; }
    std::int32_t CentreY() const { return picture.Height() / 2; }

    TBitmap picture;
    FakeHost host;
    trace::TTraceStats stats;
};

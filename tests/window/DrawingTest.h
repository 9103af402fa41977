// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window shown, for the drawing command's tests.

#include "Fixture.h"

#include <cstdint>

// The steps of the curve drawn at the start, in each pass.
inline constexpr std::int32_t kStartUpSteps = 43964;

class DrawingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show();
    }

    // The picture is twice the view and the view is scrolled to its middle.
    void ExpectSizedAndScrolled()
    {
        EXPECT_EQ(Picture().Width(), 2 * form->pictureView->clientWidth());
        EXPECT_EQ(Picture().Height(), 2 * form->pictureView->clientHeight());
        EXPECT_EQ(HorzPosition(), Picture().Width() / 4);
        EXPECT_EQ(VertPosition(), Picture().Height() / 4);
    }

    void Start() { Click(form->drawButton); }
};

// SPDX-License-Identifier: GPL-3.0-or-later

// Fast drawing computes its points in batches on both cores; the pictures,
// step counts and faults it gives must be exactly those of drawing the
// same curve step by step, with every sine and cosine routine the
// processor has. The step table behind the batches gives every step the t
// of the running sum.

#include "TracerFixture.h"

#include "SinCos.h"
#include "StepTable.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Curve {
    const char* Name;
    CurveText Text;
    int Kind;
    bool Long;  // tens of millions of steps
};

const Curve kCurves[] = {
    {"start-up hypotrochoid", {280, 120, 75}, 0, false},
    {"epitrochoid", {160, 50, 40}, 1, false},
    {"circle (r = 0)", {200, 0, 50}, 0, false},
    {"wheel as large as the circle", {150, 150, 60}, 0, false},
    {"epitrochoid with r > R", {60, 170, 190}, 1, false},
    {"negative radii", {-90, 35, -20}, 0, false},
    {"far outside the picture (x beyond 2^31)", {3e9, 0, 50}, 0, false},
    {"runs to the limit of t", {10000000, 3, 3}, 0, true},
    // x = 6e18 (1 - cos t) leaves the 64-bit range after about 2100 steps.
    {"overflow in the middle", {6e18, 0, -6e18}, 0, false},
    {"R = 0", {0, 20, 10}, 0, false},
};

struct Result {
    PictureCopy Picture;
    std::int32_t Steps[2];
    bool Finished;
    const char* Error;
    int ColorChanges;
};

const char* const kVariants[] = {"sse2", "avx2", "avx512f"};

}  // namespace

class BatchedDrawingTest : public TracerTest {
protected:
    void TearDown() override { fp::SelectSinCosVariant(active.c_str()); }

    Result DrawFresh(const Curve& c, bool batched, bool autoColor)
    {
        ClearPicture();
        host.KindIndex = c.Kind;
        host.Auto = autoColor;
        host.Pen = 0x0000FF;
        host.CountText = std::string("7");  // assigning the literal trips a false GCC 12 -Wrestrict warning
        Result res;
        res.Error = Draw(c.Text, batched);
        res.Picture = PictureCopy::Of(picture);
        res.Steps[0] = stats.Steps[0];
        res.Steps[1] = stats.Steps[1];
        res.Finished = stats.Finished;
        res.ColorChanges = stats.ColorChanges;
        return res;
    }

    static void ExpectSame(const Result& batched, const Result& stepwise)
    {
        EXPECT_EQ(batched.Steps[0], stepwise.Steps[0]);
        EXPECT_EQ(batched.Steps[1], stepwise.Steps[1]);
        EXPECT_EQ(batched.Finished, stepwise.Finished);
        EXPECT_STREQ(batched.Error, stepwise.Error);
        EXPECT_EQ(batched.ColorChanges, stepwise.ColorChanges);
        EXPECT_TRUE(batched.Picture == stepwise.Picture) << "the pictures differ";
    }

    const std::string active = fp::SinCosVariant();
};

TEST_F(BatchedDrawingTest, BatchesGiveThePicturesOfStepByStepDrawing)
{
    int variants = 0;
    for (const char* variant : kVariants) {
        if (!fp::SelectSinCosVariant(variant))
            continue;  // the processor lacks it
        ++variants;
        for (const Curve& c : kCurves) {
            // One run of 63 million steps step by step is enough.
            if (c.Long && variant != active)
                continue;
            for (bool autoColor : {true, false}) {
                if (c.Long && !autoColor)
                    continue;
                SCOPED_TRACE(std::string(variant) + ", " + c.Name + (autoColor ? ", automatic colours" : ", fixed colour"));
                const Result stepwise = DrawFresh(c, false, autoColor);
                const Result batched = DrawFresh(c, true, autoColor);
                ExpectSame(batched, stepwise);
            }
        }
    }
    EXPECT_GE(variants, 1);
}

// The vector unit picks the sine's argument reduction for a whole vector:
// an angle beside one above 1e14 is reduced another way than alone, and its
// sine can differ in the last bit. So the step-by-step pass computes each
// step beside the neighbours the batches give it. Found by the tracer
// fuzzer: with these radii the last bit moves a pixel.
TEST_F(BatchedDrawingTest, EachStepIsComputedBesideTheNeighboursOfItsBatch)
{
    Result results[2];
    for (bool batched : {false, true}) {
        picture.Clear();
        picture.SetSize(125, 125);
        host.CountText = std::string("4");
        results[batched].Error = Draw({-634, 6e18, 6e18}, batched, 381);
        results[batched].Picture = PictureCopy::Of(picture);
        results[batched].Steps[0] = stats.Steps[0];
        results[batched].Steps[1] = stats.Steps[1];
        results[batched].Finished = stats.Finished;
        results[batched].ColorChanges = stats.ColorChanges;
    }
    EXPECT_GT(results[0].Picture.Lit(), 0);
    ExpectSame(results[1], results[0]);
}

// The bound the fuzzer draws with ends both kinds of pass at the same step.
TEST_F(BatchedDrawingTest, AStepLimitEndsBothKindsOfPassAlike)
{
    const Curve& limitCurve = kCurves[7];
    for (std::int64_t limit : {1, 999, 1000, 4096, 4097, 70000}) {
        SCOPED_TRACE(limit);
        Result results[2];
        for (bool batched : {false, true}) {
            ClearPicture();
            host.KindIndex = limitCurve.Kind;
            results[batched].Error = Draw(limitCurve.Text, batched, limit);
            results[batched].Picture = PictureCopy::Of(picture);
            results[batched].Steps[0] = stats.Steps[0];
            results[batched].Steps[1] = stats.Steps[1];
            results[batched].Finished = stats.Finished;
            results[batched].ColorChanges = stats.ColorChanges;
        }
        EXPECT_EQ(results[0].Steps[0], limit);
        EXPECT_EQ(results[0].Steps[1], limit);
        ExpectSame(results[1], results[0]);
    }
}

TEST_F(BatchedDrawingTest, CurveThatNeverClosesRunsEachPassToTheLimit)
{
    const Result res = DrawFresh(kCurves[7], true, true);
    EXPECT_EQ(res.Steps[0], 31415927);
    EXPECT_EQ(res.Steps[1], 31415927);
    EXPECT_TRUE(res.Finished);
}

TEST_F(BatchedDrawingTest, LiveDrawingGivesThePictureOfFastDrawing)
{
    const Curve& c = kCurves[1];
    const Result fast = DrawFresh(c, true, true);
    host.Fast = false;
    const Result live = DrawFresh(c, true, true);
    EXPECT_EQ(host.Pumps, live.Steps[0] + live.Steps[1]) << "events handled after every step";
    ExpectSame(live, fast);
}

// The step table gives every step the t that the running sum gives.
TEST(StepTableTest, MatchesTheRunningSumForEveryStep)
{
    const trace::StepTable& table = trace::StepTable::Instance();
    double t = 0.0;
    std::int64_t k = 1;
    std::vector<double> batch(4096);
    for (; k <= table.LimitStep() + 1; ++k) {
        if ((k - 1) % 4096 == 0)
            table.Fill(k, 4096, batch.data());
        const double fromTable = batch[static_cast<size_t>((k - 1) % 4096)];
        if (fromTable != t) {
            ADD_FAILURE() << "step " << k << ": " << fromTable << " != " << t;
            break;
        }
        t += 0.001;
    }
    EXPECT_EQ(table.LimitStep(), 31415927);
    EXPECT_EQ(table.FirstStepBeyondOne(), 1000);
    EXPECT_GT(table.T(table.LimitStep() + 1), 31415.926535897932);
    EXPECT_LE(table.T(table.LimitStep()), 31415.926535897932);
}

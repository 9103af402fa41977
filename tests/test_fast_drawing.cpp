// Fast drawing computes its points in batches on both cores; the pictures,
// step counts and fields it leaves must be exactly those of drawing the same
// curve step by step.

#include "Fixture.h"

#include "StepTable.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The three sizes are texts, typed into the window's edit fields as a user would; Kind is the
// index given to rgrKind and Impossible sets cbxImpossible.
struct Curve {
    const char* Name;
    const char* R;
    const char* r;
    const char* d;
    int Kind;
    bool Impossible;
};

// The tests below pick entries by position, kCurves[0], [1], [5] and [6], so inserting or
// reordering entries changes what those tests draw.
const Curve kCurves[] = {
    {"start-up hypotrochoid", "280", "120", "75", 0, false},
    {"epitrochoid", "160", "50", "40", 1, false},
    {"circle (r = 0)", "200", "0", "50", 0, false},
    {"wheel as large as the circle", "150", "150", "60", 0, false},
    {"epitrochoid r > R allowed", "60", "170", "190", 1, true},
    {"runs to the limit of t", "10000000", "3", "3", 0, false},
    // x = 6e18 (1 - cos t) leaves the 64-bit range after about 2100 steps.
    {"overflow in the middle", "6e18", "0", "-6e18", 0, true},
    {"R = 0", "0", "20", "10", 0, false},
};

// What one drawing leaves behind: the picture's pixels, both passes' step counts, whether the
// trace finished, and the texts of r and d with the kind index, which the drawing itself may
// change.
struct Result {
    std::vector<std::uint32_t> Pixels;
    std::int32_t Steps[2];
    bool Finished;
    std::string r, d;
    int Kind;
};

}  // namespace

class FastDrawingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Show();
    }

    // Fills every input, clears the picture and picks the drawing mode, then starts the drawing
    // one of two ways: by setting rgrKind when kindIndex differs from its index, which draws on
    // its own, or else by calling its click handler.
    Result Draw(const Curve& c, bool batched, bool autoColor, int kindIndex,
                const std::function<void()>& beforeDrawing = nullptr)
    {
        form->cbxFastDraw->SetChecked(true);
        form->cbxVBAutoColor->SetChecked(autoColor);
        form->cbxImpossible->SetChecked(c.Impossible);
        form->clbVGColor->SetItemIndex(9);  // clRed
        form->lbeCountColorChange->SetText("7");
        form->lbeRBigCircle->SetText(c.R);
        form->lbeRSmallCircle->SetText(c.r);
        form->lbeDistanzInSmallCircle->SetText(c.d);
        form->Button4Click(nullptr);  // a fresh black picture
        // Only this drawing runs in the chosen mode; batched passes are switched back on right
        // after it, so whatever draws next starts batched.
        form->SetBatchedPasses(batched);
        // Runs after the mode is set and before the drawing, so a test can change window state
        // that the drawing should leave untouched.
        if (beforeDrawing)
            beforeDrawing();
        if (kindIndex != form->rgrKind->ItemIndex())
            form->rgrKind->SetItemIndex(kindIndex);  // draws
        else
            form->rgrKindClick(nullptr);
        form->SetBatchedPasses(true);
        TBitmap& b = form->imgRollbild->Picture().Bitmap();
        Result res;
        // Bits() is read as Width() times Height() 32-bit pixels and copied whole, so later
        // drawings cannot change this snapshot.
        res.Pixels.assign(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
        res.Steps[0] = form->LastTrace().Steps[0];
        res.Steps[1] = form->LastTrace().Steps[1];
        res.Finished = form->LastTrace().Finished;
        res.r = form->lbeRSmallCircle->Text();
        res.d = form->lbeDistanzInSmallCircle->Text();
        res.Kind = form->rgrKind->ItemIndex();
        EXPECT_FALSE(form->Busy());
        EXPECT_TRUE(form->imgRollbild->Visible());
        return res;
    }
};

TEST_F(FastDrawingTest, BatchesGiveThePicturesOfStepByStepDrawing)
{
    for (const Curve& c : kCurves) {
        const bool longCurve = std::strcmp(c.Name, "runs to the limit of t") == 0;
        for (bool autoColor : {true, false}) {
            if (longCurve && !autoColor)
                continue;  // one run of 63 million steps step by step is enough
            SCOPED_TRACE(std::string(c.Name) + (autoColor ? ", automatic colours" : ", fixed colour"));
            // Both kinds of each curve: the selector is set before drawing.
            form->rgrKind->SetItemIndex(c.Kind);
            Result stepwise = Draw(c, false, autoColor, c.Kind);
            Result batched = Draw(c, true, autoColor, c.Kind);
            EXPECT_EQ(batched.Steps[0], stepwise.Steps[0]);
            EXPECT_EQ(batched.Steps[1], stepwise.Steps[1]);
            EXPECT_EQ(batched.Finished, stepwise.Finished);
            EXPECT_EQ(batched.r, stepwise.r);
            EXPECT_EQ(batched.d, stepwise.d);
            ASSERT_EQ(batched.Pixels.size(), stepwise.Pixels.size());
            // EXPECT_TRUE on == reports only that the pictures differ, instead of printing every
            // pixel of both.
            EXPECT_TRUE(batched.Pixels == stepwise.Pixels) << "the pictures differ";
        }
    }
}

TEST_F(FastDrawingTest, CurveThatNeverClosesRunsEachPassToTheLimit)
{
    form->rgrKind->SetItemIndex(0);
    // kCurves[5] never closes, so both the counting and the plotting pass stop at the step table's
    // limit, the same 31415927 checked by StepTableTest.
    Result res = Draw(kCurves[5], true, true, 0);
    EXPECT_EQ(res.Steps[0], 31415927);
    EXPECT_EQ(res.Steps[1], 31415927);
}

TEST_F(FastDrawingTest, OverflowInTheMiddleEndsTheCountingPassAtThatStep)
{
    form->rgrKind->SetItemIndex(0);
    int moved = -1;
    // The scroll bar may clamp the new position, so moved records the position it actually took;
    // the check that it is above 0 shows the bar really moved.
    Result res = Draw(kCurves[6], true, true, 0, [&] {
        const int before = form->sbxRollbild->HorzScrollBar().Position();
        form->sbxRollbild->HorzScrollBar().SetPosition(before + 7);
        moved = form->sbxRollbild->HorzScrollBar().Position();
    });
    EXPECT_GT(moved, 0);
    // The curve's own comment puts the overflow near step 2100; these bounds bracket it without
    // fixing the exact step.
    EXPECT_GT(res.Steps[0], 1000);
    EXPECT_LT(res.Steps[0], 3000);
    EXPECT_EQ(res.Steps[1], 0) << "the plotting pass never ran";
    EXPECT_FALSE(res.Finished);
    EXPECT_EQ(form->sbxRollbild->HorzScrollBar().Position(), moved) << "an error leaves the scroll positions";
}

TEST_F(FastDrawingTest, InvalidKindIndexIsResetAndDrawsNothing)
{
    // Setting the index fires the drawing itself; the tracer resets it.
    Result res = Draw(kCurves[0], true, true, -1);
    EXPECT_EQ(res.Kind, 0);
    // A count of 1 with no plotting step means the counting pass stopped at once and nothing was
    // drawn.
    EXPECT_EQ(res.Steps[0], 1);
    EXPECT_EQ(res.Steps[1], 0);
}

TEST_F(FastDrawingTest, LiveDrawingGivesTheSamePictureAsFastDrawing)
{
    const Curve& c = kCurves[1];
    form->rgrKind->SetItemIndex(c.Kind);
    Result fast = Draw(c, true, true, c.Kind);
    form->cbxFastDraw->SetChecked(false);  // draws live once with the same fields
    TBitmap& b = form->imgRollbild->Picture().Bitmap();
    form->Button4Click(nullptr);
    // The picture was cleared just before, so the live pixels compared below come only from this
    // drawing.
    form->rgrKindClick(nullptr);
    EXPECT_FALSE(form->FastDraw());
    EXPECT_EQ(form->LastTrace().Steps[0], fast.Steps[0]);
    std::vector<std::uint32_t> live(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
    EXPECT_TRUE(live == fast.Pixels) << "live and fast pictures differ";
}

// The step table gives every step the t that the running sum gives.
TEST(StepTableTest, MatchesTheRunningSumForEveryStep)
{
    const trace::StepTable& table = trace::StepTable::Instance();
    double t = 0.0;
    std::int64_t k = 1;
    std::vector<double> batch(4096);
    // The loop also covers the step just past LimitStep; the table is refilled every 4096 steps,
    // at k = 1, 4097, 8193 and so on, with step k at index (k - 1) % 4096.
    for (; k <= table.LimitStep() + 1; ++k) {
        if ((k - 1) % 4096 == 0)
            table.Fill(k, 4096, batch.data());
        const double fromTable = batch[static_cast<size_t>((k - 1) % 4096)];
        // The comparison is exact, so the table must give the rounding of adding 0.001 again and
        // again, which is why t here is built by the same running sum rather than computed from k.
        if (fromTable != t) {
            ADD_FAILURE() << "step " << k << ": " << fromTable << " != " << t;
            break;
        }
        t += 0.001;
    }
    EXPECT_EQ(table.LimitStep(), 31415927);
    EXPECT_EQ(table.FirstStepBeyondOne(), 1000);
    // LimitStep is the last step whose t does not exceed 31415.926535897932; the step after it
    // does.
    EXPECT_GT(table.T(table.LimitStep() + 1), 31415.926535897932);
    EXPECT_LE(table.T(table.LimitStep()), 31415.926535897932);
}

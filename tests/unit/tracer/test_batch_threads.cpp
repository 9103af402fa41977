// SPDX-License-Identifier: GPL-3.0-or-later

// The points of a fast pass are computed on as many threads as the process
// may use and handed out in step order as changes of pixel: whatever the
// thread count, every point, the fault step and the first return to the
// start point are those of the step-by-step computation, and so are the
// pictures.

#include "TracerFixture.h"

#include "PointStream.h"
#include "StepTable.h"
#include "UsableCores.h"

#include <string>
#include <vector>

namespace {

std::vector<unsigned> ThreadCounts()
{
    std::vector<unsigned> counts = {1, 2, 3};
    const unsigned all = rt::UsableCores();
    if (all > 3)
        counts.push_back(all);
    counts.push_back(2 * all + 1);  // more threads than cores, to mix the order chunks finish in
    return counts;
}

// What a stream handed out, step by step: each chunk's first point and
// its changes of pixel give the point of every step, up to the pass's end
// at a return or a fault.
struct StreamResult {
    std::vector<std::int32_t> X, Y;
    std::int64_t FaultAt = -1, FirstReturn = -1;
};

StreamResult ReadStream(const trace::TCurve& curve, trace::TCurveKind kind, std::int64_t lastStep)
{
    StreamResult res;
    trace::PointStream stream(curve, kind, lastStep, nullptr, true);
    std::int64_t expectFirst = 1;
    while (!stream.AtEnd()) {
        const trace::PointChunk& chunk = stream.Next();
        EXPECT_EQ(chunk.First, expectFirst) << "chunks in step order";
        expectFirst = chunk.Last + 1;
        std::int64_t end = chunk.Last;
        if (chunk.FirstReturn >= 0)
            end = chunk.FirstReturn;
        else if (chunk.FaultAt >= 0)
            end = chunk.FaultAt - 1;
        std::int32_t x = chunk.FirstX, y = chunk.FirstY;
        std::int32_t change = 0;
        for (std::int64_t k = chunk.First; k <= end; ++k) {
            if (change < chunk.Changes && chunk.First + chunk.Offset[change] == k) {
                EXPECT_TRUE(chunk.X[change] != x || chunk.Y[change] != y) << "a change that is none at " << k;
                x = chunk.X[change];
                y = chunk.Y[change];
                ++change;
            }
            res.X.push_back(x);
            res.Y.push_back(y);
        }
        if (end >= chunk.First) {
            EXPECT_EQ(chunk.LastTaken, end);
            EXPECT_EQ(chunk.LastX, x);
            EXPECT_EQ(chunk.LastY, y);
        }
        if (chunk.FirstReturn >= 0 || chunk.FaultAt >= 0) {
            res.FirstReturn = chunk.FirstReturn;
            res.FaultAt = chunk.FaultAt;
            break;
        }
    }
    return res;
}

// The same points one group at a time, as the step-by-step pass computes
// them, up to the first return or fault.
StreamResult ReadStepwise(const trace::TCurve& curve, trace::TCurveKind kind, std::int64_t lastStep)
{
    StreamResult res;
    const trace::TCurvePoints points(curve, kind);
    const trace::StepTable& table = trace::StepTable::Instance();
    constexpr std::int64_t group = trace::TCurvePoints::kGroup;
    std::int32_t xs[group], ys[group];
    bool valid[group];
    double t[group];
    for (std::int64_t first = 1; first <= lastStep; first += group) {
        table.Fill(first, group, t);
        points.ComputeGroup(t, xs, ys, valid);
        for (std::int64_t i = 0; i < group && first + i <= lastStep; ++i) {
            const std::int64_t k = first + i;
            if (!valid[i]) {
                res.FaultAt = k;
                return res;
            }
            res.X.push_back(xs[i]);
            res.Y.push_back(ys[i]);
            if (k >= table.FirstStepBeyondOne() && xs[i] == res.X[0] && ys[i] == res.Y[0]) {
                res.FirstReturn = k;
                return res;
            }
        }
    }
    return res;
}

struct StreamCase {
    const char* Name;
    trace::TCurve Curve;
    trace::TCurveKind Kind;
    std::int64_t LastStep;
};

constexpr auto kHypo = trace::TCurveKind::Hypotrochoid;
constexpr auto kEpi = trace::TCurveKind::Epitrochoid;

const StreamCase kStreamCases[] = {
    // Back at its start point at step 43,964, in the eleventh chunk.
    {"start-up curve", {280, 120, 75, 1290, 398}, kHypo, 60000},
    // 245 chunks through 16 slots: every slot is used again and again.
    {"never closes, a million steps", {10000000, 3, 3, 1290, 398}, kHypo, 1000001},
    {"epitrochoid, last chunk short", {160, 50, 40, 1290, 398}, kEpi, 3 * 4096 + 5},
    // x leaves the 64-bit range after about 2100 steps.
    {"overflow", {6e18, 0, -6e18, 1290, 398}, kHypo, 50000},
    {"fault at step 1 (R = 0)", {0, 20, 10, 1290, 398}, kHypo, 50000},
    {"a single step", {280, 120, 75, 1290, 398}, kHypo, 1},
};

}  // namespace

TEST(BatchThreadsTest, EveryThreadCountHandsOutTheStepwisePoints)
{
    for (const StreamCase& c : kStreamCases) {
        const StreamResult expected = ReadStepwise(c.Curve, c.Kind, c.LastStep);
        for (unsigned threads : ThreadCounts()) {
            SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(threads) + " threads");
            const ThreadCount count(threads);
            const StreamResult got = ReadStream(c.Curve, c.Kind, c.LastStep);
            EXPECT_EQ(got.FaultAt, expected.FaultAt);
            EXPECT_EQ(got.FirstReturn, expected.FirstReturn);
            ASSERT_EQ(got.X.size(), expected.X.size());
            EXPECT_TRUE(got.X == expected.X && got.Y == expected.Y) << "the points differ";
        }
    }
}

// A stream left before its end stops its threads and leaves none behind.
TEST(BatchThreadsTest, AStreamLeftEarlyEndsCleanly)
{
    for (unsigned threads : ThreadCounts()) {
        SCOPED_TRACE(threads);
        const ThreadCount count(threads);
        for (int chunksRead : {0, 1, 5}) {
            trace::PointStream stream({10000000, 3, 3, 0, 0}, trace::TCurveKind::Hypotrochoid, 2000000);
            for (int i = 0; i < chunksRead; ++i)
                EXPECT_EQ(stream.Next().First, 1 + i * trace::PointStream::kChunkSteps);
        }
    }
}

class BatchThreadsDrawingTest : public TracerTest {
protected:
    struct Result {
        PictureCopy Picture;
        std::int32_t Steps[2];
        const char* Error;
        int ColorChanges;
        bool operator==(const Result& o) const
        {
            return Picture == o.Picture && Steps[0] == o.Steps[0] && Steps[1] == o.Steps[1] &&
                   std::string(Error) == o.Error && ColorChanges == o.ColorChanges;
        }
    };
    Result DrawFresh(const CurveText& c, int kind, bool batched)
    {
        ClearPicture();
        host.KindIndex = kind;
        const char* error = Draw(c, batched);
        return {PictureCopy::Of(picture), {stats.Steps[0], stats.Steps[1]}, error, stats.ColorChanges};
    }
};

TEST_F(BatchThreadsDrawingTest, PicturesAndErrorsAreThoseOfStepByStepDrawingOnEveryThreadCount)
{
    struct Curve {
        const char* Name;
        CurveText Text;
        int Kind;
    };
    const Curve curves[] = {
        {"start-up curve", {280, 120, 75}, 0},
        {"epitrochoid", {160, 50, 40}, 1},
        {"dense, 31 million steps", {1000, 2.2, 2.2}, 0},
        {"overflow", {6e18, 0, -6e18}, 0},
    };
    for (const Curve& c : curves) {
        const Result stepwise = DrawFresh(c.Text, c.Kind, false);
        for (unsigned threads : ThreadCounts()) {
            SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(threads) + " threads");
            const ThreadCount count(threads);
            const Result batched = DrawFresh(c.Text, c.Kind, true);
            EXPECT_EQ(batched.Steps[0], stepwise.Steps[0]);
            EXPECT_EQ(batched.Steps[1], stepwise.Steps[1]);
            EXPECT_STREQ(batched.Error, stepwise.Error);
            EXPECT_TRUE(batched == stepwise) << "the pictures differ";
        }
    }
}

// The trochoid tracer: walks the curve parameter t in steps of 0.001, one
// pixel per step, in a counting pass and a plotting pass.

#include "CurveForm.h"
#include "FloatRules.h"
#include "PointStream.h"
#include "SinCos.h"
#include "Runtime.h"
#include "StepTable.h"

#include <algorithm>
#include <cmath>

namespace {

using trace::kStepT;
using trace::kTLimit;
constexpr double kRampPeriod = 1520.0;

// The point of one step, in the evaluation order the pictures depend on.
inline void TrochoidPoint(int kind, double R, double r, double d, double a, double t, double& x, double& y)
{
    double s1, c1, s2, c2;
    const double angle1 = a * t;
    const double angle2 = (kind == 0 ? 1.0 - a : a + 1.0) * t;
    fp::SinCos(angle1, s1, c1);
    fp::SinCos(angle2, s2, c2);
    if (kind == 0) {
        const double f = R - r;
        x = f * c1 + d * c2;
        y = f * s1 - d * s2;
    } else {
        const double f = R + r;
        x = f * c1 - d * c2;
        y = f * s1 - d * s2;
    }
}

// The same computation with every operation checked: raises the error the
// floating-point rules give for the first faulty operation. Runs only when
// the plain computation produced a value that is no valid coordinate.
[[noreturn]] void RaiseStepFault(int kind, double R, double r, double d, double t)
{
    using namespace fp;
    const double a = Div(r, R);
    const double angle1 = Mul(a, t);
    const double angle2 = Mul(kind == 0 ? Sub(1.0, a) : Add(a, 1.0), t);
    CheckTrigArgument(angle1);
    CheckTrigArgument(angle2);
    double s1, c1, s2, c2;
    SinCos(angle1, s1, c1);
    SinCos(angle2, s2, c2);
    const double f = kind == 0 ? Sub(R, r) : Add(R, r);
    const double x = kind == 0 ? Add(Mul(f, c1), Mul(d, c2)) : Sub(Mul(f, c1), Mul(d, c2));
    const double y = Sub(Mul(f, s1), Mul(d, s2));
    RoundToInt64(x);
    RoundToInt64(y);
    RaiseInvalidOp();  // not reached: the plain computation found a fault
}

}  // namespace

void TCurveForm::DrawCurve()
{
    if (FFastDraw)
        imgRollbild->SetVisible(false);
    TTraceState state;
    FLastTrace = TTraceStats{};
    for (int pass = 0; pass < 2; ++pass) {
        state.Pass = pass;
        bool goOn = true;
        try {
            // A fast pass handles no events, so nothing it reads can change
            // while it runs: its points can be computed ahead in batches.
            const int kind = rgrKind->ItemIndex();
            if (FBatchedPasses && FFastDraw && (kind == 0 || kind == 1) && !Application->Terminated())
                goOn = RunPassBatched(state, kind);
            else
                goOn = RunPass(state);
        } catch (...) {
            FLastTrace.Steps[pass] = state.StepCount;
            EndPass(state);
            throw;
        }
        FLastTrace.Steps[pass] = state.StepCount;
        EndPass(state);
        if (pass == 0)
            FLastTrace.Interval = state.Interval;
        if (!goOn)
            return;
    }
    FLastTrace.Finished = true;
}

// What a step does with its point in either pass: the start point, the
// colour schedule and the pixel write (only where the point moved).
inline void TCurveForm::TakePoint(TTraceState& s, std::int32_t x, std::int32_t y, bool firstStep, bool plotting,
                                  TBitmap& bitmap, std::uint32_t& pixelWord)
{
    if (firstStep) {
        s.StartX = x;
        s.StartY = y;
    }
    if (plotting && (static_cast<double>(s.StepCount) > s.Threshold || s.StepCount == 1)) {
        ChangeColor(s);
        pixelWord = PixelWordOf(ColorToRGB(s.CurrentColor));
    }
    if (x != s.PrevX || y != s.PrevY) {
        if (plotting)
            bitmap.WritePixel(x, y, pixelWord);
        s.PrevX = x;
        s.PrevY = y;
    }
}

bool TCurveForm::RunPass(TTraceState& s)
{
    const double R = FDrawing.R, r = FDrawing.r, d = FDrawing.d;
    const std::int32_t cx = FDrawing.cx, cy = FDrawing.cy;
    const double a = r / R;  // a fault here shows in the step's coordinates
    TBitmap& bitmap = imgRollbild->Picture().Bitmap();
    std::uint32_t pixelWord = PixelWordOf(ColorToRGB(s.CurrentColor));
    const bool plotting = s.Pass == 1;

    s.StepCount = 0;
    s.t = 0.0;
    for (;;) {
        ++s.StepCount;
        const int kind = rgrKind->ItemIndex();
        if (kind != 0 && kind != 1) {
            rgrKind->SetItemIndex(0);
            return false;
        }
        double fx, fy;
        TrochoidPoint(kind, R, r, d, a, s.t, fx, fy);
        if (!fp::FitsInt64(fx) || !fp::FitsInt64(fy))
            RaiseStepFault(kind, R, r, d, s.t);
        const std::int32_t x = fp::WrapAdd(fp::LowWord32(fx), cx);
        const std::int32_t y = fp::WrapAdd(fp::LowWord32(fy), cy);
        TakePoint(s, x, y, s.t == 0.0, plotting, bitmap, pixelWord);
        s.t += kStepT;
        if (!FFastDraw)
            Application->ProcessMessages();
        if (s.t > kTLimit)
            break;
        if (Application->Terminated())
            break;
        if (x == s.StartX && y == s.StartY && s.t > 1.0)
            break;
    }
    return true;
}

bool TCurveForm::RunPassBatched(TTraceState& s, int kind)
{
    const trace::StepTable& table = trace::StepTable::Instance();
    const double R = FDrawing.R, r = FDrawing.r, d = FDrawing.d;
    const bool plotting = s.Pass == 1;
    std::int64_t lastStep = table.LimitStep();
    if (plotting && s.BatchedCount > 0)
        lastStep = std::min(lastStep, s.BatchedCount);  // both passes take the same steps
    trace::PointStream stream(trace::CurveInput{kind, R, r, d, FDrawing.cx, FDrawing.cy}, lastStep);
    TBitmap& bitmap = imgRollbild->Picture().Bitmap();
    std::uint32_t pixelWord = PixelWordOf(ColorToRGB(s.CurrentColor));

    s.StepCount = 0;
    s.t = 0.0;
    while (!stream.AtEnd()) {
        const trace::PointChunk& chunk = stream.Next();
        // How many steps of this chunk the pass takes, and how it ends in it:
        // the stream ends at the pass's last possible step.
        std::int64_t taken = chunk.Count;
        bool fault = chunk.FaultAt >= 0;
        bool ends = stream.AtEnd() || fault;
        if (fault)
            taken = chunk.FaultAt - chunk.First;  // the steps before it
        if (chunk.FirstReturn >= 0) {  // always before a fault in the chunk
            taken = chunk.FirstReturn - chunk.First + 1;
            fault = false;
            ends = true;
        }
        const std::int32_t* xs = chunk.X.data();
        const std::int32_t* ys = chunk.Y.data();
        if (plotting) {
            for (std::int64_t i = 0; i < taken;) {
                const std::int64_t k = chunk.First + i;
                s.StepCount = static_cast<std::int32_t>(k);
                TakePoint(s, xs[i], ys[i], k == 1, true, bitmap, pixelWord);
                // Until the next colour change a step only writes its pixel
                // where the point moved.
                const std::int64_t nextChange = static_cast<std::int64_t>(std::floor(s.Threshold)) + 1;
                const std::int64_t runEnd = std::min(taken, nextChange - chunk.First);
                for (++i; i < runEnd; ++i) {
                    const std::int32_t x = xs[i], y = ys[i];
                    if (x != s.PrevX || y != s.PrevY) {
                        bitmap.WritePixel(x, y, pixelWord);
                        s.PrevX = x;
                        s.PrevY = y;
                    }
                }
            }
            if (taken > 0)
                s.StepCount = static_cast<std::int32_t>(chunk.First + taken - 1);
        } else if (taken > 0) {
            // Counting: only the start point and the last point matter (the
            // previous point always ends as the last step's point).
            if (chunk.First == 1) {
                s.StartX = xs[0];
                s.StartY = ys[0];
            }
            s.PrevX = xs[taken - 1];
            s.PrevY = ys[taken - 1];
            s.StepCount = static_cast<std::int32_t>(chunk.First + taken - 1);
        }
        if (fault) {
            s.StepCount = static_cast<std::int32_t>(chunk.FaultAt);
            s.t = table.T(chunk.FaultAt);
            RaiseStepFault(kind, R, r, d, s.t);
        }
        if (ends)
            break;
    }
    s.t = table.T(s.StepCount + 1);
    if (!plotting)
        s.BatchedCount = s.StepCount;
    return true;
}

void TCurveForm::ChangeColor(TTraceState& s)
{
    s.Threshold += s.Interval;
    ++FLastTrace.ColorChanges;
    if (cbxVBAutoColor->Checked())
        s.CurrentColor = NextRampColor(s);
    else
        s.CurrentColor = clbVGColor->Colors(clbVGColor->ItemIndex());
}

TColor TCurveForm::NextRampColor(TTraceState& s)
{
    const TColor color = RGBToColor(s.Red, s.Green, s.Blue);
    s.Red += s.ColorStep;
    if (s.Red > 254) {
        s.Red = 254;
        s.Green += s.ColorStep;
        if (s.Green > 254) {
            s.Green = 254;
            s.Blue += s.ColorStep;
            if (s.Blue > 254) {
                s.Blue = 254;
                s.ColorStep = -s.ColorStep;
            }
        }
    } else if (s.Red < 1) {
        s.Red = 1;
        s.Green += s.ColorStep;
        if (s.Green < 1) {
            s.Green = 1;
            s.Blue += s.ColorStep;
            if (s.Blue < 1) {
                s.Blue = 1;
                s.ColorStep = -s.ColorStep;
            }
        }
    }
    return color;
}

void TCurveForm::EndPass(TTraceState& s)
{
    if (FFastDraw)
        imgRollbild->SetVisible(true);
    s.Interval = s.StepCount / kRampPeriod;
    std::int32_t n = 0;
    if (TryStrToInt(lbeCountColorChange->Text(), n)) {
        if (n != 0)
            s.Interval = s.Interval / n;
        else
            s.Interval = 1.0;
        if (s.Interval < 1.0)
            s.Interval = 1.0;
    }  // not a whole number: the interval stays, without the minimum
    s.Threshold = s.Interval;
}

#pragma once
// The drawing part of the main window: the drawing command rgrKindClick and
// the trochoid tracer DrawCurve with its end-of-pass step EndPass. The main
// window class derives from this one and adds everything else.

#include <cstdint>

#include "Controls.h"
#include "Forms.h"

// What the last tracer run did, for whoever wants to look (tests, the
// benchmark): the step count of each pass and the colour-change interval
// that the counting pass gave.
struct TTraceStats {
    std::int32_t Steps[2] = {0, 0};
    double Interval = 0.0;
    int ColorChanges = 0;
    bool Finished = false;  // the plotting pass ran to its end
};

class TCurveForm : public TForm {
public:
    explicit TCurveForm(TComponent* owner) : TForm(owner) {}
    const char* ClassName() const override { return "TCurveForm"; }

    // The drawing command: draws the curve of the three parameter fields.
    // No error leaves it.
    void rgrKindClick(TObject* Sender);

    bool Busy() const { return FBusy; }
    bool FastDraw() const { return FFastDraw; }
    const TTraceStats& LastTrace() const { return FLastTrace; }
    // Drawing commands that got past the busy guard, since the window was made.
    int DrawingsStarted() const { return FDrawingsStarted; }
    // Fast drawing computes its points in batches; off, it walks step by step
    // as live drawing does (the reference the batches must match).
    void SetBatchedPasses(bool on) { FBatchedPasses = on; }

    // Controls the drawing reads and writes; the layout sets them.
    TCheckBox* cbxVBAutoColor = nullptr;
    TCheckBox* cbxFastDraw = nullptr;
    TCheckBox* cbxImpossible = nullptr;
    TColorListBox* clbVGColor = nullptr;
    TImage* imgRollbild = nullptr;
    TLabeledEdit* lbeCountColorChange = nullptr;
    TLabeledEdit* lbeDistanzInSmallCircle = nullptr;
    TLabeledEdit* lbeRBigCircle = nullptr;
    TLabeledEdit* lbeRSmallCircle = nullptr;
    TRadioGroup* rgrKind = nullptr;
    TScrollBox* sbxRollbild = nullptr;

protected:
    bool FBusy = false;
    bool FFastDraw = false;

private:
    // The drawing state of one command, fixed for the whole drawing.
    struct TDrawing {
        double R = 0, r = 0, d = 0;
        std::int32_t cx = 0, cy = 0;
        TRect Extent;
    };

    // The tracer's state of one run.
    struct TTraceState {
        int Pass = 0;
        double t = 0.0;
        std::int32_t StepCount = 0;
        std::int32_t PrevX = -1, PrevY = -1;
        std::int32_t StartX = -1, StartY = -1;
        std::int32_t Red = 0, Green = 0, Blue = 0;
        std::int32_t ColorStep = 1;
        TColor CurrentColor = 0;
        double Interval = 0.0;
        double Threshold = 0.0;
        std::int64_t BatchedCount = 0;  // steps of a counting pass run in batches
    };

    void DrawCurve();
    void EndPass(TTraceState& s);
    // Runs one pass; false when the tracer must leave (an invalid kind).
    bool RunPass(TTraceState& s);
    // The same pass for fast drawing, with the points computed in batches.
    bool RunPassBatched(TTraceState& s, int kind);
    void TakePoint(TTraceState& s, std::int32_t x, std::int32_t y, bool firstStep, bool plotting, TBitmap& bitmap,
                   std::uint32_t& pixelWord);
    void ChangeColor(TTraceState& s);
    static TColor NextRampColor(TTraceState& s);

    TDrawing FDrawing;
    TTraceStats FLastTrace;
    int FDrawingsStarted = 0;
    bool FBatchedPasses = true;
};

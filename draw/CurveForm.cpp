// The drawing command: reads and checks R, r and d, sizes the picture to
// twice the view, traces the curve around its centre and scrolls the view
// to the middle. Drawings add to the picture; they never clear it.

#include "CurveForm.h"
#include "FloatRules.h"
#include "Runtime.h"

void TCurveForm::rgrKindClick(TObject*)
{
    if (FBusy)
        return;  // dropped, not queued
    FBusy = true;
    ++FDrawingsStarted;
    try {
        FFastDraw = cbxFastDraw->Checked();

        double R = StrToFloat(lbeRBigCircle->Text());
        double r = StrToFloat(lbeRSmallCircle->Text());
        double d = StrToFloat(lbeDistanzInSmallCircle->Text());

        if (!cbxImpossible->Checked()) {
            if (fp::Greater(r, R)) {
                lbeRSmallCircle->SetText(IntToStr(fp::RoundToInt64(R)));
                r = R;
            }
            if (fp::Greater(d, r)) {
                lbeDistanzInSmallCircle->SetText(IntToStr(fp::RoundToInt64(r)));
                d = r;
            }
        }

        TBitmap& bitmap = imgRollbild->Picture().Bitmap();
        bitmap.SetWidth(2 * sbxRollbild->ClientWidth());
        bitmap.SetHeight(2 * sbxRollbild->ClientHeight());
        const int W = bitmap.Width();
        const int H = bitmap.Height();
        FDrawing = TDrawing{R, r, d, W / 2, H / 2, Rect(0, 0, W, H)};

        DrawCurve();

        sbxRollbild->HorzScrollBar().SetPosition(FDrawing.Extent.Right / 4);
        sbxRollbild->VertScrollBar().SetPosition(FDrawing.Extent.Bottom / 4);
    } catch (...) {
        // Every error of a drawing is discarded without a message.
    }
    FBusy = false;
}

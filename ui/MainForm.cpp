// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's plumbing (binding the layout's components and handlers,
// the tracer's questions), the first drawing at the first resize and the
// drawing command.

#include "MainForm.h"
#include "Application.h"
#include "FloatRules.h"
#include "Runtime.h"

#include <functional>
#include <map>

TfrmMainForm* frmMainForm = nullptr;
bool GFirstResizeDone = false;

namespace {

const bool gLayoutRegistered = (RegisterFormResource(&MainFormResource()), true);

template <class T>
void Bind(TComponent* component, T*& field)
{
    field = dynamic_cast<T*>(component);
    if (!field)
        throw EInvalidOperation("Component " + component->Name() + " has the wrong class");
}

}  // namespace

// What the tracer reads while it runs, answered from the window's controls
// and fields.
class TfrmMainForm::TTracerAnswers : public trace::TTracerHost {
public:
    explicit TTracerAnswers(TfrmMainForm& form) : F(form) {}
    int Kind() override { return F.rgrKind->ItemIndex(); }
    void ResetKind() override { F.rgrKind->SetItemIndex(0); }
    bool FastDraw() override { return F.FFastDraw; }
    bool AutoColor() override { return F.cbxVBAutoColor->Checked(); }
    TColor PenColor() override { return F.clbVGColor->Colors(F.clbVGColor->ItemIndex()); }
    std::string ColorChangeText() override { return F.lbeCountColorChange->Text(); }
    void ProcessMessages() override { Application->ProcessMessages(); }
    bool Terminated() override { return Application->Terminated(); }
    void SetPictureVisible(bool visible) override { F.imgRollbild->SetVisible(visible); }

private:
    TfrmMainForm& F;
};

TfrmMainForm::TfrmMainForm(TComponent* owner) : TForm(owner), FTracerAnswers(std::make_unique<TTracerAnswers>(*this))
{
}

TfrmMainForm::~TfrmMainForm() = default;

// ---- Binding the layout -----------------------------------------------------

void TfrmMainForm::BindComponent(const std::string& name, TComponent* c)
{
    using Binder = std::function<void(TfrmMainForm&, TComponent*)>;
#define FIELD(n) {#n, [](TfrmMainForm& f, TComponent* c) { Bind(c, f.n); }}
    static const std::map<std::string, Binder> fields = {
        FIELD(Button1), FIELD(Button2), FIELD(Button3), FIELD(Button4), FIELD(Button5),
        FIELD(Button6), FIELD(Button7), FIELD(cbxVBAutoColor), FIELD(cbxFastDraw),
        FIELD(cbxImpossible), FIELD(clbColor), FIELD(clbVGColor), FIELD(imgRollbild),
        FIELD(lbeCountColorChange), FIELD(lblColor), FIELD(lbeDistanzInSmallCircle),
        FIELD(lbeRBigCircle), FIELD(lbeRSmallCircle), FIELD(lblVGColor), FIELD(pnlRealBottom),
        FIELD(pnlBottom), FIELD(pnlClient), FIELD(pnlTop), FIELD(rgrKind),
        FIELD(SavePictureDialog), FIELD(sbxRollbild), FIELD(UpDown1), FIELD(UpDown2),
        FIELD(UpDown3), FIELD(UpDown4),
    };
#undef FIELD
    auto it = fields.find(name);
    if (it == fields.end())
        throw EInvalidOperation("TfrmMainForm has no field " + name);
    it->second(*this, c);
}

TNotifyEvent TfrmMainForm::MethodAddress(const std::string& name)
{
    using Method = void (TfrmMainForm::*)(TObject*);
#define METHOD(n) {#n, static_cast<Method>(&TfrmMainForm::n)}
    static const std::map<std::string, Method> methods = {
        METHOD(Button1Click), METHOD(Button2Click), METHOD(Button3Click), METHOD(Button4Click),
        METHOD(Button5Click), METHOD(Button6Click), METHOD(Button7Click), METHOD(cbxFastDrawClick),
        METHOD(FormResize),   METHOD(rgrKindClick),
    };
#undef METHOD
    auto it = methods.find(name);
    if (it == methods.end())
        return nullptr;
    Method m = it->second;
    return [this, m](TObject* sender) { (this->*m)(sender); };
}

// ---- Start-up ---------------------------------------------------------------

void TfrmMainForm::FormResize(TObject* Sender)
{
    if (GFirstResizeDone)
        return;
    FRandomRadiusLimit = 400;
    FFastDraw = true;
    FBusy = false;
    GFirstResizeDone = true;  // before drawing: a resize during it does nothing
    rgrKindClick(Sender);
}

// ---- The drawing command -------------------------------------------------------

// Reads and checks R, r and d, sizes the picture to twice the view, traces
// the curve around its centre and scrolls the view to the middle. Drawings
// add to the picture; they never clear it.
void TfrmMainForm::rgrKindClick(TObject*)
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
        const TRect extent = Rect(0, 0, bitmap.Width(), bitmap.Height());

        trace::TTrochoidTracer tracer(bitmap, {R, r, d, extent.Right / 2, extent.Bottom / 2}, *FTracerAnswers,
                                      FLastTrace);
        tracer.SetBatched(FBatchedPasses);
        tracer.DrawCurve();

        sbxRollbild->HorzScrollBar().SetPosition(extent.Right / 4);
        sbxRollbild->VertScrollBar().SetPosition(extent.Bottom / 4);
    } catch (...) {
        // Every error of a drawing is discarded without a message.
    }
    FBusy = false;
}

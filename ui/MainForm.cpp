#include "MainForm.h"
#include "Runtime.h"

#include <functional>
#include <map>

TfrmMainForm* frmMainForm = nullptr;
bool GFirstResizeDone = false;

namespace {

const bool gLayoutRegistered = (RegisterFormResource(&MainFormResource()), true);

constexpr int kWaitRounds = 50;
constexpr std::uint32_t kWaitSleepMs = 100;

template <class T>
void Bind(TComponent* component, T*& field)
{
    field = dynamic_cast<T*>(component);
    if (!field)
        throw EInvalidOperation("Component " + component->Name() + " has the wrong class");
}

}  // namespace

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

// ---- Automatic generation -------------------------------------------------------

void TfrmMainForm::Button1Click(TObject* Sender)
{
    if (!cbxFastDraw->Checked()) {
        // With fast drawing off the click only checks the box.
        FBusy = true;
        try {
            cbxFastDraw->SetChecked(true);
            Application->ProcessMessages();
        } catch (...) {
            FBusy = false;
            throw;
        }
        FBusy = false;
        return;
    }
    FAutoRun = true;
    Button1->SetEnabled(false);
    Button2->SetEnabled(true);
    Randomize();
    do {
        PickRandomParameters();
        rgrKindClick(Sender);
        WaitBetweenCurves();
    } while (FAutoRun && !Application->Terminated());
}

void TfrmMainForm::PickRandomParameters()
{
    const bool impossible = cbxImpossible->Checked();
    const bool hypotrochoid = rgrKind->ItemIndex() == 0;
    std::int32_t R, r, d;
    if (impossible) {
        const std::int32_t bound = hypotrochoid ? FRandomRadiusLimit : 200;
        R = Random(bound);
        lbeRBigCircle->SetText(IntToStr(R));
        r = Random(bound);
        lbeRSmallCircle->SetText(IntToStr(r));
        d = Random(bound);
        lbeDistanzInSmallCircle->SetText(IntToStr(d));
    } else {
        R = hypotrochoid ? FRandomRadiusLimit : 160;
        lbeRBigCircle->SetText(IntToStr(R));
        r = Random(R) + 2;
        lbeRSmallCircle->SetText(IntToStr(r));
        d = Random(r) + 2;
        lbeDistanzInSmallCircle->SetText(IntToStr(d));
    }
}

void TfrmMainForm::WaitBetweenCurves()
{
    int counter = 0;
    while (counter < kWaitRounds && !Application->Terminated() && FAutoRun) {
        Application->ProcessMessages();
        Sleep(kWaitSleepMs);
        ++counter;
    }
}

void TfrmMainForm::Button2Click(TObject*)
{
    FAutoRun = false;
    Button1->SetEnabled(true);
    Button2->SetEnabled(false);
}

void TfrmMainForm::Button3Click(TObject* Sender) { rgrKindClick(Sender); }

void TfrmMainForm::cbxFastDrawClick(TObject* Sender)
{
    FFastDraw = true;  // a live drawing in progress completes without events
    if (FAutoRun) {
        Button2Click(Sender);
        Application->ProcessMessages();
    }
    FFastDraw = cbxFastDraw->Checked();
    rgrKindClick(Sender);
}

// ---- Picture commands -----------------------------------------------------------

void TfrmMainForm::Button4Click(TObject*)
{
    TBitmap& bitmap = imgRollbild->Picture().Bitmap();
    bitmap.Clear();
    bitmap.SetWidth(2 * sbxRollbild->ClientWidth());
    bitmap.SetHeight(2 * sbxRollbild->ClientHeight());
    const TRect whole = Rect(0, 0, bitmap.Width(), bitmap.Height());
    bitmap.Canvas().Brush().SetColor(clbColor->Colors(clbColor->ItemIndex()));
    bitmap.Canvas().FillRect(whole);
}

void TfrmMainForm::Button5Click(TObject*)
{
    if (imgRollbild->Align() != alNone) {
        Button5->SetCaption("Grafik entzerren");
        imgRollbild->SetAlign(alNone);
        imgRollbild->SetWidth(sbxRollbild->Width());
        imgRollbild->SetHeight(sbxRollbild->Height());
        imgRollbild->SetStretch(true);
    } else {
        Button5->SetCaption("Grafik einpassen");
        imgRollbild->SetAlign(alClient);
        TBitmap& bitmap = imgRollbild->Picture().Bitmap();
        bitmap.SetWidth(2 * sbxRollbild->ClientWidth());
        bitmap.SetHeight(2 * sbxRollbild->ClientHeight());
        imgRollbild->SetWidth(bitmap.Width());
        imgRollbild->SetHeight(bitmap.Height());
        imgRollbild->SetStretch(false);
        sbxRollbild->HorzScrollBar().SetPosition(bitmap.Width() / 4);
        sbxRollbild->VertScrollBar().SetPosition(bitmap.Height() / 4);
    }
}

void TfrmMainForm::Button6Click(TObject*)
{
    const TCursor remembered = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    try {
        Clipboard()->Assign(imgRollbild->Picture());
        ShowMessage("Die Grafik wurde in die Zwischenablage kopiert!");
    } catch (...) {
        Screen()->SetCursor(remembered);
        throw;  // to the standard error report
    }
    Screen()->SetCursor(remembered);
}

void TfrmMainForm::Button7Click(TObject*)
{
    if (!SavePictureDialog->Execute())
        return;
    bool saved = false;
    try {
        imgRollbild->Picture().SaveToFile(SavePictureDialog->FileName());
        saved = true;
    } catch (...) {
    }
    if (!saved)
        ShowMessage("Konnte Datei nicht speichern!");
}

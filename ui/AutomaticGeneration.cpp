// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic generation: random curves one after another, about every
// five seconds, until stopped; the single drawing; the fast-draw switch.

#include "Application.h"
#include "MainForm.h"
#include "Runtime.h"

namespace {
constexpr int kWaitRounds = 50;
constexpr std::uint32_t kWaitSleepMs = 100;
}  // namespace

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

// Writes each value right after picking it: R, then r, then d.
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

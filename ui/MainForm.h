// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window: its controls, the drawing command, the first drawing at
// the first resize, the automatic generation and the picture commands. It
// answers the tracer's questions from its controls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "ExtraControls.h"
#include "FormResource.h"
#include "Forms.h"
#include "ImageControls.h"
#include "MainFormLayout.h"
#include "StandardControls.h"
#include "Tracer.h"
#include "UpDown.h"

class TfrmMainForm : public TForm {
public:
    explicit TfrmMainForm(TComponent* owner);
    ~TfrmMainForm() override;
    const char* ClassName() const override { return "TfrmMainForm"; }
    static const char* StoredClassName() { return "TfrmMainForm"; }

    // Components the layout creates, in declaration order.
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button6 = nullptr;
    TButton* Button7 = nullptr;
    TCheckBox* cbxVBAutoColor = nullptr;
    TCheckBox* cbxFastDraw = nullptr;
    TCheckBox* cbxImpossible = nullptr;
    TColorListBox* clbColor = nullptr;
    TColorListBox* clbVGColor = nullptr;
    TImage* imgRollbild = nullptr;
    TLabeledEdit* lbeCountColorChange = nullptr;
    TLabel* lblColor = nullptr;
    TLabeledEdit* lbeDistanzInSmallCircle = nullptr;
    TLabeledEdit* lbeRBigCircle = nullptr;
    TLabeledEdit* lbeRSmallCircle = nullptr;
    TLabel* lblVGColor = nullptr;
    TPanel* pnlRealBottom = nullptr;
    TPanel* pnlBottom = nullptr;
    TPanel* pnlClient = nullptr;
    TPanel* pnlTop = nullptr;
    TRadioGroup* rgrKind = nullptr;
    TSavePictureDialog* SavePictureDialog = nullptr;
    TScrollBox* sbxRollbild = nullptr;
    TUpDown* UpDown1 = nullptr;
    TUpDown* UpDown2 = nullptr;
    TUpDown* UpDown3 = nullptr;
    TUpDown* UpDown4 = nullptr;

    // Handlers.
    void Button1Click(TObject* Sender);  // start the automatic generation
    void Button2Click(TObject* Sender);  // stop it
    void Button3Click(TObject* Sender);  // draw once
    void Button4Click(TObject* Sender);  // clear the picture
    void Button5Click(TObject* Sender);  // fitted view / 1:1 view
    void Button6Click(TObject* Sender);  // copy to the clipboard
    void Button7Click(TObject* Sender);  // save to a file
    void cbxFastDrawClick(TObject* Sender);
    void FormResize(TObject* Sender);
    // The drawing command: draws the curve of the three parameter fields,
    // adding it to the picture. No error leaves it.
    void rgrKindClick(TObject* Sender);

    // For tests and the benchmark: the window's state and its last drawing.
    bool AutoRun() const { return FAutoRun; }
    bool Busy() const { return FBusy; }
    bool FastDraw() const { return FFastDraw; }
    std::int32_t RandomRadiusLimit() const { return FRandomRadiusLimit; }
    const trace::TTraceStats& LastTrace() const { return FLastTrace; }
    // Drawing commands that got past the busy guard, since the window was made.
    int DrawingsStarted() const { return FDrawingsStarted; }
    // Fast drawing in batches (on) or step by step as live drawing does.
    void SetBatchedPasses(bool on) { FBatchedPasses = on; }

    void BindComponent(const std::string& name, TComponent* component) override;
    TNotifyEvent MethodAddress(const std::string& name) override;

private:
    class TTracerAnswers;

    void PickRandomParameters();
    void WaitBetweenCurves();

    bool FAutoRun = false;
    bool FBusy = false;
    bool FFastDraw = false;
    std::int32_t FRandomRadiusLimit = 0;

    std::unique_ptr<TTracerAnswers> FTracerAnswers;
    trace::TTraceStats FLastTrace;
    int FDrawingsStarted = 0;
    bool FBatchedPasses = true;
};

extern TfrmMainForm* frmMainForm;
// Set by the first resize of the main window; only a test that builds a
// fresh window resets it.
extern bool GFirstResizeDone;

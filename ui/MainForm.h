#pragma once
// The main window: its controls, the first drawing at the first resize, the
// automatic generation and the picture commands.

#include <cstdint>
#include <vector>

#include "CurveForm.h"
#include "FormResource.h"

class TfrmMainForm : public TCurveForm {
public:
    explicit TfrmMainForm(TComponent* owner) : TCurveForm(owner) {}
    const char* ClassName() const override { return "TfrmMainForm"; }
    static const char* StoredClassName() { return "TfrmMainForm"; }

    // Components the layout creates (the drawing's own are in TCurveForm).
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button6 = nullptr;
    TButton* Button7 = nullptr;
    TColorListBox* clbColor = nullptr;
    TLabel* lblColor = nullptr;
    TLabel* lblVGColor = nullptr;
    TPanel* pnlRealBottom = nullptr;
    TPanel* pnlBottom = nullptr;
    TPanel* pnlClient = nullptr;
    TPanel* pnlTop = nullptr;
    TSavePictureDialog* SavePictureDialog = nullptr;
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

    bool AutoRun() const { return FAutoRun; }
    std::int32_t RandomRadiusLimit() const { return FRandomRadiusLimit; }

    void BindComponent(const std::string& name, TComponent* component) override;
    TNotifyEvent MethodAddress(const std::string& name) override;

private:
    void PickRandomParameters();
    void WaitBetweenCurves();

    bool FAutoRun = false;
    std::int32_t FRandomRadiusLimit = 0;
};

extern TfrmMainForm* frmMainForm;
// Set by the first resize of the main window and never reset.
extern bool GFirstResizeDone;

// The stored layout of TfrmMainForm and the rows of its colour lists.
const TFormResource& MainFormResource();
const std::vector<TNamedColor>& MainFormColorRows();

// SPDX-License-Identifier: GPL-3.0-or-later

// The picture commands: clear, fitted view and back, copy, save.

#include "Application.h"
#include "Clipboard.h"
#include "MainForm.h"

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
    // The hourglass while the file is written; no error leaves the block,
    // so the remembered cursor comes back on every way out.
    const TCursor remembered = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    bool saved = false;
    try {
        imgRollbild->Picture().SaveToFile(SavePictureDialog->FileName());
        saved = true;
    } catch (...) {
    }
    Screen()->SetCursor(remembered);
    if (!saved)
        ShowMessage("Konnte Datei nicht speichern!");
}

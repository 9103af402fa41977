// SPDX-License-Identifier: GPL-3.0-or-later

// The stored layout of the main window, as data: the toolkit builds the
// window from it. Bounds are at 96 dpi.

#include "MainFormLayout.h"

// Built on the first call as a function-local static, so it exists whenever it is first asked for,
// even during another file's static initialisation. Every caller, both colour lists included, gets
// a reference to this one vector for the rest of the program.
const std::vector<TNamedColor>& MainFormColorRows()
{
    // System rows are kSystemColorFlag plus a small index; the twenty plain rows before them carry
    // their value as written.
    constexpr TColor sys = kSystemColorFlag;
    // Row order is what an ItemIndex counts: both lists start at ItemIndex 0, the clBlack row, and
    // inserting a row shifts every later index. System rows are not in index order: clMenuBar (30)
    // and clMenuHighlight (29) follow clMenu (4), and index 25 has no row. There are 51 rows in
    // all.
    static const std::vector<TNamedColor> rows = {
        {"clBlack", 0x000000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},
        {"clMedGray", 0xA4A0A0},
        {"clScrollBar", sys + 0},
        {"clBackground", sys + 1},
        {"clActiveCaption", sys + 2},
        {"clInactiveCaption", sys + 3},
        {"clMenu", sys + 4},
        {"clMenuBar", sys + 30},
        {"clMenuHighlight", sys + 29},
        {"clMenuText", sys + 7},
        {"clWindow", sys + 5},
        {"clWindowFrame", sys + 6},
        {"clWindowText", sys + 8},
        {"clCaptionText", sys + 9},
        {"clActiveBorder", sys + 10},
        {"clInactiveBorder", sys + 11},
        {"clAppWorkspace", sys + 12},
        {"clHighlight", sys + 13},
        {"clHighlightText", sys + 14},
        {"clBtnFace", sys + 15},
        {"clBtnShadow", sys + 16},
        {"clGrayText", sys + 17},
        {"clBtnText", sys + 18},
        {"clInactiveCaptionText", sys + 19},
        {"clBtnHighlight", sys + 20},
        {"cl3DDkShadow", sys + 21},
        {"cl3DLight", sys + 22},
        {"clInfoText", sys + 23},
        {"clInfoBk", sys + 24},
        {"clHotLight", sys + 26},
        {"clGradientActiveCaption", sys + 27},
        {"clGradientInactiveCaption", sys + 28},
        {"clForm", sys + 31},
    };
    return rows;
}

namespace {

// Description and pattern fields alternate, separated by '|'. There are six pairs: the first
// covers every listed format, then there is one pair per format, with ';' between the patterns of
// one pair. The adjacent literals join into one string. Both splits fall inside a field, so the
// space that ends "JPEG Files " is part of the text.
const char* const kSaveFilter =
    "Grafik (*.png;*.xpm;*.bmp;*.jpeg;*.jpg;*.jpe;*.jfif;*.tif;*.tiff)|*.png;*.xpm;*.bmp;*.jpeg;*.jpg;*.jpe;*.jfif;"
    "*.tif;*.tiff|PNG Files (*.png)|*.png|Pixmap Files (*.xpm)|*.xpm|Bitmap Files (*.bmp)|*.bmp|JPEG Files "
    "(*.jpeg;*.jpg;*.jpe;*.jfif)|*.jpeg;*.jpg;*.jpe;*.jfif|Tagged Image File Format Files (*.tif;*.tiff)|*.tif;*.tiff";

// Only the two generator buttons, Button1 and Button2 on pnlBottom, use these anchors.
constexpr TAnchors kTopRight = akTop | akRight;

// The settings every labeled edit has: its text and its caption label at
// its left.
TLayoutValues LabeledEdit(const char* text, const char* caption, const char* spacing)
{
    // Four pairs in a fixed order, with the label always on the left. The spacing is text like
    // every other value: "12" for the three parameter edits and "3" for lbeCountColorChange.
    return {{"Text", text}, {"LabelPosition", "lpLeft"}, {"LabelSpacing", spacing}, {"EditLabel.Caption", caption}};
}

// Associate names the edit by its component Name, so it must match that row's Name exactly, and a
// renamed edit needs its arrows' row changed too. Limits are text: 0 to 1000 for the three
// parameter edits and 1 to 64 for the colour-change count.
TLayoutValues UpDown(const char* edit, const char* min, const char* max, const char* position)
{
    // In every use below, Position equals the associated edit's Text (280, 120, 75, 4), so the
    // arrows and the field start on the same value.
    return {{"Associate", edit}, {"Min", min}, {"Max", max}, {"Position", position}};
}

// A function, not a constant: the layout is built during static
// initialisation, when another file's constants may not be set yet.
TLayoutValues Lowered() { return {{"BevelOuter", "bvLowered"}}; }

// Called once, from MainFormResource. It fills in the window settings, then the window events,
// then a flat component list in which parents are named by Name.
TFormResource MakeMainFormResource()
{
    // Calling MainFormColorRows here makes the vector exist before the lists point at it. The
    // pointer stays valid because the vector is static, and clbColor and clbVGColor share it.
    const auto* colors = &MainFormColorRows();
    TFormResource r;
    r.ClassName = "TfrmMainForm";
    // The client size matches the docked panels: pnlTop 200 + pnlClient 404 + pnlRealBottom 40 =
    // 644 high, and each is 1296 wide. Changing a panel's height means changing ClientHeight and
    // the following panel's Top (200 and 604) with it.
    r.Settings = {{"Caption", "Rollbild"},
                  {"ClientWidth", "1296"},
                  {"ClientHeight", "644"},
                  {"Position", "poDesktopCenter"},
                  {"WindowState", "wsFullScreen"}};
    // Events pair an event name with a handler name, both as strings; OnResize runs FormResize.
    r.Events = {{"OnResize", "FormResize"}};
    // Each Parent names a row listed above it; pnlTop, pnlClient, pnlRealBottom and
    // SavePictureDialog have none. Tab orders count within each parent: under pnlTop they run 0 to
    // 14, each used once, though the rows are listed in another order. pnlBottom in pnlTop and
    // sbxRollbild in pnlClient leave one pixel on each side, 1 + 1294 + 1 = 1296. clbColor,
    // clbVGColor, cbxVBAutoColor and lbeCountColorChange all run rgrKindClick, the kind choice's
    // handler. Button2 starts disabled.
    r.Components = {
        {.Name = "pnlTop", .ClassName = "TPanel",
         .Bounds = {.Left = 0, .Top = 0, .Width = 1296, .Height = 200}, .Align = alTop, .TabOrder = 0,
         .Settings = Lowered()},
        {.Name = "lbeRBigCircle", .ClassName = "TLabeledEdit", .Parent = "pnlTop",
         .Bounds = {.Left = 248, .Top = 24, .Width = 80, .Height = 23}, .TabOrder = 0,
         .Settings = LabeledEdit("280", "Radius großer Kreis", "12")},
        {.Name = "lbeRSmallCircle", .ClassName = "TLabeledEdit", .Parent = "pnlTop",
         .Bounds = {.Left = 248, .Top = 56, .Width = 80, .Height = 23}, .TabOrder = 1,
         .Settings = LabeledEdit("120", "Radius kleiner Kreis", "12")},
        {.Name = "lbeDistanzInSmallCircle", .ClassName = "TLabeledEdit", .Parent = "pnlTop",
         .Bounds = {.Left = 248, .Top = 88, .Width = 80, .Height = 23}, .TabOrder = 2,
         .Settings = LabeledEdit("75", "Abstand des Punktes P zum Mittlpunkt", "12")},
        {.Name = "rgrKind", .ClassName = "TRadioGroup", .Parent = "pnlTop",
         .Bounds = {.Left = 368, .Top = 24, .Width = 233, .Height = 87}, .TabOrder = 4,
         .Settings = {{"Caption", "Art der Grafik"},
                      {"Items.Add", "Hypozykloiden (Kleines Rad innen)"},
                      {"Items.Add", "Epizykloiden (Kleines Rad außen)"},
                      {"ItemIndex", "0"}},
         .Events = {{"OnClick", "rgrKindClick"}}},
        {.Name = "UpDown1", .ClassName = "TUpDown", .Parent = "pnlTop",
         .Bounds = {.Left = 328, .Top = 24, .Width = 17, .Height = 23}, .TabOrder = 10,
         .Settings = UpDown("lbeRBigCircle", "0", "1000", "280")},
        {.Name = "UpDown2", .ClassName = "TUpDown", .Parent = "pnlTop",
         .Bounds = {.Left = 328, .Top = 56, .Width = 17, .Height = 23}, .TabOrder = 11,
         .Settings = UpDown("lbeRSmallCircle", "0", "1000", "120")},
        {.Name = "UpDown3", .ClassName = "TUpDown", .Parent = "pnlTop",
         .Bounds = {.Left = 328, .Top = 88, .Width = 17, .Height = 23}, .TabOrder = 12,
         .Settings = UpDown("lbeDistanzInSmallCircle", "0", "1000", "75")},
        {.Name = "clbColor", .ClassName = "TColorListBox", .Parent = "pnlTop",
         .Bounds = {.Left = 744, .Top = 24, .Width = 100, .Height = 128}, .TabOrder = 5,
         .Settings = {{"ItemIndex", "0"}, {"AccessibleName", "Hintergrundfarbe:"}},
         .Events = {{"OnClick", "rgrKindClick"}}, .Colors = colors},
        {.Name = "lblColor", .ClassName = "TLabel", .Parent = "pnlTop",
         .Bounds = {.Left = 632, .Top = 28, .Width = 95, .Height = 15},
         .Settings = {{"Caption", "Hintergrundfarbe:"}}},
        {.Name = "clbVGColor", .ClassName = "TColorListBox", .Parent = "pnlTop",
         .Bounds = {.Left = 976, .Top = 24, .Width = 100, .Height = 128}, .TabOrder = 6,
         .Settings = {{"ItemIndex", "0"}, {"AccessibleName", "Vordergrundfarbe:"}},
         .Events = {{"OnClick", "rgrKindClick"}}, .Colors = colors},
        {.Name = "lblVGColor", .ClassName = "TLabel", .Parent = "pnlTop",
         .Bounds = {.Left = 864, .Top = 28, .Width = 97, .Height = 15},
         .Settings = {{"Caption", "Vordergrundfarbe:"}}},
        {.Name = "cbxVBAutoColor", .ClassName = "TCheckBox", .Parent = "pnlTop",
         .Bounds = {.Left = 1104, .Top = 24, .Width = 181, .Height = 19}, .TabOrder = 7,
         .Settings = {{"Caption", "Vordergrundfarbe automatisch"}, {"Checked", "true"}},
         .Events = {{"OnClick", "rgrKindClick"}}},
        {.Name = "cbxFastDraw", .ClassName = "TCheckBox", .Parent = "pnlTop",
         .Bounds = {.Left = 1104, .Top = 52, .Width = 119, .Height = 19}, .TabOrder = 8,
         .Settings = {{"Caption", "Schnelles Zeichnen"}, {"Checked", "true"}},
         .Events = {{"OnClick", "cbxFastDrawClick"}}},
        {.Name = "pnlBottom", .ClassName = "TPanel", .Parent = "pnlTop",
         .Bounds = {.Left = 1, .Top = 159, .Width = 1294, .Height = 40}, .Align = alBottom, .TabOrder = 13,
         .Settings = Lowered()},
        {.Name = "Button1", .ClassName = "TButton", .Parent = "pnlBottom",
         .Bounds = {.Left = 667, .Top = 8, .Width = 300, .Height = 25}, .Anchors = kTopRight, .TabOrder = 2,
         .Settings = {{"Caption", "Start der automatische Erzeugung"}},
         .Events = {{"OnClick", "Button1Click"}}},
        {.Name = "Button2", .ClassName = "TButton", .Parent = "pnlBottom",
         .Bounds = {.Left = 979, .Top = 8, .Width = 300, .Height = 25}, .Anchors = kTopRight, .TabOrder = 3,
         .Settings = {{"Caption", "Stop der automatische Erzeugung"}, {"Enabled", "false"}},
         .Events = {{"OnClick", "Button2Click"}}},
        {.Name = "Button3", .ClassName = "TButton", .Parent = "pnlBottom",
         .Bounds = {.Left = 8, .Top = 8, .Width = 300, .Height = 25}, .TabOrder = 0,
         .Settings = {{"Caption", "Start"}}, .Events = {{"OnClick", "Button3Click"}}},
        {.Name = "Button4", .ClassName = "TButton", .Parent = "pnlBottom",
         .Bounds = {.Left = 320, .Top = 8, .Width = 300, .Height = 25}, .TabOrder = 1,
         .Settings = {{"Caption", "Grafik löschen"}}, .Events = {{"OnClick", "Button4Click"}}},
        {.Name = "lbeCountColorChange", .ClassName = "TLabeledEdit", .Parent = "pnlTop",
         .Bounds = {.Left = 1232, .Top = 88, .Width = 32, .Height = 23}, .TabOrder = 9,
         .Settings = LabeledEdit("4", "Anzahl der Farbwechsel", "3"), .Events = {{"OnChange", "rgrKindClick"}}},
        {.Name = "UpDown4", .ClassName = "TUpDown", .Parent = "pnlTop",
         .Bounds = {.Left = 1264, .Top = 88, .Width = 17, .Height = 23}, .TabOrder = 14,
         .Settings = UpDown("lbeCountColorChange", "1", "64", "4")},
        {.Name = "cbxImpossible", .ClassName = "TCheckBox", .Parent = "pnlTop",
         .Bounds = {.Left = 159, .Top = 120, .Width = 186, .Height = 19}, .TabOrder = 3,
         .Settings = {{"Caption", "Unmögliche Angaben zulassen?"}, {"Alignment", "taLeftJustify"}, {"Checked", "false"}}},
        {.Name = "pnlClient", .ClassName = "TPanel",
         .Bounds = {.Left = 0, .Top = 200, .Width = 1296, .Height = 404}, .Align = alClient, .TabOrder = 1,
         .Settings = Lowered()},
        {.Name = "sbxRollbild", .ClassName = "TScrollBox", .Parent = "pnlClient",
         .Bounds = {.Left = 1, .Top = 1, .Width = 1294, .Height = 402}, .Align = alClient, .TabOrder = 0,
         .Settings = {{"HorzScrollBar.Page", "90"},
                      {"VertScrollBar.Page", "90"},
                      // Its focus stop is where the arrow keys scroll the picture.
                      {"AccessibleName", "Grafik"},
                      {"AccessibleDescription",
                       "Mit den Pfeiltasten verschieben Sie den sichtbaren Ausschnitt der Grafik."}}},
        {.Name = "imgRollbild", .ClassName = "TImage", .Parent = "sbxRollbild",
         .Bounds = {.Left = 0, .Top = 0, .Width = 1290, .Height = 398}, .Align = alClient,
         .Settings = {{"Stretch", "false"}, {"AccessibleName", "Rollbild"}}},
        {.Name = "pnlRealBottom", .ClassName = "TPanel",
         .Bounds = {.Left = 0, .Top = 604, .Width = 1296, .Height = 40}, .Align = alBottom, .TabOrder = 2,
         .Settings = Lowered()},
        {.Name = "Button5", .ClassName = "TButton", .Parent = "pnlRealBottom",
         .Bounds = {.Left = 8, .Top = 8, .Width = 300, .Height = 25}, .TabOrder = 0,
         .Settings = {{"Caption", "Grafik einpassen"}}, .Events = {{"OnClick", "Button5Click"}}},
        {.Name = "Button6", .ClassName = "TButton", .Parent = "pnlRealBottom",
         .Bounds = {.Left = 320, .Top = 8, .Width = 300, .Height = 25}, .TabOrder = 1,
         .Settings = {{"Caption", "Grafik kopieren"}}, .Events = {{"OnClick", "Button6Click"}}},
        {.Name = "Button7", .ClassName = "TButton", .Parent = "pnlRealBottom",
         .Bounds = {.Left = 632, .Top = 8, .Width = 300, .Height = 25}, .TabOrder = 2,
         .Settings = {{"Caption", "Grafik speichern"}}, .Events = {{"OnClick", "Button7Click"}}},
        {.Name = "SavePictureDialog", .ClassName = "TSavePictureDialog",
         .Settings = {{"DefaultExt", ".bmp"}, {"Filter", kSaveFilter}}},
    };
    return r;
}

}  // namespace

// Hands out the one resource, built on the first call by a function-local static.
// MakeMainFormResource therefore runs once, and the reference stays valid for the rest of the
// program.
const TFormResource& MainFormResource()
{
    static const TFormResource resource = MakeMainFormResource();
    return resource;
}

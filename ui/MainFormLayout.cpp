// The stored layout of the main window, as data: the toolkit builds the
// window from it. Bounds are at 96 dpi.

#include "MainForm.h"

const std::vector<TNamedColor>& MainFormColorRows()
{
    constexpr TColor sys = kSystemColorFlag;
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

const char* const kSaveFilter =
    "Grafik (*.png;*.xpm;*.bmp;*.jpeg;*.jpg;*.jpe;*.jfif;*.tif;*.tiff)|*.png;*.xpm;*.bmp;*.jpeg;*.jpg;*.jpe;*.jfif;"
    "*.tif;*.tiff|PNG Files (*.png)|*.png|Pixmap Files (*.xpm)|*.xpm|Bitmap Files (*.bmp)|*.bmp|JPEG Files "
    "(*.jpeg;*.jpg;*.jpe;*.jfif)|*.jpeg;*.jpg;*.jpe;*.jfif|Tagged Image File Format Files (*.tif;*.tiff)|*.tif;*.tiff";

TFormResource MakeMainFormResource()
{
    const auto* colors = &MainFormColorRows();
    const TAnchors topRight = akTop | akRight;
    const TAnchors topLeft = akLeft | akTop;
    auto edit = [](const char* text, const char* label, const char* spacing) {
        return std::vector<std::pair<std::string, std::string>>{
            {"Text", text}, {"LabelPosition", "lpLeft"}, {"LabelSpacing", spacing}, {"EditLabel.Caption", label}};
    };
    auto upDown = [](const char* edit, const char* min, const char* max, const char* pos) {
        return std::vector<std::pair<std::string, std::string>>{
            {"Associate", edit}, {"Min", min}, {"Max", max}, {"Position", pos}};
    };
    const std::vector<std::pair<std::string, std::string>> lowered = {{"BevelOuter", "bvLowered"}};

    TFormResource r;
    r.ClassName = "TfrmMainForm";
    r.Settings = {{"Caption", "Rollbild"},
                  {"ClientWidth", "1296"},
                  {"ClientHeight", "644"},
                  {"Position", "poDesktopCenter"},
                  {"WindowState", "wsFullScreen"}};
    r.Events = {{"OnResize", "FormResize"}};
    // name, class, parent, left, top, width, height, align, anchors, tab order, settings, events
    r.Components = {
        {"pnlTop", "TPanel", "", 0, 0, 1296, 200, alTop, topLeft, 0, lowered, {}},
        {"lbeRBigCircle", "TLabeledEdit", "pnlTop", 248, 24, 80, 23, alNone, topLeft, 0,
         edit("280", "Radius großer Kreis", "12"), {}},
        {"lbeRSmallCircle", "TLabeledEdit", "pnlTop", 248, 56, 80, 23, alNone, topLeft, 1,
         edit("120", "Radius kleiner Kreis", "12"), {}},
        {"lbeDistanzInSmallCircle", "TLabeledEdit", "pnlTop", 248, 88, 80, 23, alNone, topLeft, 2,
         edit("75", "Abstand des Punktes P zum Mittlpunkt", "12"), {}},
        {"rgrKind", "TRadioGroup", "pnlTop", 368, 24, 233, 87, alNone, topLeft, 4,
         {{"Caption", "Art der Grafik"},
          {"Items.Add", "Hypozykloiden (Kleines Rad innen)"},
          {"Items.Add", "Epizykloiden (Kleines Rad außen)"},
          {"ItemIndex", "0"}},
         {{"OnClick", "rgrKindClick"}}},
        {"UpDown1", "TUpDown", "pnlTop", 328, 24, 17, 23, alNone, topLeft, 10,
         upDown("lbeRBigCircle", "0", "1000", "280"), {}},
        {"UpDown2", "TUpDown", "pnlTop", 328, 56, 17, 23, alNone, topLeft, 11,
         upDown("lbeRSmallCircle", "0", "1000", "120"), {}},
        {"UpDown3", "TUpDown", "pnlTop", 328, 88, 17, 23, alNone, topLeft, 12,
         upDown("lbeDistanzInSmallCircle", "0", "1000", "75"), {}},
        {"clbColor", "TColorListBox", "pnlTop", 744, 24, 100, 128, alNone, topLeft, 5,
         {{"ItemIndex", "0"}, {"AccessibleName", "Hintergrundfarbe:"}}, {{"OnClick", "rgrKindClick"}}, colors},
        {"lblColor", "TLabel", "pnlTop", 632, 28, 95, 15, alNone, topLeft, -1, {{"Caption", "Hintergrundfarbe:"}}, {}},
        {"clbVGColor", "TColorListBox", "pnlTop", 976, 24, 100, 128, alNone, topLeft, 6,
         {{"ItemIndex", "0"}, {"AccessibleName", "Vordergrundfarbe:"}}, {{"OnClick", "rgrKindClick"}}, colors},
        {"lblVGColor", "TLabel", "pnlTop", 864, 28, 97, 15, alNone, topLeft, -1, {{"Caption", "Vordergrundfarbe:"}}, {}},
        {"cbxVBAutoColor", "TCheckBox", "pnlTop", 1104, 24, 181, 19, alNone, topLeft, 7,
         {{"Caption", "Vordergrundfarbe automatisch"}, {"Checked", "true"}}, {{"OnClick", "rgrKindClick"}}},
        {"cbxFastDraw", "TCheckBox", "pnlTop", 1104, 52, 119, 19, alNone, topLeft, 8,
         {{"Caption", "Schnelles Zeichnen"}, {"Checked", "true"}}, {{"OnClick", "cbxFastDrawClick"}}},
        {"pnlBottom", "TPanel", "pnlTop", 1, 159, 1294, 40, alBottom, topLeft, 13, lowered, {}},
        {"Button1", "TButton", "pnlBottom", 667, 8, 300, 25, alNone, topRight, 2,
         {{"Caption", "Start der automatische Erzeugung"}}, {{"OnClick", "Button1Click"}}},
        {"Button2", "TButton", "pnlBottom", 979, 8, 300, 25, alNone, topRight, 3,
         {{"Caption", "Stop der automatische Erzeugung"}, {"Enabled", "false"}}, {{"OnClick", "Button2Click"}}},
        {"Button3", "TButton", "pnlBottom", 8, 8, 300, 25, alNone, topLeft, 0, {{"Caption", "Start"}},
         {{"OnClick", "Button3Click"}}},
        {"Button4", "TButton", "pnlBottom", 320, 8, 300, 25, alNone, topLeft, 1, {{"Caption", "Grafik löschen"}},
         {{"OnClick", "Button4Click"}}},
        {"lbeCountColorChange", "TLabeledEdit", "pnlTop", 1232, 88, 32, 23, alNone, topLeft, 9,
         edit("4", "Anzahl der Farbwechsel", "3"), {{"OnChange", "rgrKindClick"}}},
        {"UpDown4", "TUpDown", "pnlTop", 1264, 88, 17, 23, alNone, topLeft, 14,
         upDown("lbeCountColorChange", "1", "64", "4"), {}},
        {"cbxImpossible", "TCheckBox", "pnlTop", 159, 120, 186, 19, alNone, topLeft, 3,
         {{"Caption", "Unmögliche Angaben zulassen?"}, {"Alignment", "taLeftJustify"}, {"Checked", "false"}}, {}},
        {"pnlClient", "TPanel", "", 0, 200, 1296, 404, alClient, topLeft, 1, lowered, {}},
        {"sbxRollbild", "TScrollBox", "pnlClient", 1, 1, 1294, 402, alClient, topLeft, 0,
         {{"HorzScrollBar.Page", "90"}, {"VertScrollBar.Page", "90"}}, {}},
        {"imgRollbild", "TImage", "sbxRollbild", 0, 0, 1290, 398, alClient, topLeft, -1,
         {{"Stretch", "false"}, {"AccessibleName", "Rollbild"}}, {}},
        {"pnlRealBottom", "TPanel", "", 0, 604, 1296, 40, alBottom, topLeft, 2, lowered, {}},
        {"Button5", "TButton", "pnlRealBottom", 8, 8, 300, 25, alNone, topLeft, 0, {{"Caption", "Grafik einpassen"}},
         {{"OnClick", "Button5Click"}}},
        {"Button6", "TButton", "pnlRealBottom", 320, 8, 300, 25, alNone, topLeft, 1, {{"Caption", "Grafik kopieren"}},
         {{"OnClick", "Button6Click"}}},
        {"Button7", "TButton", "pnlRealBottom", 632, 8, 300, 25, alNone, topLeft, 2, {{"Caption", "Grafik speichern"}},
         {{"OnClick", "Button7Click"}}},
        {"SavePictureDialog", "TSavePictureDialog", "", 0, 0, 0, 0, alNone, topLeft, -1,
         {{"DefaultExt", ".bmp"}, {"Filter", kSaveFilter}}, {}},
    };
    return r;
}

}  // namespace

const TFormResource& MainFormResource()
{
    static const TFormResource resource = MakeMainFormResource();
    return resource;
}

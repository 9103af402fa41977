// SPDX-License-Identifier: GPL-3.0-or-later

// The stored layout of the main window, as data: the window is built from
// it. Places are at 96 dpi, within the parent's client area.

#include "MainWindowLayout.h"
#include "PictureFile.h"

namespace {

// The system rows below are this flag plus an index; the plain rows carry their value as written.
constexpr TColor sys = kSystemColorFlag;

// Both colour lists are given this same array with selected index 0, the clBlack row, and
// MainWindowColorRows hands it out as a span. Row order is what the selection index counts. The
// system rows are not in index order: clMenuBar (30) and clMenuHighlight (29) follow clMenu (4),
// and index 25 has no row.
const TNamedColor kColorRows[] = {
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

// The captions are in button-id order. TracerAnswers::Kind maps id 0 to a hypotrochoid and id 1 to
// an epitrochoid, and ResetKind checks button 0, so swapping the two strings would put each
// caption on the other curve.
const char* const kKinds[] = {"Hypozykloiden (Kleines Rad innen)", "Epizykloiden (Kleines Rad außen)"};

using W = MainWindow;
using Panel = PanelRow<W>;
using Label = LabelRow<W>;
using Edit = EditRow<W>;
using Arrows = ArrowsRow<W>;
using Choice = ChoiceRow<W>;
using Colors = ColorListRow<W>;
using CheckBox = CheckBoxRow<W>;
using Button = ButtonRow<W>;
using Picture = PictureRow<W>;

// Used only by the two generator buttons on commandPanel.
constexpr Anchors kTopRight = AnchorTop | AnchorRight;

// Each row pairs what to make, naming the MainWindow field that receives it, with where it goes:
// parent field, place, alignment and tab order. Rows follow the order of the fields in
// MainWindow.h, and every parent is made in an earlier row. Label rows tied to an edit give no
// place of their own. The kind choice, both colour lists, the auto-colour box and the
// colour-change edit all run drawCurve on change. drawCurve returns at once while a drawing runs,
// so ResetKind's change during a drawing does nothing. The panel heights add up as 200 + 404 + 40
// = 644.
const ControlRow<W> kControls[] = {
    {Panel{.member = &W::parameterPanel}, {.place = {0, 0, 1296, 200}, .align = Align::Top, .tabOrder = 0}},
    {Edit{.member = &W::bigRadiusEdit, .text = "280"},
     {.parent = &W::parameterPanel, .place = {248, 24, 80, 23}, .tabOrder = 0}},
    {Label{.member = &W::bigRadiusLabel, .caption = "Radius großer Kreis", .edit = &W::bigRadiusEdit, .spacing = 12},
     {.parent = &W::parameterPanel}},
    {Edit{.member = &W::smallRadiusEdit, .text = "120"},
     {.parent = &W::parameterPanel, .place = {248, 56, 80, 23}, .tabOrder = 1}},
    {Label{.member = &W::smallRadiusLabel, .caption = "Radius kleiner Kreis", .edit = &W::smallRadiusEdit,
           .spacing = 12},
     {.parent = &W::parameterPanel}},
    {Edit{.member = &W::penDistanceEdit, .text = "75"},
     {.parent = &W::parameterPanel, .place = {248, 88, 80, 23}, .tabOrder = 2}},
    {Label{.member = &W::penDistanceLabel, .caption = "Abstand des Punktes P zum Mittlpunkt",
           .edit = &W::penDistanceEdit, .spacing = 12},
     {.parent = &W::parameterPanel}},
    {Choice{.member = &W::kindBox, .buttons = &W::kindChoice, .caption = "Art der Grafik", .items = kKinds,
            .checked = 0, .onChange = &W::drawCurve},
     {.parent = &W::parameterPanel, .place = {368, 24, 233, 87}, .tabOrder = 4}},
    {Arrows{.member = &W::bigRadiusArrows, .edit = &W::bigRadiusEdit, .minimum = 0, .maximum = 1000, .position = 280},
     {.parent = &W::parameterPanel, .place = {328, 24, 17, 23}, .tabOrder = 10}},
    {Arrows{.member = &W::smallRadiusArrows, .edit = &W::smallRadiusEdit, .minimum = 0, .maximum = 1000,
            .position = 120},
     {.parent = &W::parameterPanel, .place = {328, 56, 17, 23}, .tabOrder = 11}},
    {Arrows{.member = &W::penDistanceArrows, .edit = &W::penDistanceEdit, .minimum = 0, .maximum = 1000,
            .position = 75},
     {.parent = &W::parameterPanel, .place = {328, 88, 17, 23}, .tabOrder = 12}},
    {Colors{.member = &W::backgroundColorList, .colors = kColorRows, .selected = 0,
            .accessibleName = "Hintergrundfarbe:", .onChange = &W::drawCurve},
     {.parent = &W::parameterPanel, .place = {744, 24, 100, 128}, .tabOrder = 5}},
    {Label{.member = &W::backgroundColorLabel, .caption = "Hintergrundfarbe:"},
     {.parent = &W::parameterPanel, .place = {632, 28, 95, 15}}},
    {Colors{.member = &W::penColorList, .colors = kColorRows, .selected = 0, .accessibleName = "Vordergrundfarbe:",
            .onChange = &W::drawCurve},
     {.parent = &W::parameterPanel, .place = {976, 24, 100, 128}, .tabOrder = 6}},
    {Label{.member = &W::penColorLabel, .caption = "Vordergrundfarbe:"},
     {.parent = &W::parameterPanel, .place = {864, 28, 97, 15}}},
    {CheckBox{.member = &W::autoPenColorBox, .caption = "Vordergrundfarbe automatisch", .checked = true,
              .onToggle = &W::drawCurve},
     {.parent = &W::parameterPanel, .place = {1104, 24, 181, 19}, .tabOrder = 7}},
    {CheckBox{.member = &W::fastDrawingBox, .caption = "Schnelles Zeichnen", .checked = true,
              .onToggle = &W::switchFastDrawing},
     {.parent = &W::parameterPanel, .place = {1104, 52, 119, 19}, .tabOrder = 8}},
    {Panel{.member = &W::commandPanel},
     {.parent = &W::parameterPanel, .place = {1, 159, 1294, 40}, .align = Align::Bottom, .tabOrder = 13}},
    {Button{.member = &W::startGeneratorButton, .caption = "Start der automatische Erzeugung",
            .onClick = &W::startGenerator},
     {.parent = &W::commandPanel, .place = {667, 8, 300, 25}, .anchors = kTopRight, .tabOrder = 2}},
    {Button{.member = &W::stopGeneratorButton, .caption = "Stop der automatische Erzeugung", .enabled = false,
            .onClick = &W::stopGenerator},
     {.parent = &W::commandPanel, .place = {979, 8, 300, 25}, .anchors = kTopRight, .tabOrder = 3}},
    {Button{.member = &W::drawButton, .caption = "Start", .onClick = &W::drawCurve},
     {.parent = &W::commandPanel, .place = {8, 8, 300, 25}, .tabOrder = 0}},
    {Button{.member = &W::clearButton, .caption = "Grafik löschen", .onClick = &W::clearPicture},
     {.parent = &W::commandPanel, .place = {320, 8, 300, 25}, .tabOrder = 1}},
    {Edit{.member = &W::colorChangesEdit, .text = "4", .onChange = &W::drawCurve},
     {.parent = &W::parameterPanel, .place = {1232, 88, 32, 23}, .tabOrder = 9}},
    {Label{.member = &W::colorChangesLabel, .caption = "Anzahl der Farbwechsel", .edit = &W::colorChangesEdit},
     {.parent = &W::parameterPanel}},
    {Arrows{.member = &W::colorChangesArrows, .edit = &W::colorChangesEdit, .minimum = 1, .maximum = 64,
            .position = 4},
     {.parent = &W::parameterPanel, .place = {1264, 88, 17, 23}, .tabOrder = 14}},
    {CheckBox{.member = &W::impossibleValuesBox, .caption = "Unmögliche Angaben zulassen?", .checked = false,
              .captionLeft = true},
     {.parent = &W::parameterPanel, .place = {159, 120, 186, 19}, .tabOrder = 3}},
    {Panel{.member = &W::picturePanel}, {.place = {0, 200, 1296, 404}, .align = Align::Client, .tabOrder = 1}},
    // Its focus stop is where the arrow keys scroll the picture.
    {Picture{.member = &W::pictureView, .accessibleName = "Grafik",
             .accessibleDescription = "Mit den Pfeiltasten verschieben Sie den sichtbaren Ausschnitt der Grafik.",
             .pictureName = "Rollbild"},
     {.parent = &W::picturePanel, .place = {1, 1, 1294, 402}, .align = Align::Client, .tabOrder = 0}},
    {Panel{.member = &W::pictureCommandPanel},
     {.place = {0, 604, 1296, 40}, .align = Align::Bottom, .tabOrder = 2}},
    {Button{.member = &W::fitButton, .caption = "Grafik einpassen", .onClick = &W::toggleFittedView},
     {.parent = &W::pictureCommandPanel, .place = {8, 8, 300, 25}, .tabOrder = 0}},
    {Button{.member = &W::copyButton, .caption = "Grafik kopieren", .onClick = &W::copyPicture},
     {.parent = &W::pictureCommandPanel, .place = {320, 8, 300, 25}, .tabOrder = 1}},
    {Button{.member = &W::saveButton, .caption = "Grafik speichern", .onClick = &W::savePicture},
     {.parent = &W::pictureCommandPanel, .place = {632, 8, 300, 25}, .tabOrder = 2}},
};

}  // namespace

// Title, client size 1296 by 644, and true for maximised. showCentred maximises only when both its
// argument and this flag are true; otherwise the window shows at this size, centred.
WindowSettings StoredLayout<MainWindow>::window() { return {"Rollbild", {1296, 644}, true}; }

// A span over the static array, valid for the rest of the program; nothing is copied.
std::span<const ControlRow<MainWindow>> StoredLayout<MainWindow>::controls() { return kControls; }

// The same rows the two colour lists use, as a read-only span.
std::span<const TNamedColor> MainWindowColorRows() { return kColorRows; }

// Same value as the DefaultExt of SavePictureDialog in MainFormLayout.cpp.
const char* const kSaveDefaultExtension = ".bmp";

// Built on each call by SaveDialogNameFilters from PictureFile.h, with "Grafik" as its argument.
// That is the same word that names the combined entry of kSaveFilter in MainFormLayout.cpp.
std::string SaveDialogFilterText() { return SaveDialogNameFilters("Grafik"); }

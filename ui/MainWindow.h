// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window: its controls, the drawing command, the first picture at
// the first resize, the automatic generation and the picture commands. The
// controls are made from the window's stored layout (MainWindowLayout.cpp),
// which also connects them to the handlers; it answers the tracer's
// questions from them.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Tracer.h"

class ColorList;
class PictureView;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDownArrows;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window as its layout says (maximised) or at its layout's
    // size, centred on the desktop. The first picture follows once it shows.
    void showCentred(bool maximised = true);

    // The controls, in the order the layout makes them.
    QFrame* parameterPanel = nullptr;
    QLineEdit* bigRadiusEdit = nullptr;     // R
    QLabel* bigRadiusLabel = nullptr;
    QLineEdit* smallRadiusEdit = nullptr;   // r
    QLabel* smallRadiusLabel = nullptr;
    QLineEdit* penDistanceEdit = nullptr;   // d
    QLabel* penDistanceLabel = nullptr;
    QGroupBox* kindBox = nullptr;
    QButtonGroup* kindChoice = nullptr;     // id 0 hypotrochoid, 1 epitrochoid
    UpDownArrows* bigRadiusArrows = nullptr;
    UpDownArrows* smallRadiusArrows = nullptr;
    UpDownArrows* penDistanceArrows = nullptr;
    ColorList* backgroundColorList = nullptr;
    QLabel* backgroundColorLabel = nullptr;
    ColorList* penColorList = nullptr;
    QLabel* penColorLabel = nullptr;
    QCheckBox* autoPenColorBox = nullptr;
    QCheckBox* fastDrawingBox = nullptr;
    QFrame* commandPanel = nullptr;
    QPushButton* startGeneratorButton = nullptr;
    QPushButton* stopGeneratorButton = nullptr;
    QPushButton* drawButton = nullptr;
    QPushButton* clearButton = nullptr;
    QLineEdit* colorChangesEdit = nullptr;
    QLabel* colorChangesLabel = nullptr;
    UpDownArrows* colorChangesArrows = nullptr;
    QCheckBox* impossibleValuesBox = nullptr;
    QFrame* picturePanel = nullptr;
    PictureView* pictureView = nullptr;
    QFrame* pictureCommandPanel = nullptr;
    QPushButton* fitButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* saveButton = nullptr;

public slots:
    // The drawing command: draws the curve of the three parameter fields,
    // adding it to the picture. No error leaves it; while a drawing runs,
    // a further call does nothing.
    void drawCurve();
    // The first resize draws the first picture; every later one nothing.
    void drawFirstPicture();
    // The automatic generation: random curves one after another, about
    // every five seconds, until stopped.
    void startGenerator();
    void stopGenerator();
    // Fast or live drawing, as the fast-drawing box says; stops a running
    // generator first, then draws.
    void switchFastDrawing();
    // The picture commands.
    void clearPicture();
    void toggleFittedView();
    void copyPicture();
    void savePicture();

public:
    // The window's state, for tests and the benchmark.
    bool isGeneratorRunning() const { return m_generatorRunning; }
    bool isDrawing() const { return m_drawing; }
    bool isFastDrawing() const { return m_fastDrawing; }
    bool firstResizeDone() const { return m_firstResizeDone; }
    // Closing the window ends the program; drawings and the generator stop.
    bool isClosing() const { return m_closing; }
    std::int32_t randomRadiusLimit() const { return m_randomRadiusLimit; }
    // The file name the save dialog offers next: the one chosen last.
    const std::string& saveFileName() const { return m_saveFileName; }
    const trace::TTraceStats& lastTrace() const { return m_lastTrace; }
    // Drawing commands that got past the busy guard, since the window was made.
    int drawingsStarted() const { return m_drawingsStarted; }
    // Fast drawing in batches (on) or step by step as live drawing does.
    void setBatchedPasses(bool on) { m_batchedPasses = on; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class TracerAnswers;

    void pickRandomParameters();
    void waitBetweenCurves();

    bool m_generatorRunning = false;
    bool m_drawing = false;
    bool m_fastDrawing = false;
    std::int32_t m_randomRadiusLimit = 0;
    bool m_firstResizeDone = false;
    bool m_exposed = false;
    bool m_closing = false;
    std::string m_saveFileName;

    std::unique_ptr<TracerAnswers> m_tracerAnswers;
    trace::TTraceStats m_lastTrace;
    int m_drawingsStarted = 0;
    bool m_batchedPasses = true;
};

// Its stored layout, in MainWindowLayout.cpp (see WindowLayout.h).
struct WindowSettings;
template <class W>
struct ControlRow;
template <class W>
struct StoredLayout;
template <>
struct StoredLayout<MainWindow> {
    static WindowSettings window();
    static std::span<const ControlRow<MainWindow>> controls();
};

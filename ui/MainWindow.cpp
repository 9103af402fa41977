// SPDX-License-Identifier: GPL-3.0-or-later

// The main window built from its layout, the tracer's questions, the first
// picture at the first resize and the drawing command.

#include "MainWindow.h"
#include "FloatRules.h"
#include "EventGuard.h"
#include "PictureView.h"
#include "Runtime.h"
#include "ToolkitStart.h"
#include "WindowLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>

// What the tracer reads while it runs, answered from the window's controls
// and fields.
class MainWindow::TracerAnswers : public trace::TTracerHost {
public:
    explicit TracerAnswers(MainWindow& window) : W(window) {}
    std::optional<trace::TCurveKind> Kind() override
    {
        switch (W.kindChoice->checkedId()) {
        case 0: return trace::TCurveKind::Hypotrochoid;
        case 1: return trace::TCurveKind::Epitrochoid;
        default: return std::nullopt;
        }
    }
    // Checking the first kind is a change of the choice, which calls the
    // drawing command; a drawing is running, so that call does nothing.
    void ResetKind() override { W.kindChoice->button(0)->setChecked(true); }
    bool FastDraw() override { return W.m_fastDrawing; }
    bool AutoColor() override { return W.autoPenColorBox->isChecked(); }
    TColor PenColor() override { return W.penColorList->color(); }
    std::optional<std::int32_t> ColorChanges() override
    {
        std::int32_t n = 0;
        if (!TryStrToInt(W.colorChangesEdit->text().toStdString(), n))
            return std::nullopt;
        return n;
    }
    void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
    bool Terminated() override { return W.m_closing; }
    void SetPictureVisible(bool visible) override { W.pictureView->setPictureVisible(visible); }

private:
    MainWindow& W;
};

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), m_tracerAnswers(std::make_unique<TracerAnswers>(*this))
{
    BuildFromStoredLayout(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::showCentred(bool maximised) { ShowCentred(*this, maximised && StoredLayout<MainWindow>::window().maximised); }

// ---- Start-up and end -------------------------------------------------------

// The first resize comes once the shown window has been painted, so that it
// comes with the window's real size; the ones before it do nothing.
bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::Paint && !m_exposed) {
        m_exposed = true;
        QTimer::singleShot(0, this, [this] { GuardEvent([this] { drawFirstPicture(); }); });
    }
    return QWidget::event(e);
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_exposed)
        GuardEvent([this] { drawFirstPicture(); });
}

// Closing the window ends the program: drawings and the generator stop at
// their next step, and the event loop ends.
void MainWindow::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    m_closing = true;
    QCoreApplication::exit(0);
}

void MainWindow::drawFirstPicture()
{
    if (m_firstResizeDone)
        return;
    m_randomRadiusLimit = 400;
    m_fastDrawing = true;
    m_drawing = false;
    m_firstResizeDone = true;  // before drawing: a resize during it does nothing
    drawCurve();
}

// ---- The drawing command -------------------------------------------------------

// Reads and checks R, r and d, sizes the picture to twice the view, traces
// the curve around its centre and scrolls the view to the middle. Drawings
// add to the picture; they never clear it.
void MainWindow::drawCurve()
{
    if (m_drawing)
        return;  // dropped, not queued
    m_drawing = true;
    ++m_drawingsStarted;
    try {
        m_fastDrawing = fastDrawingBox->isChecked();

        double R = StrToFloat(bigRadiusEdit->text().toStdString());
        double r = StrToFloat(smallRadiusEdit->text().toStdString());
        double d = StrToFloat(penDistanceEdit->text().toStdString());

        if (!impossibleValuesBox->isChecked()) {
            if (fp::Greater(r, R)) {
                smallRadiusEdit->setText(QString::fromStdString(IntToStr(fp::RoundToInt64(R))));
                r = R;
            }
            if (fp::Greater(d, r)) {
                penDistanceEdit->setText(QString::fromStdString(IntToStr(fp::RoundToInt64(r))));
                d = r;
            }
        }

        TBitmap& bitmap = pictureView->bitmap();
        bitmap.SetWidth(2 * pictureView->clientWidth());
        bitmap.SetHeight(2 * pictureView->clientHeight());
        const int width = bitmap.Width(), height = bitmap.Height();

        trace::TTrochoidTracer tracer(bitmap, {R, r, d, width / 2, height / 2}, *m_tracerAnswers, m_lastTrace);
        tracer.SetBatched(m_batchedPasses);
        tracer.DrawCurve();

        pictureView->setHorizontalPosition(width / 4);
        pictureView->setVerticalPosition(height / 4);
    } catch (...) {
        // Every error of a drawing is discarded without a message.
    }
    m_drawing = false;
}

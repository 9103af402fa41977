// SPDX-License-Identifier: GPL-3.0-or-later

// The automatic generation: random curves one after another, about every
// five seconds, until stopped; the fast-drawing switch.

#include "MainWindow.h"
#include "Runtime.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr int kWaitRounds = 50;
constexpr std::uint32_t kWaitSleepMs = 100;

void SetNumber(QLineEdit* edit, std::int32_t value) { edit->setText(QString::fromStdString(IntToStr(value))); }
}  // namespace

void MainWindow::startGenerator()
{
    if (!fastDrawingBox->isChecked()) {
        // With fast drawing off the click only checks the box; the drawing
        // that the box's change asks for is kept off.
        m_drawing = true;
        try {
            fastDrawingBox->setChecked(true);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } catch (...) {
            m_drawing = false;
            throw;
        }
        m_drawing = false;
        return;
    }
    m_generatorRunning = true;
    startGeneratorButton->setEnabled(false);
    stopGeneratorButton->setEnabled(true);
    Randomize();
    do {
        pickRandomParameters();
        drawCurve();
        waitBetweenCurves();
    } while (m_generatorRunning && !m_closing);
}

// Writes each value right after picking it: R, then r, then d.
void MainWindow::pickRandomParameters()
{
    const bool impossible = impossibleValuesBox->isChecked();
    const bool hypotrochoid = kindChoice->checkedId() == 0;
    if (impossible) {
        const std::int32_t bound = hypotrochoid ? m_randomRadiusLimit : 200;
        SetNumber(bigRadiusEdit, Random(bound));
        SetNumber(smallRadiusEdit, Random(bound));
        SetNumber(penDistanceEdit, Random(bound));
    } else {
        const std::int32_t R = hypotrochoid ? m_randomRadiusLimit : 160;
        SetNumber(bigRadiusEdit, R);
        const std::int32_t r = Random(R) + 2;
        SetNumber(smallRadiusEdit, r);
        SetNumber(penDistanceEdit, Random(r) + 2);
    }
}

void MainWindow::waitBetweenCurves()
{
    int counter = 0;
    while (counter < kWaitRounds && !m_closing && m_generatorRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        Sleep(kWaitSleepMs);
        ++counter;
    }
}

void MainWindow::stopGenerator()
{
    m_generatorRunning = false;
    startGeneratorButton->setEnabled(true);
    stopGeneratorButton->setEnabled(false);
}

void MainWindow::switchFastDrawing()
{
    m_fastDrawing = true;  // a live drawing in progress completes without events
    if (m_generatorRunning) {
        stopGenerator();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    m_fastDrawing = fastDrawingBox->isChecked();
    drawCurve();
}

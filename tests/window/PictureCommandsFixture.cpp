// SPDX-License-Identifier: GPL-3.0-or-later

#include "PictureCommandsFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>

// The image as 0xFFRRGGBB words, the bitmap's own pixel form.
PictureCopy CopyOfImage(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    PictureCopy c{rgb.width(), rgb.height(), {}};
    c.Words.reserve(static_cast<size_t>(c.Width) * c.Height);
    for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x)
            c.Words.push_back(0xFF000000u | (rgb.pixel(x, y) & 0xFFFFFF));
    return c;
}

// The desktop's button face, read from the widget toolkit's own palette.
std::uint32_t ButtonFaceWord()
{
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    return 0xFF000000u | (face.rgb() & 0xFFFFFF);
}

// Mean difference per channel, 0 ... 255.
double MeanChannelDifference(const PictureCopy& a, const PictureCopy& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.Words.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(static_cast<int>((a.Words[i] >> shift) & 0xFF) - static_cast<int>((b.Words[i] >> shift) & 0xFF));
    return sum / (3.0 * static_cast<double>(a.Words.size()));
}

int ChannelDistance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The process's resident memory in kB, once the C library has given back
// what it keeps of freed memory (it keeps blocks of a few MB for reuse).
long ResidentKbWithoutFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void PictureCommandsTest::SetUp()
{
    MainWindowTest::SetUp();
    Show();
    ASSERT_TRUE(dir.isValid());
}

void PictureCommandsTest::SelectRow(ColorList* box, int row)
{
    ClickRow(box, row);
    ASSERT_EQ(box->currentRow(), row);
}

void PictureCommandsTest::SaveAs(const QString& path)
{
    seam.SaveFileName = path.toStdString();
    Click(form->saveButton);
}

bool PictureCommandsTest::SaveAsWithRoomFor(const QString& path, rlim_t bytes)
{
    struct rlimit limit{}, before{};
    if (getrlimit(RLIMIT_FSIZE, &before) != 0)
        return false;
    limit = before;
    limit.rlim_cur = bytes;
    // A write beyond the limit then fails with EFBIG instead of ending the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::signal(SIGXFSZ, previous);
        return false;
    }
    SaveAs(path);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    return true;
}

void PictureCommandsTest::UseLiveDrawing()
{
    const std::string r = Text(form->smallRadiusEdit);
    Type(form->smallRadiusEdit, Text(form->bigRadiusEdit));  // r = R: a drawing of 2000 steps
    Click(form->fastDrawingBox);
    ASSERT_FALSE(form->fastDrawingBox->isChecked());
    Type(form->smallRadiusEdit, r);
}

void PictureCommandsTest::InTheMiddleOfThePlottingPass(std::function<void()> action)
{
    auto* timer = new QTimer(form);
    timer->setInterval(0);
    auto rounds = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action, rounds] {
        // The counting pass has ended once its step count is known.
        if (!form->isDrawing() || form->lastTrace().Steps[0] == 0)
            return;
        if (++*rounds < form->lastTrace().Steps[0] / 2)
            return;
        timer->stop();
        timer->deleteLater();
        actionRan = true;
        action();
    });
    timer->start();
}

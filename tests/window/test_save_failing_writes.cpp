// SPDX-License-Identifier: GPL-3.0-or-later

// A failing write at every write of every format, as storage software
// tests its I/O errors: the device the encoders write into fails the 1st,
// the 2nd, ... the last write of the file in turn, through the real save
// command, over an existing file. Each run must end in the message with
// the old file whole; the hourglass shows at every write and is gone when
// the message shows. A write fails once (a disk that recovers, so the
// writes after it are taken) or from then on (a disk that stays full).

#include "FailedSaveFixture.h"
#include "SaveFile.h"

#include <QIODevice>

#include <cstdio>
#include <memory>

namespace {

// Passes writes on to the save file and counts them; the one numbered
// FailAt, and with Persistent every one after it, fails instead.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QIODevice& file, long failAt, bool persistent, long& writes)
        : FFile(file), FFailAt(failAt), FPersistent(persistent), FWrites(writes)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const long number = ++FWrites;
        if (!HourglassShown())
            ++CursorsNotHourGlass;
        if (number == FFailAt || (FPersistent && number > FFailAt))
            return -1;
        return FFile.write(data, length);
    }
    // TIFF's writer seeks back to patch its header.
    bool seek(qint64 position) override { return QIODevice::seek(position) && FFile.seek(position); }
    qint64 size() const override { return FFile.size(); }
    bool isSequential() const override { return false; }

public:
    // Writes made while the screen showed another cursor than the hourglass.
    static inline long CursorsNotHourGlass = 0;

private:
    QIODevice& FFile;
    long FFailAt;
    bool FPersistent;
    long& FWrites;
};

struct FailingWriteCase {
    const char* Name;
    const char* FileName;
    bool Persistent;
};

void PrintTo(const FailingWriteCase& c, std::ostream* out) { *out << c.Name; }

class FailingWriteTest : public FailedSaveTest, public ::testing::WithParamInterface<FailingWriteCase> {
protected:
    // Every save from now on fails the write numbered failAt (0: none);
    // the count of the writes it made.
    std::shared_ptr<long> FailWrite(long failAt, bool persistent)
    {
        auto writes = std::make_shared<long>(0);
        SetSaveDeviceFilter([=](QIODevice& file) {
            *writes = 0;
            return std::make_unique<FailingDevice>(file, failAt, persistent, *writes);
        });
        return writes;
    }
};

}  // namespace

TEST_P(FailingWriteTest, EveryFailedWriteEndsInTheMessageWithTheOldFileWhole)
{
    const FailingWriteCase& c = GetParam();
    MakePicture(SavedPicture::SmallCleared);
    const QString path = dir.filePath(c.FileName);
    // The writes of a whole file: the save without a failure.
    const auto counted = FailWrite(0, false);
    SaveAs(path);
    ASSERT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    const long writes = *counted;
    ASSERT_GT(writes, 0);
    FailingDevice::CursorsNotHourGlass = 0;
    const QByteArray whole = ReadAll(path);
    const QByteArray old("an older file, to keep byte for byte\n");
    WriteAll(path, old);
    const WindowState before = StateNow();

    for (long failAt = 1; failAt <= writes; ++failAt) {
        SCOPED_TRACE("write " + std::to_string(failAt) + " of " + std::to_string(writes) + " failed");
        FailWrite(failAt, c.Persistent);
        ExpectFailedSave(path, old, QStringList{c.FileName}, before);
        if (HasFailure())
            break;  // one run's report is enough
    }
    std::printf("%s: %ld failure points tried, each ended in the message with the old file whole\n", c.Name, writes);

    EXPECT_EQ(FailingDevice::CursorsNotHourGlass, 0) << "writes without the hourglass";

    // Past the last write nothing fails: the file is the whole one again.
    FailWrite(writes + 1, c.Persistent);
    seam.Messages.clear();
    SaveAs(path);
    EXPECT_TRUE(seam.Messages.empty()) << seam.Messages.front();
    EXPECT_EQ(ReadAll(path), whole);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FailingWriteTest,
    ::testing::Values(FailingWriteCase{"PngOnce", "bild.png", false}, FailingWriteCase{"PngFromThenOn", "bild.png", true},
                      FailingWriteCase{"JpegOnce", "bild.jpg", false},
                      FailingWriteCase{"JpegFromThenOn", "bild.jpg", true},
                      FailingWriteCase{"TiffOnce", "bild.tif", false},
                      FailingWriteCase{"TiffFromThenOn", "bild.tif", true},
                      FailingWriteCase{"BmpOnce", "bild.bmp", false}, FailingWriteCase{"BmpFromThenOn", "bild.bmp", true},
                      FailingWriteCase{"XpmOnce", "bild.xpm", false}, FailingWriteCase{"XpmFromThenOn", "bild.xpm", true},
                      FailingWriteCase{"SvgOnce", "bild.svg", false}, FailingWriteCase{"SvgFromThenOn", "bild.svg", true},
                      FailingWriteCase{"PpmOnce", "bild.ppm", false},
                      FailingWriteCase{"PpmFromThenOn", "bild.ppm", true}),
    [](const auto& info) { return std::string(info.param.Name); });

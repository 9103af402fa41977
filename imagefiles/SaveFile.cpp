// SPDX-License-Identifier: GPL-3.0-or-later

#include "SaveFile.h"
#include "Runtime.h"

#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

TSaveDeviceFilter& DeviceFilter()
{
    static TSaveDeviceFilter filter;
    return filter;
}

// The file that the save file replaces: the name itself, or where its
// symbolic links lead, as Qt's save file follows them.
QFileInfo FinalFile(const std::string& fileName)
{
    QFileInfo file(QString::fromStdString(fileName));
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file;
}

// Passes the encoders' writes and seeks on to the save file and keeps the
// first failure. The save file alone can lose one: its size flushes the
// buffered bytes and drops a failure of that flush (the bytes stay and go
// out later, after a seek, at the wrong place), and each later write or
// seek clears its error. So the buffered bytes are flushed, and checked,
// before every size and seek.
class CheckedDevice : public QIODevice {
public:
    explicit CheckedDevice(QSaveFile& file) : FFile(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool Failed() const { return FFailed; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return Flushed() ? FFile.size() : 0; }
    bool seek(qint64 position) override
    {
        if (!Flushed() || !FFile.seek(position))
            FFailed = true;
        return !FFailed && QIODevice::seek(position);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (FFailed || FFile.write(data, length) != length)
            FFailed = true;
        return FFailed ? -1 : length;
    }

private:
    bool Flushed() const
    {
        if (!FFailed && !FFile.flush())
            FFailed = true;
        return !FFailed;
    }

    QSaveFile& FFile;
    mutable bool FFailed = false;
};

// The folder's entries on the disk: the rename is a change of the folder.
bool SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

void SetSaveDeviceFilter(TSaveDeviceFilter filter) { DeviceFilter() = std::move(filter); }

TSaveFile::TSaveFile(const std::string& fileName)
    : FFileName(fileName), FFile(std::make_unique<QSaveFile>(QString::fromStdString(fileName)))
{
    // Never written in place: a failed save must leave the old file whole.
    FFile->setDirectWriteFallback(false);
    if (!FFile->open(QIODevice::WriteOnly))
        throw EFCreateError("Cannot create file " + fileName);
    FChecked = std::make_unique<CheckedDevice>(*FFile);
    if (DeviceFilter())
        FFiltered = DeviceFilter()(*FChecked);
}

TSaveFile::~TSaveFile()
{
    FFiltered.reset();
    FChecked.reset();
    if (FFile->isOpen())
        FFile->cancelWriting();
}

QIODevice& TSaveFile::Device() { return FFiltered ? *FFiltered : *FChecked; }

void TSaveFile::Commit()
{
    const auto cancel = [this](const std::string& what) {
        FFile->cancelWriting();
        throw EFCreateError(what + " " + FFileName + ": " + FFile->errorString().toStdString());
    };
    if (FFiltered && FFiltered->isOpen())
        FFiltered->close();
    if (static_cast<CheckedDevice&>(*FChecked).Failed() || FFile->error() != QFileDevice::NoError || !FFile->flush())
        cancel("Cannot write");
    if (::fdatasync(FFile->handle()) != 0)
        cancel("Cannot sync");
    // The commit closes the file (with a flush that has nothing left to
    // write) and renames it; it reports a failure in its result or only in
    // the error it leaves.
    const bool committed = FFile->commit();
    if (!committed || FFile->error() != QFileDevice::NoError)
        throw EFCreateError("Cannot put in place " + FFileName + ": " + FFile->errorString().toStdString());
    if (!SyncFolder(FinalFile(FFileName).absolutePath()))
        throw EFCreateError("Cannot sync the folder of " + FFileName);
}

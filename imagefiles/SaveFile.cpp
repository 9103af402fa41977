// SPDX-License-Identifier: GPL-3.0-or-later

#include "SaveFile.h"
#include "FileAccess.h"
#include "Runtime.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// Passes the encoders' writes and seeks on to the file and keeps the first
// failure. Qt's file alone can lose one: its size flushes the
// buffered bytes and drops a failure of that flush (the bytes stay and go
// out later, after a seek, at the wrong place), and each later write or
// seek clears its error. So the buffered bytes are flushed, and checked,
// before every size and seek.
class CheckedDevice : public QIODevice {
public:
    explicit CheckedDevice(QFile& file) : FFile(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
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

    QFile& FFile;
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

// A name for the new file beside the target, short enough for any folder:
// ".rollbild-" and six letters or digits.
std::string TemporaryName()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".rollbild-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
    return name;
}

std::string Reason() { return std::strerror(errno); }

}  // namespace

// The descriptors a save holds, closed, and the temporary name removed,
// whichever way the save ends.
struct TSaveFile::TPlace {
    int Folder = -1;        // the target's folder (O_PATH)
    std::string Name;       // the target's name in it
    int Old = -1;           // the file there (O_PATH), while it is looked at
    int File = -1;          // the new file
    std::string Temporary;  // the new file's name while it has one beside the target

    TPlace() = default;
    TPlace(const TPlace&) = delete;
    TPlace& operator=(const TPlace&) = delete;
    ~TPlace()
    {
        for (const int fd : {Old, File})
            if (fd >= 0)
                ::close(fd);
        if (!Temporary.empty())
            ::unlinkat(Folder, Temporary.c_str(), 0);
        if (Folder >= 0)
            ::close(Folder);
    }

    // The new file, unnamed where the filesystem offers that, else under a
    // temporary name; mode as open(2) takes it.
    bool Create(mode_t mode)
    {
        File = ::openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        for (int attempt = 0; File < 0 && attempt < 100; ++attempt) {
            const std::string name = TemporaryName();
            File = ::openat(Folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            if (File >= 0)
                Temporary = name;
            else if (errno != EEXIST)
                return false;
        }
        return File >= 0;
    }

    // An unnamed file gets its first name: the target's where there is none
    // (nothing to rename then), else a temporary one.
    bool Link()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(File);
        if (::linkat(AT_FDCWD, self.c_str(), Folder, Name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        for (int attempt = 0; errno == EEXIST && attempt < 100; ++attempt) {
            const std::string name = TemporaryName();
            if (::linkat(AT_FDCWD, self.c_str(), Folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                Temporary = name;
                return true;
            }
        }
        return false;
    }
};

void SetSaveDeviceFilter(TSaveDeviceFilter filter) { DeviceFilter() = std::move(filter); }

TSaveFile::TSaveFile(const std::string& fileName) : FFileName(fileName), FPlace(std::make_unique<TPlace>())
{
    TPlace& place = *FPlace;
    const QFileInfo target = FinalFile(fileName);
    place.Name = QFile::encodeName(target.fileName()).toStdString();
    place.Folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (place.Name.empty() || place.Folder < 0)
        throw EFCreateError("Cannot open the folder of " + fileName + ": " + Reason());
    // What is there now: nothing, or a regular file that may be written.
    // Anything else (a folder, a device, a FIFO, a socket) stays as it is.
    place.Old = ::openat(place.Folder, place.Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat old {};
    if (place.Old < 0 && errno != ENOENT)
        throw EFCreateError("Cannot look at " + fileName + ": " + Reason());
    if (place.Old >= 0) {
        if (::fstat(place.Old, &old) != 0)
            throw EFCreateError("Cannot look at " + fileName + ": " + Reason());
        if (!S_ISREG(old.st_mode))
            throw EFCreateError("Not a regular file: " + fileName);
        if (::faccessat(place.Folder, place.Name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
            throw EFCreateError("Cannot write " + fileName + ": " + Reason());
    }
    // A new name gets the permissions of the umask; over an existing file
    // the new one is private until it has the old one's access.
    if (!place.Create(place.Old >= 0 ? 0600 : 0666))
        throw EFCreateError("Cannot create file " + fileName + ": " + Reason());
    if (place.Old >= 0) {
        const std::string why = CarryOverAccess(place.Old, old, place.File);
        if (!why.empty())
            throw EFCreateError("Cannot give " + fileName + " the old file's access: " + why);
        ::close(std::exchange(place.Old, -1));
    }
    FFile = std::make_unique<QFile>();
    if (!FFile->open(place.File, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw EFCreateError("Cannot open " + fileName + ": " + FFile->errorString().toStdString());
    FChecked = std::make_unique<CheckedDevice>(*FFile);
    if (DeviceFilter())
        FFiltered = DeviceFilter()(*FChecked);
}

// Without a commit the new file goes with its descriptor (and its
// temporary name with the place); its last buffered bytes are written
// into it first, which harms nothing.
TSaveFile::~TSaveFile() = default;

QIODevice& TSaveFile::Device() { return FFiltered ? *FFiltered : *FChecked; }

void TSaveFile::Commit()
{
    TPlace& place = *FPlace;
    if (FFiltered && FFiltered->isOpen())
        FFiltered->close();
    if (static_cast<CheckedDevice&>(*FChecked).Failed() || FFile->error() != QFileDevice::NoError || !FFile->flush())
        throw EFCreateError("Cannot write " + FFileName + ": " + FFile->errorString().toStdString());
    FFile->close();
    if (::fdatasync(place.File) != 0)
        throw EFCreateError("Cannot sync " + FFileName + ": " + Reason());
    if (place.Temporary.empty() && !place.Link())
        throw EFCreateError("Cannot link " + FFileName + ": " + Reason());
    // The descriptor's last report (a network filesystem's write-back)
    // before the file stays in the target's place; a file linked under the
    // target's own name, where there was none, goes again.
    if (::close(std::exchange(place.File, -1)) != 0) {
        const std::string why = Reason();
        if (place.Temporary.empty())
            ::unlinkat(place.Folder, place.Name.c_str(), 0);
        throw EFCreateError("Cannot close " + FFileName + ": " + why);
    }
    if (!place.Temporary.empty()) {
        if (::renameat(place.Folder, place.Temporary.c_str(), place.Folder, place.Name.c_str()) != 0)
            throw EFCreateError("Cannot put in place " + FFileName + ": " + Reason());
        place.Temporary.clear();
    }
    if (!SyncFolder(FinalFile(FFileName).absolutePath()))
        throw EFCreateError("Cannot sync the folder of " + FFileName);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

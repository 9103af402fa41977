// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A file written beside its target and put in its place only once it is
// whole and on the disk. Toolkit-internal: it speaks Qt types.
//
// Every step is done and checked here: the last bytes are flushed, the data
// synced to the disk, the file linked and renamed into place, then the
// folder synced, so that a power cut just after a save keeps either the old
// file or the whole new one. The new file has the old one's access (see
// FileAccess.h). Its temporary name is short, so that any name the folder
// can hold can be saved over; it has one only over an existing file, for
// the moment between the link and the rename, or, where the filesystem has
// no unnamed files, while it is written.

#include <functional>
#include <memory>
#include <string>

class QFile;
class QIODevice;

class TSaveFile {
public:
    // Opens a file beside fileName, or beside the file its symbolic links
    // lead to (unnamed, where the filesystem offers that, so a killed
    // program leaves nothing). Raises EFCreateError when it cannot, when
    // the target is there but is no regular file (a folder, a device, a
    // FIFO, a socket) or may not be written, or when its access cannot be
    // carried over; the target is left as it is.
    explicit TSaveFile(const std::string& fileName);
    TSaveFile(const TSaveFile&) = delete;
    TSaveFile& operator=(const TSaveFile&) = delete;
    // Without a commit the bytes written are dropped; the target stays as
    // it was.
    ~TSaveFile();

    // Where the encoders write.
    QIODevice& Device();
    // Puts the whole file in the target's place. Raises EFCreateError at
    // the first step that fails; up to the rename the target is left byte
    // for byte as it was and nothing of the new file remains. A failure of
    // the folder's sync comes after the rename: the whole new file is in
    // place then, but not known to be on the disk.
    void Commit();

private:
    struct TPlace;  // the folder, the old file, the new file and its temporary name

    std::string FFileName;
    std::unique_ptr<TPlace> FPlace;
    std::unique_ptr<QFile> FFile;          // over the new file's descriptor
    std::unique_ptr<QIODevice> FChecked;   // over the file, keeps its first failure
    std::unique_ptr<QIODevice> FFiltered;  // a test's, over the checked device
};

// For tests: a device put between the encoders and every save file opened
// from now on (nullptr: none), given the device to write into. It may
// refuse writes of its own, as a failing disk would.
using TSaveDeviceFilter = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;
void SetSaveDeviceFilter(TSaveDeviceFilter filter);

// A write past the file-size limit (ulimit -f) ends the process with
// SIGXFSZ unless it is ignored; ignored, the write fails with EFBIG and the
// save takes its failure path. The program calls this once at start-up.
void IgnoreFileSizeSignal();

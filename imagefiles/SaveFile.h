// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A file written beside its target and put in its place only once it is
// whole and on the disk. Toolkit-internal: it speaks Qt types.
//
// Qt's save file writes its last buffered bytes only when it is committed,
// and a failed write there still puts the file in place and reports
// success. So every step is done and checked here: the last bytes are
// flushed, the data synced to the disk, the file committed (its result and
// its error both looked at), then the folder synced, so that a power cut
// just after a save keeps either the old file or the whole new one.

#include <functional>
#include <memory>
#include <string>

class QIODevice;
class QSaveFile;

class TSaveFile {
public:
    // Opens a file beside fileName (unnamed, where the filesystem offers
    // that, so a killed program leaves nothing). Raises EFCreateError when
    // it cannot.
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
    std::string FFileName;
    std::unique_ptr<QSaveFile> FFile;
    std::unique_ptr<QIODevice> FChecked;   // over the file, keeps its first failure
    std::unique_ptr<QIODevice> FFiltered;  // a test's, over the checked device
};

// For tests: a device put between the encoders and every save file opened
// from now on (nullptr: none), given the device to write into. It may
// refuse writes of its own, as a failing disk would.
using TSaveDeviceFilter = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;
void SetSaveDeviceFilter(TSaveDeviceFilter filter);

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Saves by the real program run as a user of its own, not root: on a
// virtual screen (Xvfb with openbox), its dialog typed into through XTest,
// into a folder of the user's on a tmpfs (which has POSIX ACLs and user
// extended attributes) that the test mounts in a mount namespace of its
// own, under /tmp (whose parents every user may pass, as those of an
// emulated desktop's temporary folder are not). The harness is root there
// (CI runs as root) and makes up the users and groups by their ids alone. Where the test does not run as root, the
// program runs as the test's own user in the test's own folder, and the
// tests that need other users skip.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

#include "Program.h"
#include "VirtualDisplay.h"

namespace realprogram {

class RollbildOnX11;

// The made-up users and groups: the saver is a member of "users" (its
// primary group) and of "photos", not of "others".
constexpr uid_t kSaver = 2000;
constexpr gid_t kUsers = 2000, kPhotos = 2100, kOthers = 2200;

class SaverTest : public ::testing::Test {
protected:
    SaverTest();
    ~SaverTest() override;
    void SetUp() override;
    void TearDown() override;

    // Whether the test runs as root, with a mount namespace of its own, and
    // so can set up other users; why not, where it cannot.
    static bool AsRoot() { return NoOtherUsers().empty(); }
    static const std::string& NoOtherUsers();
    // The filesystem the folder is on, as root: "tmpfs", or "ramfs", which
    // has neither ACLs nor extended attributes.
    virtual const char* Filesystem() const { return "tmpfs"; }

    // Starts the program in the folder, as the saver (or as root) with the
    // umask given, and waits for its first picture.
    void StartProgram(bool asRoot = false, mode_t umask = 022);
    // Saves through the dialog, typing the name, and waits until the
    // program waits for the user again; the reason where the dialog did
    // not do as a user expects or a message showed.
    std::optional<std::string> Save(const std::string& name);
    // The same save, which must end in the program's message ("Konnte Datei
    // nicht speichern!"); the message is closed then.
    std::optional<std::string> SaveFailing(const std::string& name);
    bool ProgramRunning();
    // Runs a command as the saver (through setpriv as root), as the saver
    // would type it; whether it ended with 0.
    bool AsTheSaver(const QStringList& command);
    long Pid() const { return pid; }

    QString Path(const std::string& name) const { return folder + "/" + QString::fromStdString(name); }
    QByteArray Read(const std::string& name) const;
    void WriteOld(const std::string& name);
    QStringList Entries() const;

    static const QByteArray kOld;

    QTemporaryDir dir;
    QString folder;   // where the program runs and saves, the saver's own
    QString runtime;  // the saver's runtime folder, beside it
    VirtualDisplay display;
    WindowManager manager;
    std::optional<Program> program;
    std::unique_ptr<RollbildOnX11> user;
    long pid = 0;
    bool mounted = false;
};

}  // namespace realprogram

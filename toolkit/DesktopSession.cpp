// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopSession.h"

#include <QDir>
#include <QString>

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A bus address that can never be reached and that nobody can take over:
// /dev/null exists, belongs to root and is no socket. Both libdbus (Qt's
// D-Bus, and so its accessibility bridge) and GLib (GTK's platform theme)
// then fail to connect at once instead of autolaunching a bus.
constexpr const char* kNoBus = "unix:path=/dev/null";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsOwnPrivateFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

bool IsSocket(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The folder Qt makes and uses when XDG_RUNTIME_DIR is not set.
std::string StandInRuntimeFolder()
{
    const passwd* user = getpwuid(getuid());
    if (!user || !user->pw_name)
        return {};
    return (QDir::tempPath() + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name)).toStdString();
}

}  // namespace

void TDesktopSession::Prepare()
{
    std::string runtimeDir = Environment("XDG_RUNTIME_DIR");
    if (runtimeDir.empty()) {
        const std::string login = "/run/user/" + std::to_string(getuid());
        if (IsOwnPrivateFolder(login)) {
            runtimeDir = login;
            setenv("XDG_RUNTIME_DIR", login.c_str(), 1);
        } else {
            const std::string standIn = StandInRuntimeFolder();
            struct stat st {};
            if (!standIn.empty() && lstat(standIn.c_str(), &st) != 0)
                FStandInRuntimeDir = standIn;
        }
    }
    if (Environment("DBUS_SESSION_BUS_ADDRESS").empty() &&
        (runtimeDir.empty() || !IsSocket(runtimeDir + "/bus"))) {
        setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
        FBusSwitchedOff = true;
    }
}

void TDesktopSession::Finish()
{
    if (FStandInRuntimeDir.empty())
        return;
    // rmdir removes only an empty folder: one that another program has put
    // something into since stays.
    if (IsOwnPrivateFolder(FStandInRuntimeDir))
        rmdir(FStandInRuntimeDir.c_str());
    FStandInRuntimeDir.clear();
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A save in a child process of its own, so that what the child does to
// itself first (a seccomp filter, another user) ends with it.

#include <exception>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "Graphics.h"
#include "PictureFile.h"

enum class ChildSave {
    Saved,
    Raised,       // the save raised an error
    NotPrepared,  // the child could not make itself ready
    Killed,       // the child ended by a signal
    Failed,       // no child, or another end
};

// Forks; the child runs prepare() (false: it could not) and then saves
// `picture`, a 64 x 48 one where none is given, under `path`.
template <class Prepare>
ChildSave SaveInChild(const std::string& path, Prepare prepare, const TBitmap* picture = nullptr)
{
    const pid_t child = fork();
    if (child < 0)
        return ChildSave::Failed;
    if (child == 0) {
        if (!prepare())
            _exit(2);
        TBitmap blank;
        blank.SetSize(64, 48);
        try {
            SavePicture(picture ? *picture : blank, path);
        } catch (const std::exception&) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return ChildSave::Failed;
    if (WIFSIGNALED(status))
        return ChildSave::Killed;
    if (!WIFEXITED(status))
        return ChildSave::Failed;
    switch (WEXITSTATUS(status)) {
    case 0: return ChildSave::Saved;
    case 1: return ChildSave::Raised;
    case 2: return ChildSave::NotPrepared;
    default: return ChildSave::Failed;
    }
}

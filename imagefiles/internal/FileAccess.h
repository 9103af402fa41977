// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Who may read a saved picture: a save over an existing file gives the new
// file the old one's access, so that no one loses it and no one gains it.

#include <string>

struct stat;

// Gives the new file (open for writing, owned by this process) the access
// of the old one: its owner where this process may give the file away
// (root), its group where this process may set it (a member of that
// group), its permission bits and POSIX ACL, and its user extended
// attributes. Where the group cannot be kept, the new file's group gets no
// permissions at all. oldFile is a descriptor of the old file, opened with
// O_PATH, and old its status. Where the filesystem has no ACLs or extended
// attributes, the permission bits alone are carried over. The reason when
// something could not be carried over, else "".
std::string CarryOverAccess(int oldFile, const struct stat& old, int newFile);

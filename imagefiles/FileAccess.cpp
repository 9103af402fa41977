// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileAccess.h"

// The ACL through libacl (Debian libacl1-dev), which reads and writes the
// kernel's ACL attribute and builds the ACL of the permission bits where a
// file has none of its own; the user attributes through libattr's copy.
#include <acl/libacl.h>
#include <attr/libattr.h>
#include <sys/acl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Why(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A path to the file of a descriptor, for the calls that take no O_PATH
// descriptor.
std::string PathOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The old file's owner and group; whether the group is the old one's.
bool CarryOverOwner(const struct stat& old, int newFile)
{
    struct stat now {};
    if (::fstat(newFile, &now) != 0)
        return false;
    // Only a process that may give files away (root) keeps another owner.
    if (now.st_uid != old.st_uid && ::fchown(newFile, old.st_uid, old.st_gid) == 0)
        return true;
    return now.st_gid == old.st_gid || ::fchown(newFile, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// Takes every permission from the ACL's entry of the file's group.
bool EmptyGroupEntry(acl_t acl)
{
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permissions;
        if (acl_get_tag_type(entry, &tag) != 0)
            return false;
        if (tag == ACL_GROUP_OBJ)
            return acl_get_permset(entry, &permissions) == 0 && acl_clear_perms(permissions) == 0 &&
                   acl_set_permset(entry, permissions) == 0;
    }
    return false;
}

// The old file's access ACL (its permission bits where it has no ACL of its
// own) on the new file. The mask stays as it was, so a named user or group
// has the same rights as before. noAcls: the filesystem has none.
std::string CarryOverAcl(int oldFile, bool groupKept, int newFile, bool& noAcls)
{
    acl_t acl = acl_get_file(PathOf(oldFile).c_str(), ACL_TYPE_ACCESS);
    if (!acl) {
        noAcls = errno == ENOTSUP;
        return noAcls ? "" : Why("cannot read the old file's ACL");
    }
    std::string why;
    if (!groupKept && !EmptyGroupEntry(acl))
        why = Why("cannot take the group's permissions");
    else if (acl_set_fd(newFile, acl) != 0)
        why = Why("cannot set the ACL");
    acl_free(acl);
    return why;
}

int IsUserAttribute(const char* name, struct error_context*) { return std::strncmp(name, "user.", 5) == 0; }

// The old file's user attributes (user.xdg.comment, user.xdg.origin.url
// ...), as far as this process may read them: one that may not read the
// old file cannot know them.
std::string CarryOverUserAttributes(int oldFile, int newFile)
{
    const int readable = ::open(PathOf(oldFile).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (readable < 0)
        return "";
    const bool copied = attr_copy_fd("", readable, "", newFile, IsUserAttribute, nullptr) == 0;
    ::close(readable);
    return copied ? "" : "cannot carry over the extended attributes";
}

}  // namespace

std::string CarryOverAccess(int oldFile, const struct stat& old, int newFile)
{
    const bool groupKept = CarryOverOwner(old, newFile);
    bool noAcls = false;
    std::string why = CarryOverAcl(oldFile, groupKept, newFile, noAcls);
    // The permission bits alone, without set-user-ID and the like. A
    // filesystem that refuses them (FAT refuses bits other than those of
    // its mount, network filesystems without permissions any) keeps the new
    // file as it was made: private, or with the bits that filesystem gives
    // every file.
    const mode_t bits = old.st_mode & (groupKept ? 0777 : 0707);
    if (why.empty() && noAcls && ::fchmod(newFile, bits) != 0 && errno != EPERM && errno != ENOTSUP && errno != ENOSYS)
        why = Why("cannot set the permissions");
    if (why.empty())
        why = CarryOverUserAttributes(oldFile, newFile);
    return why;
}

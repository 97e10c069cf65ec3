#include "FileAccess.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/acl.h>
#include <acl/libacl.h>
#include <unistd.h>

namespace {

// A path to what descriptor names, for calls that take no descriptor (one opened with O_PATH
// has none to give, but its path in /proc serves).
QByteArray pathOf(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

struct Acl {
    explicit Acl(acl_t list) : list(list) {}
    ~Acl()
    {
        if (list)
            ::acl_free(list);
    }
    Acl(const Acl&) = delete;
    Acl& operator=(const Acl&) = delete;
    acl_t list;
};

// The permissions a file this process makes takes: 0666 less the umask. Read, not set and set
// back, since umask() would change it for every thread meanwhile.
mode_t newFilePermissions()
{
    mode_t mask = 022;
    char status[4096];
    const int descriptor = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    const ssize_t length = descriptor < 0 ? -1 : ::read(descriptor, status, sizeof status);
    if (descriptor >= 0)
        ::close(descriptor);
    const QByteArray text = length > 0 ? QByteArray(status, length) : QByteArray();
    const qsizetype line = text.indexOf("\nUmask:");
    if (line >= 0) {
        bool ok = false;
        const uint read = text.mid(line + 7, text.indexOf('\n', line + 1) - line - 7).trimmed().toUInt(&ok, 8);
        if (ok && read <= 0777)
            mask = mode_t(read);
    }
    return 0666 & ~mask;
}

bool withoutExecute(acl_entry_t entry)
{
    acl_permset_t permissions = nullptr;
    return ::acl_get_permset(entry, &permissions) == 0 && ::acl_delete_perm(permissions, ACL_EXECUTE) == 0;
}

// As the kernel limits a folder's default list for a file made with 0666: no execute for the
// owner, the others and the mask (the owning group where there is no mask).
bool limitedTo0666(acl_t list)
{
    acl_entry_t entry = nullptr;
    acl_entry_t group = nullptr;
    bool masked = false;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        if (::acl_get_tag_type(entry, &tag) != 0)
            return false;
        if (tag == ACL_GROUP_OBJ)
            group = entry;
        masked = masked || tag == ACL_MASK;
        if ((tag == ACL_USER_OBJ || tag == ACL_OTHER || tag == ACL_MASK) && !withoutExecute(entry))
            return false;
    }
    return masked || (group && withoutExecute(group));
}

} // namespace

bool giveAccessOf(int descriptor, int folder, const char* name, const struct stat& target)
{
    // The list of the file looked at, never of one that took its name since.
    const int opened = ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat now {};
    const Acl list(opened >= 0 && ::fstat(opened, &now) == 0 && now.st_dev == target.st_dev
                           && now.st_ino == target.st_ino
                       ? ::acl_get_file(pathOf(opened).constData(), ACL_TYPE_ACCESS)
                       : nullptr);
    if (opened >= 0)
        ::close(opened);
    // A list that says more than the mode; setting it sets the mode, which agrees with it.
    if (list.list && ::acl_equiv_mode(list.list, nullptr) == 1)
        return ::acl_set_fd(descriptor, list.list) == 0;
    return ::fchmod(descriptor, target.st_mode & 0777) == 0;
}

bool giveNewFileAccess(int descriptor, int folder)
{
    const Acl defaults(::acl_get_file(pathOf(folder).constData(), ACL_TYPE_DEFAULT));
    if (defaults.list && ::acl_entries(defaults.list) > 0)
        return limitedTo0666(defaults.list) && ::acl_set_fd(descriptor, defaults.list) == 0;
    return ::fchmod(descriptor, newFilePermissions()) == 0;
}

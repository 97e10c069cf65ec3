/*
 * Wraps the kernel's sync and rename calls so that callers with paths and callers with a folder
 * descriptor share one implementation: paths go in with AT_FDCWD, names with their folder's
 * descriptor. A replacing rename syncs the target's folder itself, while the other kind leaves
 * that to its caller. Neither syncs the file's bytes, so syncWritten or syncFile comes first.
 */
#include "FilePlacing.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool syncDescriptor(int descriptor)
{
    return descriptor >= 0 && ::fsync(descriptor) == 0;
}

bool syncOpened(int folder, const char* name, int flags)
{
    // Reading rights are enough: fsync writes out the file's data whichever descriptor wrote it.
    const int descriptor = ::openat(folder, name, O_RDONLY | O_CLOEXEC | flags);
    if (descriptor < 0)
        return false;
    const bool synced = syncDescriptor(descriptor);
    ::close(descriptor);
    return synced;
}

template <typename SyncTo>
Placing renamed(int fromFolder, const char* from, int toFolder, const char* to, SyncTo syncTo)
{
    // The sync comes after the rename, since one made before would not cover the new entry.
    if (::renameat(fromFolder, from, toFolder, to) != 0)
        return Placing::NotRenamed;
    return syncTo() ? Placing::Placed : Placing::FolderUnsynced;
}

NewName renamedWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return NewName::Renamed;
    if (errno == EEXIST)
        return NewName::NameTaken;
    // File systems without the flag (some network shares): a second name made by link() fails
    // just as atomically when the name is taken.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return NewName::Failed;
    // Until the unlink below the file has both names, so a kill in between leaves the whole file
    // under each.
    if (::linkat(fromFolder, from, toFolder, to, 0) != 0)
        return errno == EEXIST ? NewName::NameTaken : NewName::Failed;
    ::unlinkat(fromFolder, from, 0);
    return NewName::Renamed;
}

} // namespace

bool syncFolder(const QString& folder)
{
    return syncOpened(AT_FDCWD, QFile::encodeName(folder).constData(), O_DIRECTORY);
}

bool syncFolder(int folder)
{
    // A descriptor of its own: the folder's may have been opened with O_PATH, which syncs nothing.
    return syncOpened(folder, ".", O_DIRECTORY);
}

bool syncFile(const QString& path)
{
    return syncOpened(AT_FDCWD, QFile::encodeName(path).constData(), O_NOFOLLOW);
}

bool syncWritten(QFileDevice& file)
{
    // The order matters: fsync sees only what the kernel has, so Qt's buffer must reach it first.
    return file.isOpen() && file.flush() && syncDescriptor(file.handle());
}

Placing renameIntoPlace(const QString& from, const QString& to)
{
    // For a relative name such as "a.txt" absolutePath gives the current directory, for
    // "/data/a.txt" it gives "/data".
    return renamed(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                   [&] { return syncFolder(QFileInfo(to).absolutePath()); });
}

Placing renameIntoPlace(int folder, const char* from, const char* to)
{
    // Both names lie in the one folder, so a single sync covers the entry removed and the entry
    // made.
    return renamed(folder, from, folder, to, [folder] { return syncFolder(folder); });
}

NewName renameWithoutReplacing(const QString& from, const QString& to)
{
    return renamedWithoutReplacing(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                   QFile::encodeName(to).constData());
}

NewName renameWithoutReplacing(int folder, const char* from, const char* to)
{
    return renamedWithoutReplacing(folder, from, folder, to);
}

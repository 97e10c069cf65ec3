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

bool syncOpened(const QString& path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (descriptor < 0)
        return false;
    const bool synced = syncDescriptor(descriptor);
    ::close(descriptor);
    return synced;
}

} // namespace

bool syncFolder(const QString& folder)
{
    return syncOpened(folder, O_DIRECTORY);
}

bool syncFile(const QString& path)
{
    return syncOpened(path, O_NOFOLLOW);
}

bool syncWritten(QFileDevice& file)
{
    return file.isOpen() && file.flush() && syncDescriptor(file.handle());
}

Placing renameIntoPlace(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Placing::NotRenamed;
    return syncFolder(QFileInfo(to).absolutePath()) ? Placing::Placed : Placing::FolderUnsynced;
}

NewName renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return NewName::Renamed;
    if (errno == EEXIST)
        return NewName::NameTaken;
    // File systems without the flag (some network shares): a second name made by link() fails
    // just as atomically when the name is taken.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return NewName::Failed;
    if (::link(source.constData(), target.constData()) != 0)
        return errno == EEXIST ? NewName::NameTaken : NewName::Failed;
    ::unlink(source.constData());
    return NewName::Renamed;
}

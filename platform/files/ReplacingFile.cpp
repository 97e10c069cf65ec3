#include "ReplacingFile.h"

#include "FilePlacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString privatePrefix(const QString& target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    return QDir(info.path()).filePath(name.startsWith(QLatin1Char('.')) ? name : QLatin1Char('.') + name);
}

// Whether name in folder still names the regular file open at descriptor.
bool namesOpenFile(int descriptor, int folder, const char* name)
{
    struct stat open {}, named {};
    return ::fstat(descriptor, &open) == 0 && S_ISREG(open.st_mode)
        && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// stem, then six letters or digits.
bool isPrivateName(const char* name, const QByteArray& stem)
{
    if (std::strlen(name) != size_t(stem.size()) + 6 || std::memcmp(name, stem.constData(), size_t(stem.size())) != 0)
        return false;
    return std::all_of(name + stem.size(), name + stem.size() + 6,
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target, Mode mode)
    : m_target(target)
    , m_mode(mode)
{
}

ReplacingFile::~ReplacingFile() = default;

bool ReplacingFile::write(const QString& target, const QByteArray& bytes, Mode mode)
{
    ReplacingFile file(target, mode);
    return file.open() && file.file().write(bytes) == bytes.size() && file.commit();
}

void ReplacingFile::removeLeftovers(const QString& target)
{
    // Every write of a file looks here, and a picture folder may hold a great many files: the
    // names are compared as the folder gives them.
    const QFileInfo prefix(privatePrefix(target));
    const QByteArray stem = QFile::encodeName(prefix.fileName()) + '.';
    DIR* folder = ::opendir(QFile::encodeName(prefix.path()).constData());
    if (!folder)
        return;
    const int at = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (!isPrivateName(entry->d_name, stem))
            continue;
        const int descriptor = ::openat(at, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0)
            continue;
        // A living writer holds its lock; the name must still lead to the file locked here.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && namesOpenFile(descriptor, at, entry->d_name))
            ::unlinkat(at, entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(folder);
}

bool ReplacingFile::open()
{
    m_named = false;
    if (m_target.isEmpty())
        return false;
    // Every write of a file clears what killed writes of it left, or nothing ever would.
    removeLeftovers(m_target);
    // A cleaner may take a file made a moment ago, before its lock, for a leftover: then its
    // name is gone, and another is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto file = std::make_unique<QTemporaryFile>(privatePrefix(m_target) + QStringLiteral(".XXXXXX"));
        if (!file->open())
            return false;
        if (::flock(file->handle(), LOCK_EX) != 0)
            return false;
        if (namesOpenFile(file->handle(), AT_FDCWD, QFile::encodeName(file->fileName()).constData())) {
            m_file = std::move(file);
            return true;
        }
        file->setAutoRemove(false);
    }
    return false;
}

QFileDevice& ReplacingFile::file()
{
    return *m_file;
}

bool ReplacingFile::commit(const std::function<bool()>& stillWanted)
{
    if (!m_file)
        return false;
    const QFileInfo existing(m_target);
    const QFile::Permissions permissions = m_mode == Replace && existing.isFile() && !existing.isSymLink()
        ? existing.permissions()
        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // The bytes are on disk before the name changes: a cut power leaves the old file or the new.
    if (!m_file->setPermissions(permissions) || !syncWritten(*m_file))
        return false;
    if (stillWanted && !stillWanted())
        return false;
    // Still open, and so still locked: no cleaner takes it for a leftover before it is named.
    bool placed = false;
    if (m_mode == NewOnly) {
        m_named = renameWithoutReplacing(m_file->fileName(), m_target) == NewName::Renamed;
        placed = m_named && syncFolder(QFileInfo(m_target).absolutePath());
    } else {
        const Placing placing = renameIntoPlace(m_file->fileName(), m_target);
        m_named = placing != Placing::NotRenamed;
        placed = placing == Placing::Placed;
    }
    if (!m_named)
        return false;
    m_file->setAutoRemove(false);
    m_file->close();
    m_file.reset();
    return placed;
}

void ReplacingFile::discard()
{
    m_file.reset();
}

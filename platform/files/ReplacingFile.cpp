#include "ReplacingFile.h"

#include "FilePlacing.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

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

// The private files in a folder, by their stem (the name up to the six letters or digits): the
// hidden names that end in a dot and six letters or digits. None when the folder cannot be read.
std::optional<QHash<QByteArray, QByteArrayList>> privateNamesIn(const QString& folder)
{
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return std::nullopt;
    QHash<QByteArray, QByteArrayList> names;
    const auto letterOrDigit = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.')
            continue;
        const QByteArray name(entry->d_name);
        const qsizetype stem = name.size() - 6;
        if (stem > 1 && name.at(stem - 1) == '.' && std::all_of(name.cbegin() + stem, name.cend(), letterOrDigit))
            names[name.left(stem)].append(name);
    }
    ::closedir(listing);
    return names;
}

// What the first look into each folder found of killed writes, until their targets are written.
// A folder is read once a process: listing it at every write made filling a folder of many
// pictures cost the square of their number. Later leftovers come only from writers killed
// since, in other processes; the next start takes those.
struct FolderLeftovers {
    QMutex mutex;
    QHash<QString, QHash<QByteArray, QByteArrayList>> byFolder;

    // Never destroyed: a file may still be written as the process's other statics go.
    static FolderLeftovers& instance()
    {
        static FolderLeftovers* const leftovers = new FolderLeftovers;
        return *leftovers;
    }

    // The private names of stem in folder, taken out of the record; false when the folder
    // cannot be read.
    bool take(const QString& folder, const QByteArray& stem, QByteArrayList& names)
    {
        {
            const QMutexLocker locker(&mutex);
            if (const auto known = byFolder.find(folder); known != byFolder.end()) {
                names = known->take(stem);
                return true;
            }
        }
        // Read outside the lock: a large folder holds up no writer elsewhere. Two first
        // looks at once find the same names, and the first to come back stands.
        std::optional<QHash<QByteArray, QByteArrayList>> listed = privateNamesIn(folder);
        if (!listed)
            return false;
        const QMutexLocker locker(&mutex);
        auto known = byFolder.find(folder);
        if (known == byFolder.end())
            known = byFolder.insert(folder, std::move(*listed));
        names = known->take(stem);
        return true;
    }

    // Names whose writer still lived: looked at again at the next write of their target.
    void keep(const QString& folder, const QByteArray& stem, const QByteArrayList& names)
    {
        const QMutexLocker locker(&mutex);
        byFolder[folder][stem].append(names);
    }
};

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
    const QFileInfo prefix(privatePrefix(target));
    const QString folder = prefix.absolutePath();
    const QByteArray stem = QFile::encodeName(prefix.fileName()) + '.';
    FolderLeftovers& leftovers = FolderLeftovers::instance();
    QByteArrayList names;
    if (!leftovers.take(folder, stem, names) || names.isEmpty())
        return;
    QByteArrayList living;
    const QByteArray at = QFile::encodeName(folder) + '/';
    for (const QByteArray& name : std::as_const(names)) {
        const QByteArray path = at + name;
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0)
            continue;
        // A living writer holds its lock; the name must still lead to the file locked here.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
            living.append(name);
        else if (namesOpenFile(descriptor, AT_FDCWD, path.constData()))
            ::unlink(path.constData());
        ::close(descriptor);
    }
    if (!living.isEmpty())
        leftovers.keep(folder, stem, living);
}

void ReplacingFile::forgetReadFolders()
{
    FolderLeftovers& leftovers = FolderLeftovers::instance();
    const QMutexLocker locker(&leftovers.mutex);
    leftovers.byFolder.clear();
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

#include "ReplacingFile.h"

#include "FileAccess.h"
#include "FilePlacing.h"
#include "PrivateFileRecords.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using PrivateFileRecords::kUniqueLength;
using PrivateFileRecords::privateStem;

// A file the user made read-only is not replaced, not even by an owner the system lets write.
bool isReadOnly(int folder, const char* name, const struct stat& file)
{
    return (file.st_mode & 0222) == 0 || ::faccessat(folder, name, W_OK, AT_EACCESS) != 0;
}

void keepGroup(int descriptor, gid_t group)
{
    // Refused where this process is no member of the group: the file takes the writer's then.
    [[maybe_unused]] const int kept = ::fchown(descriptor, uid_t(-1), group);
}

// Whether name in folder still names the regular file open at descriptor.
bool namesOpenFile(int descriptor, int folder, const char* name)
{
    struct stat open {}, named {};
    return ::fstat(descriptor, &open) == 0 && S_ISREG(open.st_mode)
        && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// The target's folder and its name there; the folder opened only to find names in it.
struct FolderOf {
    explicit FolderOf(const QString& target)
    {
        const QFileInfo info(target);
        path = info.absolutePath();
        name = QFile::encodeName(info.fileName());
        if (!target.isEmpty() && !name.isEmpty())
            descriptor = ::open(QFile::encodeName(info.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    QString path;
    QByteArray name;
    int descriptor = -1;
};

// The private files in a folder, by their stem (the name up to the six letters or digits): the
// hidden names that end in a dot and six letters or digits. None when the folder cannot be read.
std::optional<QHash<QByteArray, QByteArrayList>> privateNamesIn(int folder)
{
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return std::nullopt;
    }
    QHash<QByteArray, QByteArrayList> names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (PrivateFileRecords::isPrivateName(name))
            names[name.left(name.size() - kUniqueLength)].append(name);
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
    bool take(const FolderOf& folder, const QByteArray& stem, QByteArrayList& names)
    {
        {
            const QMutexLocker locker(&mutex);
            if (const auto known = byFolder.find(folder.path); known != byFolder.end()) {
                names = known->take(stem);
                return true;
            }
        }
        // Read outside the lock: a large folder holds up no writer elsewhere. Two first
        // looks at once find the same names, and the first to come back stands.
        std::optional<QHash<QByteArray, QByteArrayList>> listed = privateNamesIn(folder.descriptor);
        if (!listed)
            return false;
        const QMutexLocker locker(&mutex);
        auto known = byFolder.find(folder.path);
        if (known == byFolder.end())
            known = byFolder.insert(folder.path, std::move(*listed));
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

void removeLeftoversIn(const FolderOf& folder)
{
    const QByteArray stem = privateStem(folder.name);
    FolderLeftovers& leftovers = FolderLeftovers::instance();
    QByteArrayList names;
    if (!leftovers.take(folder, stem, names) || names.isEmpty())
        return;
    QByteArrayList living;
    for (const QByteArray& name : std::as_const(names))
        if (PrivateFileRecords::removeIfLeft(folder.descriptor, name) == PrivateFileRecords::Leftover::Kept)
            living.append(name);
    if (!living.isEmpty())
        leftovers.keep(folder.path, stem, living);
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target, Mode mode)
    : m_target(target)
    , m_mode(mode)
{
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::write(const QString& target, const QByteArray& bytes, Mode mode)
{
    ReplacingFile file(target, mode);
    return file.open() && file.file().write(bytes) == bytes.size() && file.commit();
}

void ReplacingFile::removeLeftovers(const QString& target)
{
    const FolderOf folder(target);
    if (folder.descriptor < 0)
        return;
    removeLeftoversIn(folder);
    ::close(folder.descriptor);
}

void ReplacingFile::forgetReadFolders()
{
    FolderLeftovers& leftovers = FolderLeftovers::instance();
    const QMutexLocker locker(&leftovers.mutex);
    leftovers.byFolder.clear();
}

bool ReplacingFile::open()
{
    discard();
    m_named = false;
    const FolderOf folder(m_target);
    if (folder.descriptor < 0)
        return false;
    m_folder = folder.descriptor;
    m_name = folder.name;
    struct stat existing {};
    const bool replacing = m_mode == Replace && ::fstatat(m_folder, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(existing.st_mode);
    if (replacing && isReadOnly(m_folder, m_name.constData(), existing)) {
        close();
        return false;
    }
    // A new file is made as any program makes one, so that it gets what the umask or the
    // folder's default access list gives; one that replaces another lets in nobody else until
    // it is given what that one lets in.
    m_madeAsNew = !replacing;
    // Every write of a file clears what killed writes of it left, or nothing ever would.
    removeLeftoversIn(folder);
    const QByteArray stem = privateStem(m_name);
    // A name taken already is passed over; a cleaner may take a file made a moment ago, before
    // its lock, for a leftover: then its name is gone, and another is made.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = stem + PrivateFileRecords::lettersOrDigits(kUniqueLength);
        const int descriptor = ::openat(m_folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                        m_madeAsNew ? 0666 : 0600);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (::flock(descriptor, LOCK_EX) != 0) {
            ::unlinkat(m_folder, name.constData(), 0);
            ::close(descriptor);
            break;
        }
        if (!namesOpenFile(descriptor, m_folder, name.constData())) {
            ::close(descriptor);
            continue;
        }
        // Closed here, not by Qt: the descriptor's whole life is in sight of this writer.
        auto file = std::make_unique<QFile>();
        if (!file->open(descriptor, QIODevice::ReadWrite, QFileDevice::DontCloseHandle)) {
            ::unlinkat(m_folder, name.constData(), 0);
            ::close(descriptor);
            break;
        }
        m_descriptor = descriptor;
        m_privateName = name;
        m_file = std::move(file);
        // Locked already: a start that finds the record while this process lives leaves it.
        m_record = PrivateFileRecords::add(QFile::encodeName(folder.path) + '/' + name);
        return true;
    }
    close();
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
    struct stat existing {};
    const bool replacing = m_mode == Replace
        && ::fstatat(m_folder, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode);
    if (replacing && isReadOnly(m_folder, m_name.constData(), existing))
        return false;
    // A replaced file keeps its group where this process may give it (a member of that group),
    // so that the colleagues it let in still may write it; chown before the permissions, which
    // it may clear bits of.
    if (replacing) {
        struct stat made {};
        if (::fstat(m_descriptor, &made) == 0 && made.st_gid != existing.st_gid)
            keepGroup(m_descriptor, existing.st_gid);
    }
    const bool given = replacing ? giveAccessOf(m_descriptor, m_folder, m_name.constData(), existing)
                     : m_madeAsNew ? true
                                   : giveNewFileAccess(m_descriptor, m_folder);
    // The bytes are on disk before the name changes: a cut power leaves the old file or the new.
    if (!given || !syncWritten(*m_file))
        return false;
    if (stillWanted && !stillWanted())
        return false;
    // Still open, and so still locked: no cleaner takes it for a leftover before it is named.
    bool placed = false;
    if (m_mode == NewOnly) {
        m_named = renameWithoutReplacing(m_folder, m_privateName.constData(), m_name.constData()) == NewName::Renamed;
        placed = m_named && syncFolder(m_folder);
    } else {
        const Placing placing = renameIntoPlace(m_folder, m_privateName.constData(), m_name.constData());
        m_named = placing != Placing::NotRenamed;
        placed = placing == Placing::Placed;
    }
    if (!m_named)
        return false;
    close();
    return placed;
}

void ReplacingFile::discard()
{
    if (m_file)
        ::unlinkat(m_folder, m_privateName.constData(), 0);
    close();
}

void ReplacingFile::close()
{
    m_file.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (m_folder >= 0)
        ::close(m_folder);
    m_descriptor = -1;
    m_folder = -1;
    m_privateName.clear();
    // Only once the private file is renamed or removed: a record never outlives a write that
    // left nothing, and a kill before this leaves a record that finds nothing.
    PrivateFileRecords::remove(m_record);
    m_record.clear();
}

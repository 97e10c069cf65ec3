#include "PrivateFileRecords.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using PrivateFileRecords::kMark;
constexpr qsizetype kMarkLength = sizeof kMark - 1;

QMutex g_mutex;
QString g_folder;
QByteArray g_encodedFolder;
// The record folder, opened at the first record: records are made and removed in the folder
// looked at then, whatever takes its name since.
int g_descriptor = -1;
// The record folder cannot be used; the log has been told.
bool g_unusable = false;

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Once for each folder set: every write would say it again.
void tellUnusable(const QByteArray& folder, const char* why)
{
    {
        const QMutexLocker locker(&g_mutex);
        if (g_unusable || folder != g_encodedFolder)
            return;
        g_unusable = true;
    }
    qWarning().noquote() << QStringLiteral("Files being written are not recorded in %1: it is %2. What a write killed "
                                           "meanwhile leaves beside its file is not removed at the next start.")
                                .arg(QFile::decodeName(folder), QLatin1String(why));
}

// The record folder, opened for reading when it is a folder of this account's (never through a
// link); -1 else, with why it cannot be used, or with why null and errno ENOENT where nothing
// has its name.
int openOwnFolder(const QByteArray& path, const char*& why)
{
    why = nullptr;
    const int descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        // A link to a folder fails as no folder does; the name itself tells them apart.
        const int error = errno;
        struct stat named {};
        why = error == ENOENT ? nullptr
            : ::lstat(path.constData(), &named) == 0 && S_ISLNK(named.st_mode) ? "a symbolic link"
            : error == ENOTDIR || error == ELOOP ? "no folder"
                                                 : "a folder this account cannot open";
        errno = error;
        return -1;
    }
    struct stat folder {};
    if (::fstat(descriptor, &folder) != 0 || folder.st_uid != ::geteuid()) {
        ::close(descriptor);
        why = "another account's folder";
        return -1;
    }
    return descriptor;
}

// What a record of this account's found where it points.
PrivateFileRecords::Leftover removeRecorded(const QByteArray& privatePath)
{
    using PrivateFileRecords::Leftover;
    const qsizetype slash = privatePath.lastIndexOf('/');
    if (!privatePath.startsWith('/'))
        return Leftover::Kept;
    const QByteArray parent = slash == 0 ? QByteArray("/") : privatePath.left(slash);
    const int folder = ::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT || errno == ENOTDIR ? Leftover::Gone : Leftover::Kept;
    const Leftover outcome = PrivateFileRecords::removeIfLeft(folder, privatePath.mid(slash + 1));
    ::close(folder);
    return outcome;
}

// Takes the descriptor of the record folder.
void removeLeftovers(int folder)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        // A record is a link this account made; a link another could write proves nothing.
        struct stat record {};
        if (::fstatat(folder, entry->d_name, &record, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(record.st_mode)
            || record.st_uid != ::geteuid())
            continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(folder, entry->d_name, target, sizeof target);
        if (length <= 0 || length >= ssize_t(sizeof target))
            continue;
        if (removeRecorded(QByteArray(target, length)) != PrivateFileRecords::Leftover::Kept)
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

// Gone once empty, so that an end leaves nothing behind; another program's records keep it, and
// a folder of another account's, or a link, is not this program's to remove.
void removeIfEmpty(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const int parent = ::open(slash <= 0 ? "/" : path.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    const QByteArray name = path.mid(slash + 1);
    struct stat folder {};
    if (::fstatat(parent, name.constData(), &folder, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(folder.st_mode)
        && folder.st_uid == ::geteuid())
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
    ::close(parent);
}

} // namespace

namespace PrivateFileRecords {

void recordIn(const QString& folder)
{
    const QByteArray encoded = folder.isEmpty() ? QByteArray() : QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    QByteArray before;
    {
        const QMutexLocker locker(&g_mutex);
        before = std::exchange(g_encodedFolder, encoded);
        g_folder = folder;
        g_unusable = false;
        if (g_descriptor >= 0)
            ::close(g_descriptor);
        g_descriptor = -1;
    }
    if (!before.isEmpty() && before != encoded)
        removeIfEmpty(before);
    if (encoded.isEmpty())
        return;
    const char* why = nullptr;
    const int descriptor = openOwnFolder(encoded, why);
    if (descriptor >= 0)
        removeLeftovers(descriptor);
    else if (why)
        tellUnusable(encoded, why);
}

QString folder()
{
    const QMutexLocker locker(&g_mutex);
    return g_folder;
}

QByteArray add(const QByteArray& privatePath)
{
    QByteArray folder;
    const char* why = nullptr;
    {
        const QMutexLocker locker(&g_mutex);
        folder = g_encodedFolder;
        for (int attempt = 0; attempt < 8 && !folder.isEmpty() && !g_unusable; ++attempt) {
            if (g_descriptor < 0) {
                g_descriptor = openOwnFolder(folder, why);
                // Made at the first record, and again where an ending program removed it
                // meanwhile; for this account alone, whatever the umask and its folder let in.
                if (g_descriptor < 0 && !why && errno == ENOENT && (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST))
                    continue;
                if (g_descriptor < 0)
                    break;
            }
            const QByteArray name = lettersOrDigits(12);
            if (::symlinkat(privatePath.constData(), g_descriptor, name.constData()) == 0)
                return folder + '/' + name;
            if (errno != ENOENT && errno != EEXIST)
                break;
            // Removed, empty, by an ending program since it was opened.
            if (errno == ENOENT) {
                ::close(g_descriptor);
                g_descriptor = -1;
            }
        }
    }
    if (why)
        tellUnusable(folder, why);
    return {};
}

void remove(const QByteArray& record)
{
    const qsizetype slash = record.lastIndexOf('/');
    if (slash <= 0)
        return;
    const QByteArray folder = record.left(slash);
    const char* name = record.constData() + slash + 1;
    {
        // An ending program removes the folder only once it is empty: the folder opened holds
        // every record made in it.
        const QMutexLocker locker(&g_mutex);
        if (g_descriptor >= 0 && folder == g_encodedFolder) {
            ::unlinkat(g_descriptor, name, 0);
            return;
        }
    }
    // A record of a folder set before: looked at again.
    const char* why = nullptr;
    const int descriptor = openOwnFolder(folder, why);
    if (descriptor >= 0) {
        ::unlinkat(descriptor, name, 0);
        ::close(descriptor);
    }
}

QByteArray lettersOrDigits(qsizetype count)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray letters(count, '0');
    for (char& c : letters)
        c = kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    return letters;
}

QByteArray privateStem(const QByteArray& name)
{
    QByteArray stem = name.startsWith('.') ? name : '.' + name;
    const qsizetype room = NAME_MAX - kMarkLength - kUniqueLength;
    if (stem.size() > room) {
        qsizetype cut = room;
        while (cut > 1 && (uchar(stem.at(cut)) & 0xC0) == 0x80)
            --cut;
        stem.truncate(cut);
    }
    return stem + kMark;
}

bool isPrivateName(const QByteArray& name)
{
    const qsizetype mark = name.size() - kUniqueLength - kMarkLength;
    return name.startsWith('.') && mark > 1 && std::memcmp(name.constData() + mark, kMark, kMarkLength) == 0
        && std::all_of(name.cend() - kUniqueLength, name.cend(), isLetterOrDigit);
}

Leftover removeIfLeft(int folder, const QByteArray& name)
{
    if (!isPrivateName(name))
        return Leftover::Kept;
    // Looked at before it is opened: opening a device or a pipe may itself do something.
    struct stat named {};
    if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Leftover::Gone : Leftover::Kept;
    if (!S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
        return Leftover::Gone;
    const int descriptor = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0)
        return errno == ENOENT || errno == ELOOP ? Leftover::Gone : Leftover::Kept;
    // A living writer holds its lock. Once the lock is had, the name must still lead to the
    // file locked here: its writer may have renamed it onto its target meanwhile.
    Leftover outcome = Leftover::Kept;
    struct stat open {}, still {};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        if (::fstat(descriptor, &open) != 0 || ::fstatat(folder, name.constData(), &still, AT_SYMLINK_NOFOLLOW) != 0
            || open.st_dev != still.st_dev || open.st_ino != still.st_ino || open.st_uid != ::geteuid())
            outcome = Leftover::Gone;
        else if (::unlinkat(folder, name.constData(), 0) == 0)
            outcome = Leftover::Removed;
    }
    ::close(descriptor);
    return outcome;
}

} // namespace PrivateFileRecords

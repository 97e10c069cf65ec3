#include "PrivateFileRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex g_mutex;
QString g_folder;
QByteArray g_encodedFolder;

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What a record found where it points. Gone: the private file is no more; Left: a private file
// whose writer is gone, removed now; Kept: its writer lives, or it cannot be judged.
enum class Outcome { Gone, Left, Kept };

Outcome removeIfLeft(const QByteArray& privatePath)
{
    const qsizetype slash = privatePath.lastIndexOf('/');
    if (!privatePath.startsWith('/') || !PrivateFileRecords::isPrivateName(privatePath.mid(slash + 1)))
        return Outcome::Kept;
    const QByteArray parent = slash == 0 ? QByteArray("/") : privatePath.left(slash);
    const QByteArray name = privatePath.mid(slash + 1);
    const int folder = ::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT || errno == ENOTDIR ? Outcome::Gone : Outcome::Kept;
    Outcome outcome = Outcome::Kept;
    const int descriptor = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ELOOP)
            outcome = Outcome::Gone;
    } else {
        // A living writer holds its lock; the name must still lead to the file locked here.
        struct stat open {}, named {};
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &open) == 0 && S_ISREG(open.st_mode)
            && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev
            && open.st_ino == named.st_ino && ::unlinkat(folder, name.constData(), 0) == 0)
            outcome = Outcome::Left;
        ::close(descriptor);
    }
    ::close(folder);
    return outcome;
}

void removeLeftovers(const QByteArray& folder)
{
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    const int descriptor = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(descriptor, entry->d_name, target, sizeof target);
        // Only links of the length a path may have are records; anything else is not ours.
        if (length <= 0 || length >= ssize_t(sizeof target))
            continue;
        if (removeIfLeft(QByteArray(target, length)) != Outcome::Kept)
            ::unlinkat(descriptor, entry->d_name, 0);
    }
    ::closedir(listing);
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
    }
    // Gone once empty, so that an end leaves nothing behind; another program's records keep it.
    if (!before.isEmpty() && before != encoded)
        ::rmdir(before.constData());
    if (!encoded.isEmpty())
        removeLeftovers(encoded);
}

QString folder()
{
    const QMutexLocker locker(&g_mutex);
    return g_folder;
}

QByteArray add(const QByteArray& privatePath)
{
    QByteArray folder;
    {
        const QMutexLocker locker(&g_mutex);
        folder = g_encodedFolder;
    }
    if (folder.isEmpty())
        return {};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray record = folder + '/';
        for (int i = 0; i < 12; ++i)
            record += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
        if (::symlink(privatePath.constData(), record.constData()) == 0)
            return record;
        // Made at the first record, and again where an ending program removed it meanwhile.
        if (errno == ENOENT && ::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
            break;
        if (errno != EEXIST && errno != ENOENT)
            break;
    }
    return {};
}

void remove(const QByteArray& record)
{
    if (!record.isEmpty())
        ::unlink(record.constData());
}

bool isPrivateName(const QByteArray& name)
{
    const qsizetype stem = name.size() - kUniqueLength;
    return name.startsWith('.') && stem > 1 && name.at(stem - 1) == '.'
        && std::all_of(name.cbegin() + stem, name.cend(), isLetterOrDigit);
}

} // namespace PrivateFileRecords

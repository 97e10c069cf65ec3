#include "Process_LifeLock.h"

#include "FilePlacing.h"
#include "Process_Identity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Taken {
    int descriptor = -1;
    int holds = 0;
    bool keepFile = false;
};

const QString kSuffix = QStringLiteral(".owner");

QMutex g_lock;
QHash<QString, Taken> g_held;

bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// A locked file under name: made nameless, locked and then linked, so that nobody ever finds
// the name on a file that is not locked yet. -1 where that cannot be done (a file system
// without nameless files, no /proc to link one from).
int makeLockedUnnamed(const QByteArray& folder, const QByteArray& file, const QByteArray& content)
{
    const int descriptor = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return -1;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor);
    if (::flock(descriptor, LOCK_EX) != 0 || !writeAll(descriptor, content)
        || ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, file.constData(), AT_SYMLINK_FOLLOW) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// The same with a private name renamed into place, where nameless files cannot be made.
int makeLockedRenamed(const QByteArray& file, const QByteArray& content)
{
    QByteArray temporary = file + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    if (::flock(descriptor, LOCK_EX) != 0 || !writeAll(descriptor, content) || ::fchmod(descriptor, 0644) != 0
        || ::rename(temporary.constData(), file.constData()) != 0) {
        ::unlink(temporary.constData());
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

int makeLockFile(const QString& file, const QString& identity)
{
    const QByteArray path = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    const QByteArray content = identity.toLatin1() + '\n';
    // A file of this name can only be a leftover of this very process.
    ::unlink(path.constData());
    int descriptor = makeLockedUnnamed(folder, path, content);
    if (descriptor < 0)
        descriptor = makeLockedRenamed(path, content);
    if (descriptor < 0)
        return -1;
    // The lock file outlasts a power cut as the work it stands for does.
    syncFolder(QFileInfo(file).absolutePath());
    return descriptor;
}

} // namespace

QString Process_LifeLock::fileOf(const QString& folder, const QString& identity, const QString& scope)
{
    const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(scope + QLatin1Char('_') + QString::fromLatin1(hash) + kSuffix);
}

bool Process_LifeLock::isFileOfScope(const QString& fileName, const QString& scope)
{
    // "<scope>_" and forty hexadecimal digits of the identity's hash.
    constexpr qsizetype kHashLength = 40;
    return fileName.size() == scope.size() + 1 + kHashLength + kSuffix.size() && fileName.startsWith(scope)
        && fileName.at(scope.size()) == QLatin1Char('_') && fileName.endsWith(kSuffix);
}

Process_LifeLock::Hold::Hold(const QString& folder, const QString& scope)
    : m_locked(false)
{
    const QString identity = Process_Identity::current();
    if (identity.isEmpty() || folder.isEmpty())
        return;
    m_file = fileOf(QDir(folder).absolutePath(), identity, scope);
    QMutexLocker locker(&g_lock);
    Taken& held = g_held[m_file];
    if (held.holds == 0) {
        held.descriptor = makeLockFile(m_file, identity);
        if (held.descriptor < 0) {
            g_held.remove(m_file);
            return;
        }
    }
    ++held.holds;
    m_locked = true;
}

Process_LifeLock::Hold::~Hold()
{
    if (!m_locked)
        return;
    QMutexLocker locker(&g_lock);
    const auto held = g_held.find(m_file);
    if (held == g_held.end() || --held->holds > 0)
        return;
    // Removed while still locked: whoever opened it meanwhile finds it nameless once it may lock it.
    if (!held->keepFile)
        ::unlink(QFile::encodeName(m_file).constData());
    ::close(held->descriptor);
    g_held.erase(held);
}

void Process_LifeLock::holdUntilExit(const std::shared_ptr<Hold>& hold)
{
    if (!hold || !hold->m_locked)
        return;
    // Ends with the static objects at a normal end, or with the process's death otherwise.
    static std::vector<std::shared_ptr<Hold>> kept;
    QMutexLocker locker(&g_lock);
    const auto held = g_held.find(hold->m_file);
    if (held != g_held.end())
        held->keepFile = true;
    kept.push_back(hold);
}

std::shared_ptr<Process_LifeLock::Hold> Process_LifeLock::hold(const QString& folder, const QString& scope)
{
    return std::make_shared<Hold>(folder, scope);
}

Process_LifeLock::Probe Process_LifeLock::probe(const QString& lockFile)
{
    const int descriptor = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return Missing;
    Probe result = Free;
    struct stat info {};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        result = errno == EWOULDBLOCK ? Held : Missing;
    else if (::fstat(descriptor, &info) != 0 || info.st_nlink == 0)
        result = Missing;
    ::close(descriptor);
    return result;
}

void Process_LifeLock::removeIfFree(const QString& lockFile)
{
    const QByteArray path = QFile::encodeName(lockFile);
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat info {};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &info) == 0 && info.st_nlink > 0)
        ::unlink(path.constData());
    ::close(descriptor);
}

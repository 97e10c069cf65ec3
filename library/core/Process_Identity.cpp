/*
 * Makes a text that names the running process, and judges from another such text whether the
 * process it names still lives. current() builds the text from the System in use and keeps it;
 * stateOf() parses both texts, then weighs life lock, machine, boot, namespace, process id and
 * start time in that order. The kept text and the System pointer are shared under one mutex, and
 * replacing the System drops the text. Gone is answered on positive evidence, while what cannot be
 * read or compared ends as Unknown.
 */
#include "Process_Identity.h"

#include "Process_LifeLock.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <climits>

#include <signal.h>
#include <unistd.h>

namespace {

// "<machine>/<boot>/<pid namespace>/<pid>/<start time in clock ticks>"
struct Parts {
    QString machine;
    QString boot;
    QString pidNamespace;
    qint64 pid = -1;
    quint64 startTime = 0;
};

QString firstLineOf(const QString& file)
{
    // A file that cannot be opened gives an empty string, which isWord() later refuses, so no
    // identity is made from it.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(in.readLine(256)).trimmed();
}

// Accepts 1 to 64 printable ASCII characters without a slash. The slash separates the fields, so
// one inside a field would break the count of five in parse().
bool isWord(const QString& text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text)
        if (c == QLatin1Char('/') || c.isSpace() || c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    return true;
}

// On false, parts may already be partly filled and must not be used.
bool parse(const QString& text, Parts& parts)
{
    const QStringList fields = text.split(QLatin1Char('/'));
    if (fields.size() != 5 || !isWord(fields[0]) || !isWord(fields[1]) || !isWord(fields[2]))
        return false;
    bool pidOk = false;
    bool startOk = false;
    parts.machine = fields[0];
    parts.boot = fields[1];
    parts.pidNamespace = fields[2];
    parts.pid = fields[3].toLongLong(&pidOk);
    parts.startTime = fields[4].toULongLong(&startOk);
    return pidOk && startOk && parts.pid > 0;
}

const Process_Identity::System g_realSystem;

QMutex g_lock;
const Process_Identity::System* g_system = &g_realSystem;
QString g_current;
bool g_currentMade = false;

// The mutex covers the reading of the pointer, not the use of the System afterwards, so a replaced
// System must outlive calls still running on it.
const Process_Identity::System& systemView()
{
    QMutexLocker locker(&g_lock);
    return *g_system;
}

// Takes the System as an argument because current() calls it with g_lock held; going through
// systemView() would lock the same non-recursive mutex again and hang.
QString makeCurrent(const Process_Identity::System& system)
{
    const QString machine = system.machineId();
    const QString boot = system.bootId();
    const qint64 pid = qint64(::getpid());
    // By number, not through /proc/self, so that the same reading judges others.
    const QString pidNamespace = system.pidNamespace(pid);
    quint64 startTime = 0;
    if (!isWord(machine) || !isWord(boot) || !isWord(pidNamespace) || !system.startTime(pid, startTime))
        return QString();
    return QStringLiteral("%1/%2/%3/%4/%5").arg(machine, boot, pidNamespace).arg(pid).arg(startTime);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The real system

QString Process_Identity::System::machineId() const
{
    return QString::fromLatin1(QSysInfo::machineUniqueId());
}

QString Process_Identity::System::bootId() const
{
    return firstLineOf(QStringLiteral("/proc/sys/kernel/random/boot_id"));
}

QString Process_Identity::System::pidNamespace(qint64 pid) const
{
    // The link's target comes back as an absolute path, so the part after the last slash is kept,
    // such as "pid:[4026531836]". An unreadable link gives an empty string.
    return QFileInfo(QStringLiteral("/proc/%1/ns/pid").arg(pid)).symLinkTarget().section(QLatin1Char('/'), -1);
}

bool Process_Identity::System::startTime(qint64 pid, quint64& startTime) const
{
    QFile in(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = in.readAll();
    // The command name before the fields may hold blanks and brackets.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    // After the name: state (field 3) ... start time (field 22).
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20)
        return false;
    bool ok = false;
    // The list starts at field 3, so field 22 is at index 22 - 3 = 19, and the check above asks
    // for at least 20 entries.
    startTime = fields.at(19).toULongLong(&ok);
    return ok;
}

Process_Identity::System::Presence Process_Identity::System::presence(qint64 pid) const
{
    // Unlike /proc, which hidepid may empty, the kernel answers for every process of the
    // namespace: "no such process", or one that is not ours to signal.
    if (pid <= 0 || pid > qint64(INT_MAX))
        return Absent;
    // Signal 0 delivers nothing and just checks the target. The range check before it matters: 0
    // and negative numbers address process groups, and larger ones would not survive the cast to
    // pid_t.
    if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
        return Present;
    return errno == ESRCH ? Absent : Unseen;
}

// ---------------------------------------------------------------------------------------------
// Judging

QString Process_Identity::current()
{
    QMutexLocker locker(&g_lock);
    // A flag of its own, not a test for empty text, so that a failed attempt is kept too and the
    // answer stays the same for the whole run.
    if (!g_currentMade) {
        g_current = makeCurrent(*g_system);
        g_currentMade = true;
    }
    return g_current;
}

void Process_Identity::setSystem(const System* system)
{
    QMutexLocker locker(&g_lock);
    g_system = system ? system : &g_realSystem;
    g_currentMade = false;
}

Process_Identity::State Process_Identity::stateOf(const QString& identity, const QString& lockFile)
{
    const QString ownText = current();
    Parts own;
    Parts other;
    // When this process cannot name itself, there is nothing to compare with, and even a held lock
    // is not looked at.
    if (!parse(ownText, own) || !parse(identity, other))
        return Unknown;
    if (identity == ownText)
        return Alive;
    const System& system = systemView();
    const Process_LifeLock::Probe lock =
        lockFile.isEmpty() ? Process_LifeLock::Missing : Process_LifeLock::probe(lockFile);
    // Asked before the machine is compared: a held lock proves a living owner wherever it runs.
    if (lock == Process_LifeLock::Held)
        return Alive;
    // Must come before the free lock is trusted as a sign of death: a lock seen as free here says
    // nothing certain about a process on another machine.
    if (other.machine != own.machine)
        return Unknown;
    // Every process of an earlier boot of this machine has ended; in this boot, one kernel
    // keeps every lock it gave, and gives up only that of a process that died.
    if (other.boot != own.boot || lock == Process_LifeLock::Free)
        return Gone;
    // From here on the lock is Missing and the boot is the same, so process numbers must decide,
    // and they compare only within one namespace.
    if (other.pidNamespace != own.pidNamespace)
        return Unknown;
    // Numbers are reused: if this process is 4711 started at tick 900 and the text says 4711 at
    // tick 500, the earlier owner of the number has ended.
    if (other.pid == own.pid)
        return other.startTime == own.startTime ? Alive : Gone;
    quint64 startTime = 0;
    if (system.startTime(other.pid, startTime))
        return startTime == other.startTime ? Alive : Gone;
    // No start time could be read, perhaps because /proc hides the process. Only a clear "no such
    // process" counts as Gone; Present leaves open whether the number was reused, so it gives
    // Unknown like Unseen.
    return system.presence(other.pid) == System::Absent ? Gone : Unknown;
}

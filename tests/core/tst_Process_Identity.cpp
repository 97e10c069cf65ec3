// Who does a piece of work: this process lives, a process that ended is gone (also when its
// number is taken again), every process of an earlier boot of this machine is gone, and
// whatever cannot be judged surely is unknown, so that no clean-up ever takes over work that
// may still go on: another machine or namespace, a text of no such form, a process /proc
// hides. The life lock a writer holds decides where it is there: held, the writer lives;
// free, it is gone, on this machine's disk or on a share.

#include "Process_Identity.h"
#include "Process_LifeLock.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kScope = QStringLiteral("0123456789abcdef0123456789abcdef");
const char* const kWriterSwitch = "--lock-holding-writer";

// Field 22 of /proc/<pid>/stat, as the identity carries it.
QString startTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray text = stat.readAll();
    return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 1).simplified().split(' ').value(19));
}

// This process's identity with some of its parts replaced.
QString ownWith(int part, const QString& value)
{
    QStringList parts = Process_Identity::current().split(QLatin1Char('/'));
    parts[part] = value;
    return parts.join(QLatin1Char('/'));
}

qint64 pidMax()
{
    QFile file(QStringLiteral("/proc/sys/kernel/pid_max"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// A system as a test describes it: this process is number 100 of machine "m1", boot "b1".
class DescribedSystem : public Process_Identity::System {
public:
    QHash<qint64, quint64> shownInProc; // what /proc shows: number to start time
    QHash<qint64, Presence> kernel;     // what the kernel says; Absent when not named

    QString machineId() const override { return QStringLiteral("m1"); }
    QString bootId() const override { return QStringLiteral("b1"); }
    QString pidNamespace(qint64) const override { return QStringLiteral("pid:[1]"); }
    bool startTime(qint64 pid, quint64& startTime) const override
    {
        if (pid == qint64(::getpid())) {
            startTime = 100;
            return true;
        }
        if (!shownInProc.contains(pid))
            return false;
        startTime = shownInProc.value(pid);
        return true;
    }
    Presence presence(qint64 pid) const override { return kernel.value(pid, Absent); }
};

enum class Lock { None, Held, Free };

// The lock file of identity, locked by this test (as its living writer would) while it is open.
class LockFile {
public:
    LockFile(const QString& folder, const QString& identity, Lock lock)
        : m_file(Process_LifeLock::fileOf(folder, identity, kScope))
    {
        if (lock == Lock::None)
            return;
        m_descriptor = ::open(QFile::encodeName(m_file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock == Lock::Held && m_descriptor >= 0)
            ::flock(m_descriptor, LOCK_EX);
    }
    ~LockFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    QString file() const { return m_file; }

private:
    QString m_file;
    int m_descriptor = -1;
};

class SystemReplaced {
public:
    explicit SystemReplaced(const Process_Identity::System* system) { Process_Identity::setSystem(system); }
    ~SystemReplaced() { Process_Identity::setSystem(nullptr); }
};

} // namespace

Q_DECLARE_METATYPE(Lock)

class tst_Process_Identity : public QObject {
    Q_OBJECT
private slots:
    void thisProcessLives();
    void endedProcessIsGone();
    void judged_data();
    void judged();
    void judgedByWhatIsCertain_data();
    void judgedByWhatIsCertain();
    void lockIsHeldWhileWorkIsRecorded();
    void lockOfKilledWriterIsFree();
};

void tst_Process_Identity::thisProcessLives()
{
    const QString own = Process_Identity::current();
    QCOMPARE(own.split(QLatin1Char('/')).size(), 5);
    QCOMPARE(Process_Identity::current(), own);
    QCOMPARE(Process_Identity::stateOf(own), Process_Identity::Alive);
}

void tst_Process_Identity::endedProcessIsGone()
{
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(child.waitForStarted(30000));
    const QString start = startTimeOf(child.processId());
    QVERIFY(!start.isEmpty());
    const QString identity = ownWith(3, QString::number(child.processId())).section(QLatin1Char('/'), 0, 3)
        + QLatin1Char('/') + start;
    QCOMPARE(Process_Identity::stateOf(identity), Process_Identity::Alive);
    // The same number with another start time is another process.
    QCOMPARE(Process_Identity::stateOf(identity.section(QLatin1Char('/'), 0, 3) + QStringLiteral("/1")),
             Process_Identity::Gone);
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(Process_Identity::stateOf(identity), Process_Identity::Gone);
}

void tst_Process_Identity::judged_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<int>("state");
    const QString own = Process_Identity::current();
    QTest::newRow("another machine") << ownWith(0, QStringLiteral("0123456789abcdef0123456789abcdef"))
                                     << int(Process_Identity::Unknown);
    // A power cut or a reboot ended it, also where its lock went with a folder of the boot.
    QTest::newRow("another boot, no lock") << ownWith(1, QStringLiteral("00000000-0000-0000-0000-000000000000"))
                                           << int(Process_Identity::Gone);
    QTest::newRow("another namespace") << ownWith(2, QStringLiteral("pid:[1]")) << int(Process_Identity::Unknown);
    QTest::newRow("this number, another start") << ownWith(4, QStringLiteral("1")) << int(Process_Identity::Gone);
    QTest::newRow("a number no process can have") << ownWith(3, QString::number(pidMax() + 1))
                                                  << int(Process_Identity::Gone);
    QTest::newRow("empty") << QString() << int(Process_Identity::Unknown);
    QTest::newRow("four parts") << own.section(QLatin1Char('/'), 0, 3) << int(Process_Identity::Unknown);
    QTest::newRow("number not a number") << ownWith(3, QStringLiteral("12a")) << int(Process_Identity::Unknown);
    QTest::newRow("number zero") << ownWith(3, QStringLiteral("0")) << int(Process_Identity::Unknown);
    QTest::newRow("blank in a part") << ownWith(0, QStringLiteral("a b")) << int(Process_Identity::Unknown);
}

void tst_Process_Identity::judged()
{
    QFETCH(QString, identity);
    QFETCH(int, state);
    QVERIFY(pidMax() > 0);
    QCOMPARE(int(Process_Identity::stateOf(identity)), state);
}

void tst_Process_Identity::judgedByWhatIsCertain_data()
{
    QTest::addColumn<QString>("identity");
    QTest::addColumn<Lock>("lock");
    QTest::addColumn<bool>("shownInProc"); // else /proc hides it
    QTest::addColumn<int>("kernel");       // what the kernel says of the number
    QTest::addColumn<int>("state");
    using P = Process_Identity::System;
    const int alive = Process_Identity::Alive;
    const int gone = Process_Identity::Gone;
    const int unknown = Process_Identity::Unknown;
    const QString same = QStringLiteral("m1/b1/pid:[1]/4242/777");
    const QString otherBoot = QStringLiteral("m1/b2/pid:[1]/4242/777");
    const QString otherNamespace = QStringLiteral("m1/b1/pid:[9]/4242/777");
    const QString otherMachine = QStringLiteral("m2/b1/pid:[1]/4242/777");
    const QString reused = QStringLiteral("m1/b1/pid:[1]/4242/5");

    QTest::newRow("shown, same start") << same << Lock::None << true << int(P::Present) << alive;
    QTest::newRow("shown, number taken again") << reused << Lock::None << true << int(P::Present) << gone;
    // hidepid: /proc shows nothing of other users' processes, which still live.
    QTest::newRow("hidden, the kernel knows it") << same << Lock::None << false << int(P::Present) << unknown;
    QTest::newRow("hidden, cannot be asked") << same << Lock::None << false << int(P::Unseen) << unknown;
    QTest::newRow("hidden, the kernel knows none") << same << Lock::None << false << int(P::Absent) << gone;
    // What an earlier boot left: its number may be another process's now, and a lock on a
    // share looks free from here whoever held it then.
    QTest::newRow("earlier boot, no lock") << otherBoot << Lock::None << true << int(P::Present) << gone;
    QTest::newRow("earlier boot, lock left free") << otherBoot << Lock::Free << true << int(P::Present) << gone;
    QTest::newRow("other boot, lock held") << otherBoot << Lock::Held << false << int(P::Absent) << alive;
    QTest::newRow("lock held, /proc shows none") << same << Lock::Held << false << int(P::Absent) << alive;
    QTest::newRow("lock free, hidden") << same << Lock::Free << false << int(P::Present) << gone;
    QTest::newRow("other namespace, no lock") << otherNamespace << Lock::None << false << int(P::Absent) << unknown;
    QTest::newRow("other namespace, lock free") << otherNamespace << Lock::Free << false << int(P::Present) << gone;
    QTest::newRow("other machine, lock free") << otherMachine << Lock::Free << false << int(P::Absent) << unknown;
    QTest::newRow("other machine, lock held") << otherMachine << Lock::Held << false << int(P::Absent) << alive;
}

void tst_Process_Identity::judgedByWhatIsCertain()
{
    QFETCH(QString, identity);
    QFETCH(Lock, lock);
    QFETCH(bool, shownInProc);
    QFETCH(int, kernel);
    QFETCH(int, state);
    DescribedSystem system;
    const qint64 pid = identity.section(QLatin1Char('/'), 3, 3).toLongLong();
    if (shownInProc)
        system.shownInProc.insert(pid, 777);
    system.kernel.insert(pid, Process_Identity::System::Presence(kernel));
    const SystemReplaced replaced(&system);
    QCOMPARE(Process_Identity::current(), QStringLiteral("m1/b1/pid:[1]/%1/100").arg(::getpid()));

    QTemporaryDir folder;
    const LockFile lockFile(folder.path(), identity, lock);
    QCOMPARE(int(Process_Identity::stateOf(identity, lockFile.file())), state);
}

void tst_Process_Identity::lockIsHeldWhileWorkIsRecorded()
{
    QTemporaryDir folder;
    const QString file = Process_LifeLock::fileOf(folder.path(), Process_Identity::current(), kScope);
    QCOMPARE(Process_LifeLock::probe(file), Process_LifeLock::Missing);
    {
        const auto first = Process_LifeLock::hold(folder.path(), kScope);
        QVERIFY(first->isLocked());
        QCOMPARE(Process_LifeLock::probe(file), Process_LifeLock::Held);
        {
            const auto second = Process_LifeLock::hold(folder.path(), kScope);
            QVERIFY(second->isLocked());
        }
        // One hold ended, one goes on.
        QCOMPARE(Process_LifeLock::probe(file), Process_LifeLock::Held);
        // A clean-up never takes a held lock's file away.
        Process_LifeLock::removeIfFree(file);
        QVERIFY(QFile::exists(file));
        // Another scope is another file.
        const auto other = Process_LifeLock::hold(folder.path(), QStringLiteral("fedcba9876543210fedcba9876543210"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    }
    // The last hold took the file with it: nothing is left of a writer whose work is done.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_Process_Identity::lockOfKilledWriterIsFree()
{
    // A writer that dies, however it dies, leaves its lock free, and only then is it gone.
    QTemporaryDir folder;
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(), {QLatin1String(kWriterSwitch), folder.path()});
    QVERIFY(writer.waitForStarted(30000));
    QVERIFY(writer.waitForReadyRead(30000) || writer.canReadLine());
    const QString identity = QString::fromLatin1(writer.readLine().trimmed());
    QCOMPARE(identity.split(QLatin1Char('/')).size(), 5);
    const QString file = Process_LifeLock::fileOf(folder.path(), identity, kScope);
    QCOMPARE(Process_LifeLock::probe(file), Process_LifeLock::Held);
    QCOMPARE(Process_Identity::stateOf(identity, file), Process_Identity::Alive);
    writer.kill();
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(Process_LifeLock::probe(file), Process_LifeLock::Free);
    QCOMPARE(Process_Identity::stateOf(identity, file), Process_Identity::Gone);
    Process_LifeLock::removeIfFree(file);
    QVERIFY(!QFile::exists(file));
}

// The writer: holds its lock in the folder, says who it is, and waits to be killed.
int runWriter(const QString& folder)
{
    const auto hold = Process_LifeLock::hold(folder, kScope);
    if (!hold->isLocked())
        return 1;
    const QByteArray line = Process_Identity::current().toLatin1() + '\n';
    if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
        return 1;
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kWriterSwitch) == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    tst_Process_Identity test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Process_Identity.moc"

#include "AccessLists.h"
#include "FileModes.h"
#include "FileContents.h"
#include "FilePlacing.h"
#include "KernelCallTrace.h"
#include "PrivateFileRecords.h"
#include "ReplacingFile.h"
#include "TestFixtures.h"
#include "TestThread.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using FileModes::UmaskSet;
using FileModes::statOf;

using FileContents::readAll;
using FileContents::writeAll;

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

qsizetype bytesOf(const QString& path)
{
    return QFile::encodeName(path).size();
}

// A name of that many bytes, ending in ".png": of one-byte characters, or of two-byte ones as
// far as they go.
QString nameOf(int bytes, bool twoByteCharacters = false)
{
    const int stem = bytes - 4;
    const QString name = twoByteCharacters ? QString(stem / 2, QChar(0x00e9)) + QString(stem % 2, QLatin1Char('x'))
                                           : QString(stem, QLatin1Char('n'));
    return name + QStringLiteral(".png");
}

// A plain account, its own group and a lab's group it is a member of, and a group it is not.
constexpr uid_t kPlainAccount = 65534;
constexpr int kOwnGroup = 65534;
constexpr int kLabGroup = 4242;
constexpr int kOtherGroup = 4343;
// A colleague: another account, a member of the lab's group too.
constexpr uid_t kColleague = 4444;

// Runs body in a child process as account, of kOwnGroup and a member of kLabGroup: its answer
// (0 for done), or -1 when the child could not become that account.
int asAccount(uid_t account, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t lab = kLabGroup;
        if (::setgroups(1, &lab) != 0 || ::setgid(kOwnGroup) != 0 || ::setuid(account) != 0)
            ::_exit(255);
        ::_exit(body());
    }
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// Gives path to owner and group, with mode; true when done.
bool give(const QString& path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray encoded = QFile::encodeName(path);
    return ::lchown(encoded.constData(), owner, group) == 0 && ::chmod(encoded.constData(), mode) == 0;
}

// Half of target written by a child process, killed before its commit; true when it was.
bool killedWhileWriting(const QString& target)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ReplacingFile killed(target);
        if (killed.open() && killed.file().write("half") == 4 && killed.file().flush())
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

} // namespace

class tst_ReplacingFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stepsInOrder_data();
    void stepsInOrder();
    void permissions_data();
    void permissions();
    void replacedFileKeepsItsGroup();
    void plainAccountKeepsWhatItMay_data();
    void plainAccountKeepsWhatItMay();
    void readOnlyTargetIsLeft_data();
    void readOnlyTargetIsLeft();
    void startRemovesWhatKilledWritesLeft();
    void startRemovesOnlyThisAccountsPrivateFiles_data();
    void startRemovesOnlyThisAccountsPrivateFiles();
    void recordFolderNotUsable_data();
    void recordFolderNotUsable();
    void newFileFollowsTheFoldersAccessList_data();
    void newFileFollowsTheFoldersAccessList();
    void replacedFileKeepsItsAccessList();
    void linkIsReplacedNotWrittenThrough();
    void goneWithoutCommitKeepsTheOldFile_data();
    void goneWithoutCommitKeepsTheOldFile();
    void folderMissing();
    void newOnlyLeavesAFileThereWhole();
    void namedThoughTheFolderCannotBeSynced();
    void leftoversOfKilledWritesGo_data();
    void leftoversOfKilledWritesGo();
    void namesAndPathsAtTheSystemsLimits_data();
    void namesAndPathsAtTheSystemsLimits();
    void folderReadAtTheFirstWriteOnly();
    void writersOnThreadsAtOnce();

private:
    QTemporaryDir* m_dir = nullptr;
};

void tst_ReplacingFile::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void tst_ReplacingFile::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void tst_ReplacingFile::stepsInOrder_data()
{
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("name");
    const QString shortName = QStringLiteral("a.txt");
    QTest::newRow("whole bytes, new file") << true << false << shortName;
    QTest::newRow("whole bytes over a file") << true << true << shortName;
    QTest::newRow("written piece by piece over a file") << false << true << shortName;
    QTest::newRow("written piece by piece, new file") << false << false << shortName;
    QTest::newRow("longest name, new file") << true << false << nameOf(NAME_MAX);
    QTest::newRow("longest name over a file") << true << true << nameOf(NAME_MAX);
}

// The bytes reach the disk before the name changes, and the name reaches it after: a power cut
// at any instant leaves the old file or the whole new one. Watched in the calls the kernel
// receives; a new file takes no name that another file holds.
void tst_ReplacingFile::stepsInOrder()
{
    QFETCH(bool, whole);
    QFETCH(bool, existing);
    QFETCH(QString, name);
    KernelCallTrace trace;
    QVERIFY2(trace.watch(), qPrintable(trace.failure()));
    const QString target = m_dir->filePath(name);
    const ReplacingFile::Mode mode = existing ? ReplacingFile::Replace : ReplacingFile::NewOnly;
    if (existing)
        QVERIFY(writeAll(target, "old"));
    if (whole) {
        QVERIFY(ReplacingFile::write(target, "new bytes", mode));
    } else {
        ReplacingFile file(target, mode);
        QVERIFY(file.open());
        QCOMPARE(file.file().write("new "), qint64(4));
        QCOMPARE(file.file().write("bytes"), qint64(5));
        QVERIFY(file.commit());
        QVERIFY(file.named());
    }
    if (trace.tell(target))
        return;
    QVERIFY2(trace.faultPlacing().isEmpty(), qPrintable(trace.faultPlacing()));
    if (!existing)
        QVERIFY2(trace.faultNotReplacing().isEmpty(), qPrintable(trace.faultNotReplacing()));
    QCOMPARE(readAll(target), QByteArray("new bytes"));
    QCOMPARE(entries(m_dir->path()), QStringList{name});
}

void tst_ReplacingFile::permissions_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("new file, umask 022") << 022 << -1 << 0644;
    QTest::newRow("new file in a group's folder, umask 002") << 002 << -1 << 0664;
    QTest::newRow("new file, umask 077") << 077 << -1 << 0600;
    QTest::newRow("private file stays private, umask 002") << 002 << 0600 << 0600;
    QTest::newRow("shared file stays shared, umask 077") << 077 << 0664 << 0664;
}

// A new file lets in what the writer's umask lets in; a replaced one what it let in before.
void tst_ReplacingFile::permissions()
{
    QFETCH(int, umask);
    QFETCH(int, before);
    QFETCH(int, after);
    const QString target = m_dir->filePath(QStringLiteral("p.txt"));
    if (before >= 0) {
        QVERIFY(writeAll(target, "old"));
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(before)), 0);
    }
    {
        const UmaskSet set{mode_t(umask)};
        QVERIFY(ReplacingFile::write(target, "new"));
    }
    QCOMPARE(int(statOf(target).st_mode & 0777), after);
}

// A file of a lab's group keeps that group when a member of it writes the file again, so that
// the colleagues it let in still may write it.
void tst_ReplacingFile::replacedFileKeepsItsGroup()
{
    unsigned group = 0;
    if (!TestFixtures::secondGroup(group))
        QSKIP("this account is a member of no second group");
    const QString target = m_dir->filePath(QStringLiteral("shared.csv"));
    QVERIFY(writeAll(target, "old"));
    const QByteArray path = QFile::encodeName(target);
    QCOMPARE(::chown(path.constData(), uid_t(-1), group), 0);
    QCOMPARE(::chmod(path.constData(), 0664), 0);
    QVERIFY(ReplacingFile::write(target, "new"));
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(unsigned(statOf(target).st_gid), group);
    QCOMPARE(int(statOf(target).st_mode & 0777), 0664);
}

void tst_ReplacingFile::plainAccountKeepsWhatItMay_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("groupAfter");
    // The writer's own group is kOwnGroup; it is a member of kLabGroup too, not of kOtherGroup.
    QTest::newRow("a file of the writer's lab group") << kLabGroup << 0664 << true << kLabGroup;
    QTest::newRow("a file of another group, open to all") << kOtherGroup << 0666 << true << kOwnGroup;
    QTest::newRow("a file the writer may only read") << kOtherGroup << 0644 << false << kOtherGroup;
}

// As a plain account, in a folder it may write: a file of a group it is a member of keeps that
// group; one of another group takes the writer's; one it may not write is left as it was.
void tst_ReplacingFile::plainAccountKeepsWhatItMay()
{
    QFETCH(int, group);
    QFETCH(int, mode);
    QFETCH(bool, written);
    QFETCH(int, groupAfter);
    if (::geteuid() != 0)
        QSKIP("needs root to write as a plain account");
    QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0777), 0);
    const QString target = m_dir->filePath(QStringLiteral("shared.csv"));
    QVERIFY(writeAll(target, "old"));
    const QByteArray path = QFile::encodeName(target);
    QCOMPARE(::chown(path.constData(), 0, gid_t(group)), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    QCOMPARE(asAccount(kPlainAccount, [&] { return ReplacingFile::write(target, "new") ? 0 : 1; }), written ? 0 : 1);
    QCOMPARE(readAll(target), written ? QByteArray("new") : QByteArray("old"));
    QCOMPARE(int(statOf(target).st_gid), groupAfter);
    QCOMPARE(int(statOf(target).st_mode & 0777), mode);
}

void tst_ReplacingFile::readOnlyTargetIsLeft_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("meanwhile");
    QTest::newRow("read-only for all") << 0444 << false;
    QTest::newRow("read-only for its owner alone") << 0400 << false;
    QTest::newRow("made read-only while it is written") << 0444 << true;
}

// A file the user made read-only is refused, by root too, and stays byte for byte with nothing
// left beside it.
void tst_ReplacingFile::readOnlyTargetIsLeft()
{
    QFETCH(int, mode);
    QFETCH(bool, meanwhile);
    const QString target = m_dir->filePath(QStringLiteral("kept.zip"));
    QVERIFY(writeAll(target, "the user's"));
    const QByteArray path = QFile::encodeName(target);
    if (!meanwhile)
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    {
        ReplacingFile file(target);
        QCOMPARE(file.open(), meanwhile);
        if (meanwhile) {
            QCOMPARE(file.file().write("new"), qint64(3));
            QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
            QVERIFY(!file.commit());
            QVERIFY(!file.named());
        }
    }
    QCOMPARE(readAll(target), QByteArray("the user's"));
    QCOMPARE(int(statOf(target).st_mode & 0777), mode);
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("kept.zip")});
}

// A write killed in a folder that nothing writes to again (an export's) leaves its private
// file; the next start removes it with its record. A look-alike it holds no record of, a file
// a record points at that is no private file, and a write still going stay.
void tst_ReplacingFile::startRemovesWhatKilledWritesLeft()
{
    const QString records = m_dir->filePath(QStringLiteral("records"));
    const QString folder = m_dir->filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    const auto end = qScopeGuard([] { PrivateFileRecords::recordIn(QString()); });
    PrivateFileRecords::recordIn(records);
    QVERIFY(killedWhileWriting(folder + QStringLiteral("/racks.zip")));
    QCOMPARE(entries(folder).size(), 1);
    const QString left = entries(folder).constFirst();
    const QDir recordFolder(records);
    const auto recorded = [&] { return recordFolder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot); };
    QCOMPARE(recorded().size(), 1);

    const QStringList others{QStringLiteral(".other.zip.Ab12Cd"), QStringLiteral("user.txt")};
    for (const QString& other : others)
        QVERIFY(writeAll(folder + QLatin1Char('/') + other, "user's"));
    QVERIFY(QFile::link(folder + QStringLiteral("/user.txt"), recordFolder.filePath(QStringLiteral("notOneOfOurs"))));
    ReplacingFile going(folder + QStringLiteral("/going.zip"));
    QVERIFY(going.open());
    QStringList expected = entries(folder);
    expected.removeAll(left);

    PrivateFileRecords::recordIn(records); // as the next start finds them
    QCOMPARE(entries(folder), expected);
    QCOMPARE(recorded().size(), 2);
    QVERIFY(going.file().write("whole") == 5 && going.commit());
    QCOMPARE(recorded(), QStringList{QStringLiteral("notOneOfOurs")});
    for (const QString& other : others)
        QCOMPARE(readAll(folder + QLatin1Char('/') + other), QByteArray("user's"));
}

namespace {

// Where a lab's operator works, as names under the test's folder: his program folder as labs
// install it, group-writable for every operator; his private folder; the lab's shared folder;
// where he exports.
const QString kSettings = QStringLiteral("program/settings");
const QString kRecords = kSettings + QStringLiteral("/.unfinished_writes");
const QString kHome = QStringLiteral("home");
const QString kLab = QStringLiteral("lab");
const QString kExports = QStringLiteral("exports");

// Those folders under base, as the operator (a plain account) and a colleague find them.
struct LabFolders {
    explicit LabFolders(const QString& base)
        : base(base)
    {
        ok = ::chmod(QFile::encodeName(base).constData(), 0755) == 0;
        for (const auto& [folder, owner, group, mode] :
             {std::tuple{kSettings, kPlainAccount, kLabGroup, 02775}, std::tuple{kHome, kPlainAccount, kOwnGroup, 0700},
              std::tuple{kLab, uid_t(0), kLabGroup, 02775}, std::tuple{kExports, kPlainAccount, kOwnGroup, 0755}})
            ok = ok && QDir().mkpath(path(folder)) && give(path(folder), owner, gid_t(group), mode_t(mode));
    }
    QString path(const QString& relative) const { return base + QLatin1Char('/') + relative; }
    // A file of owner's with bytes, its mode 0644.
    bool file(const QString& relative, uid_t owner, const QByteArray& bytes) const
    {
        return writeAll(path(relative), bytes) && give(path(relative), owner, kOwnGroup, 0644);
    }

    QString base;
    bool ok = false;
};

QString privateNameOf(const QString& folder, const char* target)
{
    return folder + QLatin1Char('/') + QFile::decodeName(PrivateFileRecords::privateStem(target)) + QStringLiteral("Ab12Cd");
}

} // namespace

void tst_ReplacingFile::startRemovesOnlyThisAccountsPrivateFiles_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<uint>("victimOwner");
    QTest::addColumn<uint>("recordMaker");
    QTest::newRow("a record to the user's hidden backup")
        << kHome + QStringLiteral("/.thesis.tex.backup") << uint(kPlainAccount) << uint(kPlainAccount);
    QTest::newRow("a record to another tool's temporary")
        << kHome + QStringLiteral("/.data.csv.Xy12Ab") << uint(kPlainAccount) << uint(kPlainAccount);
    QTest::newRow("a record to a colleague's file of a private name")
        << privateNameOf(kLab, "res.csv") << uint(kColleague) << uint(kPlainAccount);
    QTest::newRow("a colleague's record in a group-writable record folder")
        << privateNameOf(kHome, "res.csv") << uint(kPlainAccount) << uint(kColleague);
}

// A start removes a file only where it is provably what a killed write of this account left:
// a record of this account's, a private name, a file of this account, no living writer. A
// killed export of the operator's goes at the same start.
void tst_ReplacingFile::startRemovesOnlyThisAccountsPrivateFiles()
{
    QFETCH(QString, victim);
    QFETCH(uint, victimOwner);
    QFETCH(uint, recordMaker);
    if (::geteuid() != 0)
        QSKIP("needs root to be a plain account and a colleague");
    const LabFolders folders(m_dir->path());
    QVERIFY(folders.ok);
    // As a version before this one made it in a group-writable folder.
    QVERIFY(QDir().mkdir(folders.path(kRecords)));
    QVERIFY(give(folders.path(kRecords), kPlainAccount, kLabGroup, 0770));
    const QString records = folders.path(kRecords);
    const QString exported = folders.path(kExports + QStringLiteral("/racks.zip"));
    const auto killedExport = [&] {
        PrivateFileRecords::recordIn(records);
        return killedWhileWriting(exported) ? 0 : 1;
    };
    QCOMPARE(asAccount(kPlainAccount, killedExport), 0);
    QCOMPARE(entries(folders.path(kExports)).size(), 1);
    QVERIFY(folders.file(victim, victimOwner, "not the program's"));
    const QByteArray link = QFile::encodeName(records + QStringLiteral("/abcdefABCDEF"));
    const QByteArray pointedAt = QFile::encodeName(folders.path(victim));
    QCOMPARE(asAccount(recordMaker, [&] { return ::symlink(pointedAt.constData(), link.constData()) == 0 ? 0 : 1; }), 0);

    const auto startAndEnd = [&] {
        PrivateFileRecords::recordIn(records);
        PrivateFileRecords::recordIn(QString());
        return 0;
    };
    QCOMPARE(asAccount(kPlainAccount, startAndEnd), 0);
    QCOMPARE(readAll(folders.path(victim)), QByteArray("not the program's"));
    QCOMPARE(entries(folders.path(kExports)), QStringList());
}

namespace {

enum class RecordFolder { LinkToTheUsersLinks, File, AnotherAccountsFolder };

} // namespace

void tst_ReplacingFile::recordFolderNotUsable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("a link to a folder of the user's links") << int(RecordFolder::LinkToTheUsersLinks) << "a symbolic link";
    QTest::newRow("a file") << int(RecordFolder::File) << "no folder";
    QTest::newRow("another account's folder open to all") << int(RecordFolder::AnotherAccountsFolder)
                                                          << "another account's folder";
}

// A record folder that is a link, no folder, or another account's is not used: nothing is read,
// removed or recorded through it, and the program's log says so once.
void tst_ReplacingFile::recordFolderNotUsable()
{
    QFETCH(int, kind);
    QFETCH(QString, why);
    if (::geteuid() != 0)
        QSKIP("needs root to be a plain account and a colleague");
    const LabFolders folders(m_dir->path());
    QVERIFY(folders.ok);
    const QString records = folders.path(kRecords);
    const QString links = kind == int(RecordFolder::AnotherAccountsFolder) ? records : folders.path(QStringLiteral("home/links"));
    // The user's links: to a file named as private files were, to nothing, to a file of a
    // private name of the user's own.
    const QStringList linked{folders.path(QStringLiteral("home/.notes.txt.Ab12Cd")), folders.path(QStringLiteral("home/missing")),
                             folders.path(privateNameOf(kHome, "notes.txt"))};
    QVERIFY(folders.file(kHome + QStringLiteral("/.notes.txt.Ab12Cd"), kPlainAccount, "user's"));
    QVERIFY(folders.file(privateNameOf(kHome, "notes.txt"), kPlainAccount, "user's"));
    switch (RecordFolder(kind)) {
    case RecordFolder::LinkToTheUsersLinks:
        QVERIFY(QDir().mkdir(links) && give(links, kPlainAccount, kOwnGroup, 0700));
        QVERIFY(QFile::link(links, records) && ::lchown(QFile::encodeName(records).constData(), kPlainAccount, kOwnGroup) == 0);
        break;
    case RecordFolder::File:
        QVERIFY(folders.file(kRecords, kPlainAccount, "user's"));
        break;
    case RecordFolder::AnotherAccountsFolder:
        QVERIFY(QDir().mkdir(records) && give(records, kColleague, kOwnGroup, 0777));
        break;
    }
    if (kind != int(RecordFolder::File)) {
        const auto linkThem = [&] {
            for (int i = 0; i < linked.size(); ++i)
                if (!QFile::link(linked[i], links + QStringLiteral("/link%1").arg(i)))
                    return 1;
            return 0;
        };
        QCOMPARE(asAccount(kPlainAccount, linkThem), 0);
    }
    const QStringList before = QDir(links).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    // A start, a write killed, a whole write and an end; how often the log was told why, in the
    // answer.
    const QString exported = folders.path(kExports + QStringLiteral("/racks.zip"));
    static QString toldWhy;
    toldWhy = QStringLiteral("not recorded in %1: it is %2.").arg(records, why);
    const auto run = [&] {
        static int told = 0;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            told += message.contains(toldWhy) ? 1 : 0;
        });
        PrivateFileRecords::recordIn(records);
        const bool written = killedWhileWriting(exported) && ReplacingFile::write(exported, "whole");
        PrivateFileRecords::recordIn(QString());
        return written ? std::min(told, 9) : 10;
    };
    const int told = asAccount(kPlainAccount, run);
    QCOMPARE(readAll(exported), QByteArray("whole"));
    if (kind == int(RecordFolder::File)) {
        QCOMPARE(readAll(records), QByteArray("user's"));
    } else {
        QCOMPARE(QDir(links).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
        QCOMPARE(readAll(linked[0]), QByteArray("user's"));
        QCOMPARE(readAll(linked[2]), QByteArray("user's"));
        if (kind == int(RecordFolder::LinkToTheUsersLinks))
            QCOMPARE(QFileInfo(records).symLinkTarget(), links);
        else
            QCOMPARE(statOf(records).st_uid, kColleague);
    }
    QCOMPARE(told, 1);
}

void tst_ReplacingFile::newFileFollowsTheFoldersAccessList_data()
{
    QTest::addColumn<QByteArray>("defaultList");
    QTest::addColumn<int>("umask");
    // The file it was to replace removed by another program while it was written.
    QTest::addColumn<bool>("targetGone");
    const QByteArray labOnly("u::rwx,g::rwx,o::---");
    const QByteArray namedGroup("u::rwx,g::r-x,g:4343:rwx,m::rwx,o::r-x");
    for (const bool gone : {false, true}) {
        const char* const how = gone ? ", its target removed meanwhile" : "";
        QTest::addRow("the lab's list, umask 077%s", how) << labOnly << 077 << gone;
        QTest::addRow("the lab's list, umask 002%s", how) << labOnly << 002 << gone;
        QTest::addRow("a named group and a mask, umask 022%s", how) << namedGroup << 022 << gone;
        QTest::addRow("no list, umask 027%s", how) << QByteArray() << 027 << gone;
    }
}

// A new file in a folder with a default access list gets what the list gives, as one made with
// open() and 0666 does, whatever the writer's umask; where there is no list, what the umask lets.
void tst_ReplacingFile::newFileFollowsTheFoldersAccessList()
{
    QFETCH(QByteArray, defaultList);
    QFETCH(int, umask);
    QFETCH(bool, targetGone);
    if (::geteuid() != 0)
        QSKIP("needs root to be a plain account");
    const LabFolders folders(m_dir->path());
    QVERIFY(folders.ok);
    const QString lab = folders.path(kLab);
    if (!defaultList.isEmpty() && !AccessLists::setDefault(lab, defaultList.constData()))
        QSKIP("this file system keeps no access lists");
    const QString written = lab + QStringLiteral("/new.csv");
    const QString made = lab + QStringLiteral("/made.csv");
    if (targetGone)
        QVERIFY(writeAll(written, "old") && give(written, kPlainAccount, kOwnGroup, 0644));
    const auto makeBoth = [&] {
        const UmaskSet set{mode_t(umask)};
        ReplacingFile file(written);
        if (!FileModes::madeWithOpen(made) || !file.open() || file.file().write("new") != 3)
            return 1;
        if (targetGone && !QFile::remove(written))
            return 2;
        return file.commit() ? 0 : 3;
    };
    QCOMPARE(asAccount(kPlainAccount, makeBoth), 0);
    QCOMPARE(AccessLists::of(written), AccessLists::of(made));
    QCOMPARE(statOf(written).st_mode, statOf(made).st_mode);
    QCOMPARE(statOf(written).st_gid, statOf(made).st_gid);
}

// A replaced file keeps its access list, and its mode agrees with it: the colleague the list
// names may write it still, and the owning group only reads it.
void tst_ReplacingFile::replacedFileKeepsItsAccessList()
{
    if (::geteuid() != 0)
        QSKIP("needs root to be a plain account and a colleague");
    const LabFolders folders(m_dir->path());
    QVERIFY(folders.ok);
    const QString target = folders.path(kLab + QStringLiteral("/shared.csv"));
    QVERIFY(writeAll(target, "old") && give(target, kPlainAccount, kLabGroup, 0640));
    if (!AccessLists::set(target, "u::rw-,u:4444:rw-,g::r--,m::rw-,o::---"))
        QSKIP("this file system keeps no access lists");
    const QByteArray list = AccessLists::of(target);
    const struct stat before = statOf(target);

    QCOMPARE(asAccount(kPlainAccount, [&] { return ReplacingFile::write(target, "new") ? 0 : 1; }), 0);
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(AccessLists::of(target), list);
    QCOMPARE(statOf(target).st_mode, before.st_mode);
    QCOMPARE(statOf(target).st_gid, before.st_gid);
    const QByteArray path = QFile::encodeName(target);
    const auto colleagueWrites = [&] {
        const int descriptor = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        return descriptor >= 0 && ::write(descriptor, "+", 1) == 1 && ::close(descriptor) == 0 ? 0 : 1;
    };
    QCOMPARE(asAccount(kColleague, colleagueWrites), 0);
    QCOMPARE(readAll(target), QByteArray("new+"));
}

// A link at the name may point at anything, the database too: the link goes, what it points
// at keeps its bytes.
void tst_ReplacingFile::linkIsReplacedNotWrittenThrough()
{
    const QString pointedAt = m_dir->filePath(QStringLiteral("data.db3"));
    const QString target = m_dir->filePath(QStringLiteral("link.txt"));
    QVERIFY(writeAll(pointedAt, "data"));
    QVERIFY(QFile::link(pointedAt, target));
    QVERIFY(ReplacingFile::write(target, "text"));
    QCOMPARE(readAll(pointedAt), QByteArray("data"));
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(readAll(target), QByteArray("text"));
}

void tst_ReplacingFile::goneWithoutCommitKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("discard");
    QTest::newRow("discarded") << true;
    QTest::newRow("destroyed") << false;
}

void tst_ReplacingFile::goneWithoutCommitKeepsTheOldFile()
{
    QFETCH(bool, discard);
    const QString target = m_dir->filePath(QStringLiteral("keep.txt"));
    QVERIFY(writeAll(target, "old"));
    {
        ReplacingFile file(target);
        QVERIFY(file.open());
        QCOMPARE(file.file().write("half"), qint64(4));
        if (discard) {
            file.discard();
            QVERIFY(!file.isOpen());
        }
    }
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("keep.txt")});
}

void tst_ReplacingFile::folderMissing()
{
    const QString target = m_dir->filePath(QStringLiteral("missing/a.txt"));
    QVERIFY(!ReplacingFile::write(target, "x"));
    QVERIFY(!ReplacingFile::write(QString(), "x"));
    QVERIFY(!QFileInfo::exists(target));
}

void tst_ReplacingFile::newOnlyLeavesAFileThereWhole()
{
    const QString target = m_dir->filePath(QStringLiteral("taken.txt"));
    QVERIFY(writeAll(target, "theirs"));
    ReplacingFile file(target, ReplacingFile::NewOnly);
    QVERIFY(file.open());
    QCOMPARE(file.file().write("ours"), qint64(4));
    QVERIFY(!file.commit());
    QVERIFY(!file.named());
    file.discard();
    QCOMPARE(readAll(target), QByteArray("theirs"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("taken.txt")});
}

namespace {

// No descriptor can be opened while it lives (the folder's sync needs one; a rename does not).
class NoMoreDescriptors {
public:
    NoMoreDescriptors()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_before);
        const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(probe);
        rlimit none = m_before;
        none.rlim_cur = rlim_t(probe);
        m_set = probe > 0 && ::setrlimit(RLIMIT_NOFILE, &none) == 0;
    }
    ~NoMoreDescriptors() { ::setrlimit(RLIMIT_NOFILE, &m_before); }
    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    bool m_set = false;
};

} // namespace

// Renamed over its target, the file is in place even when its folder cannot be synced: the
// answer says so (no durability promised), and nothing of the writer is left behind.
void tst_ReplacingFile::namedThoughTheFolderCannotBeSynced()
{
    const QString target = m_dir->filePath(QStringLiteral("n.txt"));
    const QString from = m_dir->filePath(QStringLiteral("from.txt"));
    QVERIFY(writeAll(target, "old"));
    QVERIFY(writeAll(from, "renamed"));
    Placing placing = Placing::NotRenamed;
    {
        NoMoreDescriptors limit;
        QVERIFY(limit.isSet());
        placing = renameIntoPlace(from, target);
    }
    QCOMPARE(int(placing), int(Placing::FolderUnsynced));
    QCOMPARE(readAll(target), QByteArray("renamed"));

    ReplacingFile file(target);
    QVERIFY(file.open());
    QCOMPARE(file.file().write("new"), qint64(3));
    bool committed = true;
    {
        NoMoreDescriptors limit;
        QVERIFY(limit.isSet());
        committed = file.commit();
    }
    QVERIFY(!committed);
    QVERIFY(file.named());
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(entries(m_dir->path()), QStringList{QStringLiteral("n.txt")});
    QCOMPARE(int(renameIntoPlace(from, target)), int(Placing::NotRenamed));
}

void tst_ReplacingFile::leftoversOfKilledWritesGo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pathBytes");
    QTest::newRow("settings file") << QStringLiteral("s.AppSettings") << 0;
    QTest::newRow("longest name") << nameOf(NAME_MAX) << 0;
    QTest::newRow("longest path") << QStringLiteral("s.AppSettings") << PATH_MAX - 1;
}

// A write killed before its commit leaves its hidden private file: the next write of that
// target removes it, but never the file of a write still going, nor the user's files beside it.
void tst_ReplacingFile::leftoversOfKilledWritesGo()
{
    QFETCH(QString, name);
    QFETCH(int, pathBytes);
    const QString folder = TestFixtures::folderForPath(m_dir->path(), pathBytes, int(bytesOf(name)));
    QVERIFY(!folder.isEmpty());
    const QString target = folder + QLatin1Char('/') + name;
    QVERIFY(writeAll(target, "settings"));
    QVERIFY(killedWhileWriting(target));
    QStringList left = entries(folder);
    QCOMPARE(left.size(), 2);
    left.removeAll(name);
    const QByteArray leftover = QFile::encodeName(left.first());
    QVERIFY2(PrivateFileRecords::isPrivateName(leftover) && leftover.size() <= NAME_MAX, leftover.constData());

    // Another target's private name, and the user's files of other patterns beside the target
    // (a backup, another tool's temporary), where they fit.
    QStringList others;
    for (const QString& other : {QFile::decodeName(PrivateFileRecords::privateStem("t.AppSettings")) + QStringLiteral("Ab12Cd"),
                                 QLatin1Char('.') + name + QStringLiteral(".bak"), QLatin1Char('.') + name + QStringLiteral(".backup"),
                                 QLatin1Char('.') + name + QStringLiteral(".Xy12Ab"), name + QStringLiteral(".Ab12Cd")})
        if (bytesOf(other) <= NAME_MAX && bytesOf(folder) + 1 + bytesOf(other) < PATH_MAX)
            others.append(other);
    for (const QString& other : std::as_const(others))
        QVERIFY(writeAll(folder + QLatin1Char('/') + other, "user's"));
    const QStringList before = entries(folder);
    ReplacingFile going(target);
    QVERIFY(going.open());
    QStringList goingName = entries(folder);
    for (const QString& entry : before)
        goingName.removeAll(entry);
    QCOMPARE(goingName.size(), 1);
    // As another process's write would be found by a start meanwhile.
    ReplacingFile::forgetReadFolders();
    QVERIFY(ReplacingFile::write(target, "next"));
    QCOMPARE(readAll(target), QByteArray("next"));
    QStringList expected = others;
    expected << name << goingName;
    expected.sort();
    QCOMPARE(entries(folder), expected);
    QVERIFY(going.file().write("whole") == 5 && going.commit());
    QCOMPARE(readAll(target), QByteArray("whole"));
}

void tst_ReplacingFile::namesAndPathsAtTheSystemsLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pathBytes");
    QTest::addColumn<bool>("existing");
    for (const bool existing : {false, true}) {
        const char* const over = existing ? ", over a file" : ", new file";
        QTest::addRow("name of 247 bytes%s", over) << nameOf(247) << 0 << existing;
        QTest::addRow("name of 248 bytes%s", over) << nameOf(248) << 0 << existing;
        QTest::addRow("longest name%s", over) << nameOf(NAME_MAX) << 0 << existing;
        QTest::addRow("longest hidden name%s", over) << QLatin1Char('.') + nameOf(NAME_MAX - 1) << 0 << existing;
        QTest::addRow("longest name of two-byte characters%s", over) << nameOf(NAME_MAX, true) << 0 << existing;
        QTest::addRow("longest path%s", over) << nameOf(100) << PATH_MAX - 1 << existing;
        QTest::addRow("longest path ending in the longest name%s", over) << nameOf(NAME_MAX) << PATH_MAX - 1 << existing;
    }
}

// Every name and path the system takes is written: the private name beside the target never
// makes it fail, and nothing of it is left.
void tst_ReplacingFile::namesAndPathsAtTheSystemsLimits()
{
    QFETCH(QString, name);
    QFETCH(int, pathBytes);
    QFETCH(bool, existing);
    const QString folder = TestFixtures::folderForPath(m_dir->path(), pathBytes, int(bytesOf(name)));
    QVERIFY(!folder.isEmpty());
    const QString target = folder + QLatin1Char('/') + name;
    QVERIFY(bytesOf(name) <= NAME_MAX && bytesOf(target) < PATH_MAX);
    if (pathBytes > 0)
        QCOMPARE(bytesOf(target), qsizetype(pathBytes));
    if (existing)
        QVERIFY(writeAll(target, "old"));
    QVERIFY(ReplacingFile::write(target, "new", existing ? ReplacingFile::Replace : ReplacingFile::NewOnly));
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(entries(folder), QStringList{name});
}

// Filling a folder of many pictures costs each write the same: the folder is read for leftovers
// at the first write into it only, and a leftover found then still goes with its target's write.
void tst_ReplacingFile::folderReadAtTheFirstWriteOnly()
{
    KernelCallTrace trace;
    QVERIFY2(trace.watch(), qPrintable(trace.failure()));
    const QDir folder(m_dir->path());
    QVERIFY(writeAll(folder.filePath(QFile::decodeName(PrivateFileRecords::privateStem("b.png")) + QStringLiteral("Ab12Cd")),
                     "cut off"));
    for (const char* name : {"a.png", "b.png", "c.png", "a.png"})
        QVERIFY(ReplacingFile::write(folder.filePath(QLatin1String(name)), name));
    if (trace.tell(folder.filePath(QStringLiteral("a.png"))))
        return;
    QCOMPARE(entries(folder.path()), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png")}));

    // The row's folder goes after the last write, read as it is removed.
    const QString watched = QFileInfo(trace.told().first()).path();
    QList<int> reads, renames;
    for (const KernelCallTrace::Call& call : trace.calls()) {
        if (call.name.startsWith(QLatin1String("getdents")) && call.paths.first() == watched)
            reads.append(call.start);
        else if (call.name.startsWith(QLatin1String("rename")) && QFileInfo(call.paths.last()).path() == watched)
            renames.append(call.start);
    }
    QCOMPARE(renames.size(), 4);
    std::sort(renames.begin(), renames.end());
    const auto readBetween = [&](int from, int to) {
        return std::count_if(reads.cbegin(), reads.cend(), [&](int read) { return read > from && read < to; });
    };
    QVERIFY(readBetween(0, renames.first()) > 0);
    QCOMPARE(readBetween(renames.first(), renames.last()), 0);
}

// Writers on threads of their own, into one folder at once, some of them to one name: every file
// is whole and no private file is left. A descriptor one writer closes is given out to another
// at once; each is opened and closed by the writer itself, in the thread checker's sight.
void tst_ReplacingFile::writersOnThreadsAtOnce()
{
    const QDir folder(m_dir->path());
    constexpr int kThreads = 4;
    constexpr int kWrites = 25;
    std::atomic<int> failed{0};
    std::vector<std::unique_ptr<TestThread>> writers;
    for (int writer = 0; writer < kThreads; ++writer)
        writers.push_back(std::make_unique<TestThread>([&folder, &failed, writer] {
            for (int write = 0; write < kWrites; ++write) {
                const QByteArray bytes = QByteArray::number(writer) + ':' + QByteArray::number(write);
                if (!ReplacingFile::write(folder.filePath(QStringLiteral("own %1.txt").arg(writer)), bytes)
                    || !ReplacingFile::write(folder.filePath(QStringLiteral("shared.txt")), bytes))
                    ++failed;
            }
        }));
    for (const std::unique_ptr<TestThread>& writer : writers)
        writer->start();
    for (const std::unique_ptr<TestThread>& writer : writers)
        QVERIFY(writer->wait(600000));
    QCOMPARE(failed.load(), 0);
    QStringList expected{QStringLiteral("shared.txt")};
    for (int writer = 0; writer < kThreads; ++writer) {
        expected << QStringLiteral("own %1.txt").arg(writer);
        QCOMPARE(readAll(folder.filePath(expected.last())), QByteArray::number(writer) + ':' + QByteArray::number(kWrites - 1));
    }
    expected.sort();
    QVERIFY(readAll(folder.filePath(QStringLiteral("shared.txt"))).endsWith(':' + QByteArray::number(kWrites - 1)));
    QCOMPARE(entries(folder.path()), expected);
}

QTEST_GUILESS_MAIN(tst_ReplacingFile)
#include "tst_ReplacingFile.moc"

/*
 * Drives the database class through opening, closing, commands, scripts and the SQL text it writes
 * for each kind of database. Most tests work on a real SQLite3 file in a temporary folder that
 * init() makes and cleanup() removes, and read the calls made to the owner back from m_callback.
 * The tests of the file check share one path: build a file through the class, change it from
 * outside, and open it again. Observers are process-wide and write to the globals below, so scope
 * guards take them off again even when a check fails. A connection that is still registered at the
 * end of a test makes cleanup() fail.
 */
#include "Database.h"
#include "Database_SQLite3Check.h"
#include "Database_SQLite3Watch.h"
#include "TestFixtures.h"

#include <QScopeGuard>
#include <QtTest>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cmath>
#include <csignal>
#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The depths seen since the list was last cleared. The observer is a plain function without state
// of its own, so what it sees is collected here, and a test clears the list before the open it
// looks at.
QList<Database_SQLite3Check::Depth> g_checks;

void recordCheck(Database_SQLite3Check::Depth depth)
{
    g_checks.append(depth);
}

// Another connection to the file; how often a statement found its lock, and gave up.
QSqlDatabase* g_lockHolder = nullptr;
// One for each statement that met the lock, however often it tried again.
int g_locksMet = 0;
int g_refusalsSeen = 0;

// The observer is called more than once for a waiting statement. Only the call with a wait of 0
// counts as meeting the lock, so further tries are not counted again, and giving up is counted
// apart. A statement that is refused thus adds one to both counters.
void countLocks(const QString&, int waitedMs, bool gaveUp)
{
    if (gaveUp)
        ++g_refusalsSeen;
    else if (waitedMs == 0)
        ++g_locksMet;
}

// The other connection ends its write once a statement has waited for it longer than the
// usual busy wait.
void endHoldersWrite(const QString& file, int waitedMs, bool gaveUp)
{
    // Counted first, in the same way as with countLocks, so the numbers can be compared across
    // both observers.
    countLocks(file, waitedMs, gaveUp);
    // The lock is held past the usual wait on purpose: a statement that still waited only
    // BusyWaitMs would have given up before this commit, so its success shows that the longer wait
    // was in force.
    if (g_lockHolder && !gaveUp && waitedMs > Database::BusyWaitMs)
        g_lockHolder->commit();
}

// Records every call the connection makes to its owner.
class RecordingCallback : public Database::CallbackFunctions {
public:
    // An open adds its kind and a close adds 0, so {4, 0} reads as an SQLite3 database opened and
    // closed again.
    void databaseTypeChanged(int kind) override { kinds.append(kind); }
    void databaseError(QString databaseName, QString text) override
    {
        // Name and text are added together, so the same index in both lists belongs to one report.
        errorNames.append(databaseName);
        errorTexts.append(text);
    }
    QList<int> kinds;
    QStringList errorNames;
    QStringList errorTexts;
};

// Replaces the file checks and the driver, for cases a test run as root or on a small disk
// cannot make real.
class SeamDatabase : public Database {
public:
    using Database::Database;
    using Database::setTextDialect;
    // The defaults let every check pass, so a test changes just the one it is about.
    bool exists = true;
    bool writable = true;
    bool folderWritableSeam = true;
    // Reported in place of the real size, which lets a test try a limit of terabytes on an empty
    // file.
    qint64 size = 0;
    QString driverOverride;

protected:
    bool fileExists(const QString&) const override { return exists; }
    bool fileWritable(const QString&) const override { return writable; }
    bool folderWritable(const QString& folder) const override
    {
        // The seam can only refuse. While it is true the real folder is still checked.
        return folderWritableSeam && Database::folderWritable(folder);
    }
    qint64 fileSize(const QString&) const override { return size; }
    QString sqlDriverName(int kind) const override
    {
        // An empty override keeps the driver the class would choose.
        return driverOverride.isEmpty() ? Database::sqlDriverName(kind) : driverOverride;
    }
};

// A database object that only writes SQL text for a given kind.
class DialectDatabase : public Database {
public:
    // Has no owner and no connection. The kind is set directly, so kinds that have no driver here,
    // and numbers that are no kind at all, can be tried as well.
    explicit DialectDatabase(int kind) : Database(nullptr, QStringLiteral("tst_Database_dialect"))
    {
        setTextDialect(kind);
    }
};

// Replaces the content of an existing file in place, so the path keeps its inode. A test that
// wants another file under the same name has to remove the old one first.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

// Gives empty bytes for a file that is missing or cannot be opened, just as for an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The path of a driver library that exists, or an empty string, on which the test that needs it is
// skipped.
QString sqliteOdbcDriver()
{
    const QString standard = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    if (QFile::exists(standard))
        return standard;
    // Elsewhere the driver is found through the driver list of unixODBC.
    QProcess process;
    // Asks for the section of the driver list named SQLite3; among its lines is one of the form
    // Driver=path.
    process.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"), QStringLiteral("SQLite3")});
    // A tool that is not installed and one that hangs for 30 seconds both end here, as if there
    // were no driver.
    if (!process.waitForFinished(30000))
        return QString();
    for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Driver="))) {
            // The prefix "Driver=" is seven characters long; what follows it is the path.
            const QString path = line.mid(7).trimmed();
            if (QFile::exists(path))
                return path;
        }
    }
    return QString();
}

// A row of table t whose text no longer matches its index entry: only the full check, which
// compares indexes with their tables, finds it. In the table's record the text follows the
// record header (3 bytes, the key column's NULL, text of 10 bytes); in the index it follows
// another header.
bool damageIndexedRow(QByteArray& bytes)
{
    // The length is given because the bytes contain a zero that would end a plain C string: 3
    // bytes of header and 10 of text make 13. In SQLite's record format a text of n bytes has the
    // type 13 + 2n, so 10 bytes give 33, which is 0x21.
    const QByteArray row("\x03\x00\x21value 1500", 13);
    const qsizetype at = bytes.indexOf(row);
    // The bytes must occur exactly once. If they are missing or ambiguous, nothing is changed and
    // the caller's check fails, so that no other place in the file is damaged by mistake.
    if (at < 0 || bytes.indexOf(row, at + 1) >= 0)
        return false;
    // The first three bytes are the header, so this is the first letter of the text: the table now
    // says "Value 1500" while the index still says "value 1500". The length stays the same, so the
    // page itself remains well formed.
    bytes[at + 3] = 'V';
    return true;
}

// Written the way another program would: in place, through a descriptor of its own.
bool overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    // ReadWrite does not truncate, so the file keeps its inode and its old bytes until they are
    // overwritten. The resize cuts off what a longer old content would leave behind.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size() && file.resize(bytes.size());
}

// A write another process makes into a window of this one's: the next call copies from over
// to (in place, as the file's other writer would), once.
struct ForeignWrite {
    // The damaged copy, prepared before the observer is set, since the observer itself only
    // copies.
    QString from;
    // While this is empty, the write is not armed and the observer does nothing.
    QString to;
    bool done = false;
};
// Global because the observers that use it are plain functions.
ForeignWrite g_foreignWrite;

void writeFromAnotherProcess(const QString&)
{
    if (g_foreignWrite.done || g_foreignWrite.to.isEmpty())
        return;
    // Says that the window was reached, not that the copy succeeded; the refusal at the next open
    // shows that.
    g_foreignWrite.done = true;
    // A process of its own is used because the watch tells writers apart. execute() returns only
    // when dd has ended, so the whole write falls into the window, and conv=notrunc keeps dd from
    // emptying the file before it writes.
    QProcess::execute(QStringLiteral("dd"), {QStringLiteral("if=") + g_foreignWrite.from,
                                             QStringLiteral("of=") + g_foreignWrite.to, QStringLiteral("conv=notrunc"),
                                             QStringLiteral("status=none")});
}

// Fits the same write to the observer of the checks; the depth chosen plays no part in it.
void writeFromAnotherProcessAtDepth(Database_SQLite3Check::Depth)
{
    writeFromAnotherProcess(QString());
}

// Gives 0 if the file cannot be looked up.
quint64 inodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

// Where a save is when its process is killed.
enum class KillStep {
    Begun,      // its transaction begun, nothing written
    Written,    // a statement written, its journal not yet synced
    Committing, // its commit begun, before the journal is synced
    Spilled,    // pages of the transaction already in the file, its journal synced (hot)
    Committed,
};

// In a child process: makes the database file's table, then saves until step kills it.
[[noreturn]] void saveUntilKilled(const QString& path, KillStep step)
{
    Database db(nullptr, QStringLiteral("tst_Database_killed"));
    // Leaves by _exit, so the child does not run the exit handlers it inherited from the test
    // program. The parent then sees a normal exit where it expects SIGKILL, and its test fails
    // instead of looking at a step that was not reached.
    const auto run = [&db](const char* statement) {
        if (db.execCommand(QString::fromLatin1(statement), true) != 0)
            ::_exit(1);
    };
    if (db.openSQLite3(path) != 0)
        ::_exit(1);
    // Table and rows are committed on their own before the transaction starts, so they are the
    // state a cut-off save has to fall back to. None of the rows ends in an x.
    run("CREATE TABLE t(v TEXT)");
    // 2000 rows of 100 digits are about 200 KB, far more than the two pages of cache used for the
    // spilled case.
    run("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000) "
        "INSERT INTO t SELECT printf('%0100d', x) FROM c");
    // A cache of two pages spills the changes of a large statement into the file.
    if (step == KillStep::Spilled)
        run("PRAGMA cache_size=2");
    // Set only now, because the statements above commit too and would end the child before its
    // save has begun.
    if (step == KillStep::Committing)
        Database_SQLite3Watch::setCommitObserver([](const QString&) { ::raise(SIGKILL); });
    run("BEGIN");
    if (step == KillStep::Begun)
        ::raise(SIGKILL);
    // Changes every row, so the parent can tell by the number of rows ending in x whether the save
    // is there as a whole, not at all, or in part.
    run("UPDATE t SET v = v || 'x'");
    // Both steps are killed at the same point. They differ by the cache size set above, which
    // decides whether changed pages have already gone into the file.
    if (step == KillStep::Written || step == KillStep::Spilled)
        ::raise(SIGKILL);
    // For the Committing step the observer ends the process inside this statement; for the
    // Committed step it is the raise that follows.
    run("COMMIT");
    ::raise(SIGKILL);
    ::_exit(1);
}

// The first column of each row as text, with NULL read as an empty string. A failed query comes
// back as a single value holding its error, so a comparison with the expected rows fails and
// prints the reason.
QStringList columnValues(Database& db, const QString& sql)
{
    QStringList values;
    QSqlQuery query(*db.getDatabase());
    if (!query.exec(sql))
        return {QStringLiteral("<failed: %1>").arg(query.lastError().text())};
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

} // namespace

// QtTest runs init() and cleanup() around every data row as well, so each row starts with an empty
// folder and an empty record of calls. The tests depend on nothing an earlier one left behind.
class tst_Database : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void idType();

    void openSQLite3();
    void openSQLite3MissingFile();
    void openSQLite3Unopenable();
    void openSQLite3NotADatabaseClosesConnection();
    void openSQLite3DamagedFileRefusedUntouched_data();
    void openSQLite3DamagedFileRefusedUntouched();
    void checkGoesAsDeepAsTheFilesHistory();
    void writtenBesideOwnCommitsIsRefused_data();
    void writtenBesideOwnCommitsIsRefused();
    void writtenInAWindowOfTheWatchIsRefused_data();
    void writtenInAWindowOfTheWatchIsRefused();
    void damagedIntoTheSameInodeIsRefused_data();
    void damagedIntoTheSameInodeIsRefused();
    void ownCommitsKeepTheCheapPath_data();
    void ownCommitsKeepTheCheapPath();
    void restartAfterAKilledSaveLeavesNoJournal_data();
    void restartAfterAKilledSaveLeavesNoJournal();
    void openTwiceClosesFirst();
    void closeWhenClosedCallsNothing();
    void destructorCloses();
    void missingDriver();

    void fileChecks_data();
    void fileChecks();
    void readOnlyFileIsRefused();
    void readOnlyFolderIsRefused();
    void realSizeLimitMSAccess();

    void connectionStringMSAccess();
    void connectionStringMSSQLServer_data();
    void connectionStringMSSQLServer();

    void execCommand();
    void anotherConnectionsWriteLock();
    void errorTexts_data();
    void errorTexts();

    void scriptStatements_data();
    void scriptStatements();
    void shippedTemplatesSplitWhole_data();
    void shippedTemplatesSplitWhole();
    void execScriptFileSQLite3_data();
    void execScriptFileSQLite3();
    void execScriptFileErrors();

    void odbcThroughSQLiteDriver();

    void dialect_data();
    void dialect();
    void lastInsertIdAndRowLimitsOnSQLite3();

    void quoteString_data();
    void quoteString();
    void quoteStringRoundTrip();
    void numbers();
    void doubles_data();
    void doubles();
    void dateTimeLiteral_data();
    void dateTimeLiteral();

private:
    // These helpers are not slots, so QtTest does not run them as tests.
    QString makeDatabaseFile(const QString& name = QStringLiteral("results.sqlite"));
    QString makeIndexedDatabase();
    void refusedAtNextOpen(const QString& path);

    // Held by pointer so that every test gets a new folder; init() creates it and cleanup()
    // deletes it.
    QTemporaryDir* m_dir = nullptr;
    RecordingCallback m_callback;
};

void tst_Database::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The record belongs to the test object, which lives through all tests, so calls made in the
    // test before would otherwise be counted here.
    m_callback = RecordingCallback();
}

void tst_Database::cleanup()
{
    // The connection templates are process-wide and odbcThroughSQLiteDriver replaces them. They
    // are put back here and not in that test, because a failed check leaves a test function early
    // while cleanup() still runs.
    Database::setConnectionTemplate(Database::KindMSAccess, QString());
    Database::setConnectionTemplate(Database::KindMSSQLServer, QString());
    delete m_dir;
    m_dir = nullptr;
    // Every database a test opened must be gone by now; the message names the connections that are
    // still registered.
    QVERIFY2(QSqlDatabase::connectionNames().isEmpty(), qPrintable(QSqlDatabase::connectionNames().join(',')));
}

QString tst_Database::makeDatabaseFile(const QString& name)
{
    // An empty file is a valid, empty SQLite3 database.
    const QString path = m_dir->filePath(name);
    return writeFile(path, QByteArray()) ? path : QString();
}

void tst_Database::idType()
{
    // Four bytes with a sign: the size is compared with the number itself, so a change of the
    // alias fails here.
    QCOMPARE(sizeof(Database::ID), size_t(4));
    QVERIFY(std::numeric_limits<Database::ID>::is_signed);
    // Qt finds the name of an alias only once it has been registered, so a Database is made before
    // the lookup. The name must then lead to the same type as qint32.
    Database db(nullptr, QStringLiteral("tst_Database_id"));
    const QMetaType type = QMetaType::fromName("Database::ID");
    QVERIFY(type.isValid());
    QCOMPARE(type.id(), QMetaType::fromType<qint32>().id());
}

void tst_Database::openSQLite3()
{
    const QString path = makeDatabaseFile();
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(0));
    QVERIFY(db.isOpen());
    QCOMPARE(db.databaseType(), int(Database::KindSQLite3));
    QCOMPARE(db.databaseName(), QStringLiteral("results.sqlite"));
    // 4 is the number of KindSQLite3, reported to the owner once.
    QCOMPARE(m_callback.kinds, QList<int>{4});
    QVERIFY(m_callback.errorTexts.isEmpty());
    // The busy timeout is in milliseconds: a statement that meets a lock waits 10 ms.
    // anotherConnectionsWriteLock counts on the same number.
    QCOMPARE(db.getDatabase()->connectOptions(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=10;QSQLITE_ENABLE_SHARED_CACHE"));
    // The connection settings that the schema relies on.
    QCOMPARE(columnValues(db, QStringLiteral("PRAGMA foreign_keys")), QStringList{QStringLiteral("1")});
    // A killed process leaves the last commit whole: the rollback journal, synced at commits.
    QCOMPARE(columnValues(db, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
    // In SQLite the value 2 stands for FULL.
    QCOMPARE(columnValues(db, QStringLiteral("PRAGMA synchronous")), QStringList{QStringLiteral("2")});

    db.close();
    QVERIFY(!db.isOpen());
    // Closing drops the handle as well as the connection, so a caller that kept the pointer must
    // fetch it again after the next open.
    QCOMPARE(db.getDatabase(), nullptr);
    QCOMPARE(db.databaseType(), 0);
    QVERIFY(db.databaseName().isEmpty());
    QCOMPARE(m_callback.kinds, (QList<int>{4, 0}));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("tst_Database")));
    // Without a connection there is no error to tell, so the object answers with an empty one.
    QCOMPARE(db.lastError().type(), QSqlError::NoError);
    QVERIFY(db.lastError().text().isEmpty());
}

void tst_Database::openSQLite3MissingFile()
{
    const QString path = m_dir->filePath(QStringLiteral("missing.sqlite"));
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(81));
    // SQLite itself creates a file that is missing, so the refusal has to come before the driver
    // is reached. The owner gets no report for it; the code 81 is all the caller has.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!db.isOpen());
    QVERIFY(m_callback.errorTexts.isEmpty());
    // The failed open keeps its kind until the next close.
    QCOMPARE(m_callback.kinds, QList<int>{4});
    // A command on a database that is not open is refused with 84 and does not reach a driver.
    QCOMPARE(db.execCommand(QStringLiteral("SELECT 1")), Errors::Type_Error(84));
    db.close();
    QCOMPARE(m_callback.kinds, (QList<int>{4, 0}));
}

void tst_Database::openSQLite3Unopenable()
{
    // A folder passes the file checks but SQLite cannot open it.
    const QString path = m_dir->filePath(QStringLiteral("folder.sqlite"));
    // The folder exists and may be written, so the refusal comes from the driver. Unlike the
    // missing file, it is therefore reported to the owner.
    QVERIFY(QDir().mkpath(path));
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(81));
    QVERIFY(!db.isOpen());
    QCOMPARE(m_callback.errorNames, QStringList{QStringLiteral("folder.sqlite")});
    QCOMPARE(m_callback.errorTexts.size(), 1);
    const QString text = m_callback.errorTexts.first();
    // Only the fixed parts of the report are compared, since the texts in between come from the
    // driver and from SQLite.
    QVERIFY2(text.startsWith(QStringLiteral("Error description:\nOpen the 'SQLite3' database\n\nSQL Driver error:\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\n\nSQL Database error:\n")), qPrintable(text));
}

void tst_Database::openSQLite3NotADatabaseClosesConnection()
{
    const QString path = m_dir->filePath(QStringLiteral("garbage.sqlite"));
    // The file has a page's length but not the header of an SQLite file.
    QVERIFY(writeFile(path, QByteArray(4096, 'x')));
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(81));
    // A connection without its settings must not stay open behind "cannot open".
    QVERIFY(!db.isOpen());
    QCOMPARE(db.getDatabase(), nullptr);
    // The 0 is the difference from openSQLite3Unopenable: here the connection was open when the
    // file turned out to be damaged, so it had to be closed again and the owner was told.
    QCOMPARE(m_callback.kinds, (QList<int>{4, 0}));
    QCOMPARE(m_callback.errorTexts.size(), 1);
    const QString text = m_callback.errorTexts.first();
    QVERIFY2(text.startsWith(QStringLiteral("Error description:\nThe 'SQLite3' database file is damaged\n\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("not a database")), qPrintable(text));
    QCOMPARE(m_callback.errorNames, QStringList{QStringLiteral("garbage.sqlite")});
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("tst_Database")));
}

void tst_Database::openSQLite3DamagedFileRefusedUntouched_data()
{
    // Either bytes are written at offset, or the file is cut to truncateTo bytes; -1 means that it
    // is not cut.
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("truncateTo");
    // With pages of 4096 bytes this overwrites the whole fourth page.
    QTest::newRow("table page overwritten") << qint64(3 * 4096) << QByteArray(4096, '\xff') << qint64(-1);
    // The 200 bytes start 100 bytes into the sixth page, so the beginning of that page stays as it
    // was.
    QTest::newRow("cell pointers zeroed") << qint64(5 * 4096 + 100) << QByteArray(200, '\0') << qint64(-1);
    // 40000 is not a multiple of 4096: nine pages take 36864 bytes, so the file ends 3136 bytes
    // into the tenth.
    QTest::newRow("cut short") << qint64(0) << QByteArray() << qint64(40000);
}

void tst_Database::openSQLite3DamagedFileRefusedUntouched()
{
    QFETCH(qint64, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, truncateTo);
    const QString path = makeDatabaseFile();
    {
        // In a block of its own, so that the connection is closed before the file is damaged.
        Database db(nullptr, QStringLiteral("tst_Database_fill"));
        QCOMPARE(db.openSQLite3(path), Errors::Type_Error(0));
        QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)")), Errors::Type_Error(0));
        QCOMPARE(db.execCommand(QStringLiteral("CREATE INDEX iv ON t(v)")), Errors::Type_Error(0));
        // 3000 rows and their index fill enough pages for all three kinds of damage; the size is
        // checked below before anything is changed.
        QCOMPARE(db.execCommand(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                                               "INSERT INTO t SELECT x, printf('value %d', x) FROM c")),
                 Errors::Type_Error(0));
    }
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Keeps the offsets inside the file and makes the cut a real shortening. Otherwise the
        // write or the resize would make the file longer.
        QVERIFY(file.size() > 40000);
        if (truncateTo >= 0) {
            QVERIFY(file.resize(truncateTo));
        } else {
            QVERIFY(file.seek(offset));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }
    }
    // Taken after the damage, since it is the damaged file that the refused open must leave alone.
    const QByteArray damaged = fileBytes(path);
    const QDateTime modified = QFileInfo(path).lastModified();

    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(81));
    QVERIFY(!db.isOpen());
    QCOMPARE(m_callback.errorTexts.size(), 1);
    QVERIFY2(m_callback.errorTexts.first().contains(QStringLiteral("database file is damaged")),
             qPrintable(m_callback.errorTexts.first()));
    // Not a byte written, and no journal or log left beside it.
    QCOMPARE(fileBytes(path), damaged);
    // The time is compared too, because a write of the same bytes would not show in the content.
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("results.sqlite")});
}

void tst_Database::checkGoesAsDeepAsTheFilesHistory()
{
    // Each check reads the whole file (seconds for a gigabyte): the full one where damage is
    // possible, none for a file as this process left it.
    using Check = Database_SQLite3Check;
    Check::setObserver(&recordCheck);
    const auto noObserver = qScopeGuard([] { Check::setObserver(nullptr); });
    const QString path = makeDatabaseFile(QStringLiteral("history.sqlite"));
    // Opens the file, runs the statement if there is one, and closes again at the end of the
    // lambda, so each call is one full visit by this process. The depth is returned only if the
    // open succeeded and made exactly one check. Depth(-1) stands for everything else and equals
    // none of the expected values.
    const auto openAndClose = [&](const QString& statement = QString()) {
        g_checks.clear();
        Database db(nullptr, QStringLiteral("tst_Database_history"));
        const Errors::Type_Error result = db.openSQLite3(path);
        if (result == 0 && !statement.isEmpty())
            db.execCommand(statement);
        return result == 0 && g_checks.size() == 1 ? g_checks.first() : Check::Depth(-1);
    };

    // The first open of the file by this process.
    QCOMPARE(openAndClose(QStringLiteral("CREATE TABLE t(v TEXT)")), Check::Full);
    // As this process left it, its own commits included: nothing to read.
    QCOMPARE(openAndClose(QStringLiteral("INSERT INTO t VALUES ('marker')")), Check::None);
    QCOMPARE(openAndClose(), Check::None);
    // Committed by another connection (another process's SQLite): from outside that cannot be
    // told from a file written anew, so everything is checked.
    {
        // A connection made by Qt directly and not through the class, so this process does not
        // count its commit among its own.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_Database_other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("INSERT INTO t VALUES ('b')")));
        other.close();
    }
    // Outside the block, because Qt wants no QSqlDatabase object to refer to a connection when it
    // is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("tst_Database_other"));
    // depthFor only tells how deep a check would go. The open that follows does the check, and
    // after it the file counts as known again.
    QCOMPARE(Check::depthFor(path), Check::Full);
    QCOMPARE(openAndClose(), Check::Full);
    QCOMPARE(Check::depthFor(path), Check::None);
    // Written by anything but SQLite: a page changed, the commit counter as it was.
    {
        // Turns "marker" into "Marker" behind SQLite's back. The table has no index that could
        // disagree, so the full check passes and the open succeeds; what counts is that the full
        // check was chosen.
        QByteArray bytes = fileBytes(path);
        const qsizetype at = bytes.indexOf("marker");
        QVERIFY(at > 0);
        bytes[at] = 'M';
        QVERIFY(writeFile(path, bytes));
    }
    QCOMPARE(Check::depthFor(path), Check::Full);
    QCOMPARE(openAndClose(), Check::Full);
    // A write cut off by a run that did not end: its journal lies beside the file.
    QVERIFY(writeFile(path + QStringLiteral("-journal"), QByteArray(512, '\0')));
    // The journal alone is enough for the full check, though the database file is untouched. With
    // the journal gone the file is the known one again.
    QCOMPARE(Check::depthFor(path), Check::Full);
    QVERIFY(QFile::remove(path + QStringLiteral("-journal")));
    QCOMPARE(Check::depthFor(path), Check::None);
    // Another file under the same name.
    const QByteArray same = fileBytes(path);
    QVERIFY(QFile::remove(path));
    // The bytes are the same as before but the file is a new one, and equal content does not spare
    // it the check.
    QVERIFY(writeFile(path, same));
    QCOMPARE(Check::depthFor(path), Check::Full);
}

QString tst_Database::makeIndexedDatabase()
{
    // Builds a table t with an index, whose row 1500 the tests damage, and a table u beside it for
    // commits that leave the pages of t alone. An empty string is returned as soon as one step
    // fails. The connection closes on return, so the file counts as left by this process.
    const QString path = makeDatabaseFile();
    Database db(nullptr, QStringLiteral("tst_Database_fill"));
    if (db.openSQLite3(path) != 0
        || db.execCommand(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)")) != 0
        || db.execCommand(QStringLiteral("CREATE INDEX iv ON t(v)")) != 0
        || db.execCommand(QStringLiteral("CREATE TABLE u(w TEXT)")) != 0
        || db.execCommand(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                                         "INSERT INTO t SELECT x, printf('value %d', x) FROM c"))
            != 0)
        return QString();
    return path;
}

// The next open checks everything and finds the row that no longer matches its index.
void tst_Database::refusedAtNextOpen(const QString& path)
{
    // A failed check in here returns only from this helper, so the tests call it as their last
    // step.
    QCOMPARE(Database_SQLite3Check::depthFor(path), Database_SQLite3Check::Full);
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(81));
    // Exactly one report can be expected because the tests open the file with no owner before this
    // point.
    QCOMPARE(m_callback.errorTexts.size(), 1);
    // The words come from SQLite's full integrity check. A check of the page structure alone would
    // not find the row, as its page is well formed.
    QVERIFY2(m_callback.errorTexts.first().contains(QStringLiteral("missing from index iv")),
             qPrintable(m_callback.errorTexts.first()));
}

void tst_Database::writtenBesideOwnCommitsIsRefused_data()
{
    // Statements run around the damage another program does to a page while the file is open.
    QTest::addColumn<QStringList>("before");
    // The statements write only to u. A commit that touched the damaged page of t could write the
    // page back whole from the cache and undo the damage.
    QTest::addColumn<QStringList>("after");
    QTest::newRow("after the last commit") << QStringList{"INSERT INTO u VALUES ('a')"} << QStringList{};
    QTest::newRow("between two commits")
        << QStringList{"INSERT INTO u VALUES ('a')"} << QStringList{"INSERT INTO u VALUES ('b')"};
    // The transaction is open while the page is overwritten, so the damage falls between its begin
    // and its commit.
    QTest::newRow("inside a transaction")
        << QStringList{"BEGIN", "INSERT INTO u VALUES ('a')"} << QStringList{"INSERT INTO u VALUES ('b')", "COMMIT"};
    // Here the connection commits nothing, so there is no write of its own near the foreign one.
    QTest::newRow("while only read") << QStringList{"SELECT count(*) FROM t"} << QStringList{"SELECT count(*) FROM u"};
}

// A page overwritten by another program while this process holds the file is not the file as
// this process left it, whatever its own commits did around it: the next open checks it fully.
void tst_Database::writtenBesideOwnCommitsIsRefused()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const QString path = makeIndexedDatabase();
    QVERIFY(!path.isEmpty());
    {
        // The end of this block closes the connection, which is the moment whose state the next
        // open compares with.
        Database db(nullptr, QStringLiteral("tst_Database_held"));
        QCOMPARE(db.openSQLite3(path), Errors::Type_Error(0));
        for (const QString& statement : before)
            QCOMPARE(db.execCommand(statement), Errors::Type_Error(0));
        // The file is read again after the statements and written back with a single letter
        // changed, so what this connection has put into it so far stays in place.
        QByteArray bytes = fileBytes(path);
        QVERIFY(damageIndexedRow(bytes));
        QVERIFY(overwriteInPlace(path, bytes));
        for (const QString& statement : after)
            QCOMPARE(db.execCommand(statement), Errors::Type_Error(0));
    }
    refusedAtNextOpen(path);
}

void tst_Database::writtenInAWindowOfTheWatchIsRefused_data()
{
    QTest::addColumn<bool>("inCommit");
    // The watch tells another program's write from the commit's by the writer.
    QTest::newRow("while this process commits") << true;
    // Just after the open chose to leave the check out, before the connection is followed: not
    // checked now, and so at the next open.
    QTest::newRow("between the depth's choice and the watch") << false;
}

// Another program overwrites a page in a window where the watch could take the write for this
// process's own or miss it: the next open checks the file fully.
void tst_Database::writtenInAWindowOfTheWatchIsRefused()
{
    QFETCH(bool, inCommit);
    const QString path = makeIndexedDatabase();
    QVERIFY(!path.isEmpty());
    // The open below must leave its check out. If it checked the file fully, it would not have the
    // gap between choosing the depth and following the connection that the second row is about.
    QCOMPARE(Database_SQLite3Check::depthFor(path), Database_SQLite3Check::None);
    QByteArray bytes = fileBytes(path);
    QVERIFY(damageIndexedRow(bytes));
    g_foreignWrite = {m_dir->filePath(QStringLiteral("damaged")), path, false};
    // The damaged copy lies in the same temporary folder and goes away with it.
    QVERIFY(writeFile(g_foreignWrite.from, bytes));
    const auto noObservers = [] {
        Database_SQLite3Watch::setCommitObserver(nullptr);
        Database_SQLite3Check::setObserver(nullptr);
    };
    // Covers the early returns of failing checks; on the normal way the observers are taken off
    // before the last open.
    const auto cleanUp = qScopeGuard([&] {
        noObservers();
        g_foreignWrite = {};
    });
    if (inCommit)
        Database_SQLite3Watch::setCommitObserver(&writeFromAnotherProcess);
    else
        Database_SQLite3Check::setObserver(&writeFromAnotherProcessAtDepth);
    {
        Database db(nullptr, QStringLiteral("tst_Database_held"));
        // Must succeed in both rows. In the second one the page is overwritten during this very
        // call, but the depth was already chosen as None, so the damage goes unseen until the next
        // open.
        QCOMPARE(db.openSQLite3(path), Errors::Type_Error(0));
        if (inCommit)
            QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO u VALUES ('a')")), Errors::Type_Error(0));
    }
    // Shows that the observer was called and the window was really met; without this, a watch that
    // no longer calls its observer would be hard to recognise.
    QVERIFY(g_foreignWrite.done);
    // The last open is to run on its own, with no observer that could act on it.
    noObservers();
    refusedAtNextOpen(path);
}

void tst_Database::damagedIntoTheSameInodeIsRefused_data()
{
    QTest::addColumn<bool>("counterMoved");
    // As after another program's commit: from the outside the same file, changed by SQLite.
    QTest::newRow("change counter moved") << true;
    QTest::newRow("change counter as it was") << false;
}

// Another damaged database put at the same path between two opens, in the same inode (as a file
// system may give a new file the number of one just removed): neither the inode nor the change
// counter tells it from the file this process left, and a check of the structure alone would
// pass it.
void tst_Database::damagedIntoTheSameInodeIsRefused()
{
    QFETCH(bool, counterMoved);
    const QString path = makeIndexedDatabase();
    QVERIFY(!path.isEmpty());
    QCOMPARE(Database_SQLite3Check::depthFor(path), Database_SQLite3Check::None);
    const quint64 inode = inodeOf(path);

    QByteArray bytes = fileBytes(path);
    QVERIFY(damageIndexedRow(bytes));
    // Without this step a comparison of the change counter finds nothing. With it the file looks
    // like one that another program has committed to. Both must end in the full check.
    if (counterMoved) {
        // The change counter and the number it is valid for, as a commit leaves them.
        const quint32 counter = qFromBigEndian<quint32>(bytes.constData() + 24) + 1;
        // In SQLite's file header the two numbers lie at the bytes 24 and 92, each four bytes long
        // with the highest first. A counter of 5 becomes 6 in both places.
        qToBigEndian(counter, bytes.data() + 24);
        qToBigEndian(counter, bytes.data() + 92);
    }
    QVERIFY(overwriteInPlace(path, bytes));
    // Makes sure that the inode is really the same; with a new one the test would pass for an
    // easier reason.
    QCOMPARE(inodeOf(path), inode);

    refusedAtNextOpen(path);
}

void tst_Database::ownCommitsKeepTheCheapPath_data()
{
    // Each list runs twice on the same file, once per round, so the statements must work again on
    // what they left. That is why the ones that change the schema ask with IF EXISTS and IF NOT
    // EXISTS.
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("one commit") << QStringList{"INSERT INTO u VALUES ('a')"};
    QTest::newRow("many commits") << QStringList{"INSERT INTO u VALUES ('a')", "INSERT INTO u VALUES ('b')",
                                                 "UPDATE t SET v = 'changed' WHERE id = 7", "DELETE FROM t WHERE id > 2900"};
    QTest::newRow("a transaction") << QStringList{"BEGIN", "INSERT INTO u VALUES ('a')", "DELETE FROM t", "COMMIT"};
    // A rollback leaves the content as it was, and the file must still count as this process's
    // own.
    QTest::newRow("a transaction rolled back")
        << QStringList{"BEGIN", "INSERT INTO u VALUES ('a')", "DELETE FROM t", "ROLLBACK"};
    QTest::newRow("the schema changed") << QStringList{"CREATE TABLE IF NOT EXISTS w(x)", "DROP INDEX IF EXISTS iv",
                                                       "CREATE INDEX IF NOT EXISTS iw ON u(w)"};
    QTest::newRow("only read") << QStringList{"SELECT count(*) FROM t"};
}

// What this process's own connection wrote since the full check needs no check again: the
// cheap path holds through every kind of own commit.
void tst_Database::ownCommitsKeepTheCheapPath()
{
    QFETCH(QStringList, statements);
    using Check = Database_SQLite3Check;
    const QString path = makeIndexedDatabase();
    QVERIFY(!path.isEmpty());
    Check::setObserver(&recordCheck);
    const auto noObserver = qScopeGuard([] { Check::setObserver(nullptr); });
    // The first round opens the file as makeIndexedDatabase() left it, the second as the
    // statements of the first round left it. The database is closed at the end of each round.
    for (int round = 0; round < 2; ++round) {
        g_checks.clear();
        Database db(&m_callback, QStringLiteral("tst_Database"));
        QCOMPARE(db.openSQLite3(path), Errors::Type_Error(0));
        // One check of depth None, not an empty list: the open reports its choice even when it
        // reads nothing.
        QCOMPARE(g_checks, QList<Check::Depth>{Check::None});
        for (const QString& statement : statements)
            QCOMPARE(db.execCommand(statement), Errors::Type_Error(0));
    }
    QCOMPARE(Check::depthFor(path), Check::None);
    QVERIFY(m_callback.errorTexts.isEmpty());
}

void tst_Database::restartAfterAKilledSaveLeavesNoJournal_data()
{
    // An int, because the enum is not declared as a type that test data can hold.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("journalLeft");
    QTest::addColumn<bool>("saved");
    // SQLite creates the journal with the first write of a transaction, so a transaction that has
    // only begun leaves none.
    QTest::newRow("killed in its transaction before a write") << int(KillStep::Begun) << false << false;
    QTest::newRow("killed after a statement") << int(KillStep::Written) << true << false;
    QTest::newRow("killed as its commit began") << int(KillStep::Committing) << true << false;
    QTest::newRow("killed with pages of it in the file") << int(KillStep::Spilled) << true << false;
    // The commit ends by deleting the journal, so none is left and the changed rows are in the
    // file.
    QTest::newRow("killed after its commit") << int(KillStep::Committed) << false << true;
}

// However a save was cut off, the next open leaves the file as the last commit left it and no
// journal beside it.
void tst_Database::restartAfterAKilledSaveLeavesNoJournal()
{
    QFETCH(int, step);
    QFETCH(bool, journalLeft);
    QFETCH(bool, saved);
    const QString path = makeDatabaseFile();
    const QString journal = path + QStringLiteral("-journal");
    // The child never comes back from saveUntilKilled(), so the rest of the function runs in the
    // parent alone. The parent opens the file only after the child has ended.
    const pid_t child = ::fork();
    if (child == 0)
        saveUntilKilled(path, KillStep(step));
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The child exits with 1 if one of its statements fails; only the signal shows that it got to
    // its step.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Confirms the moment of the kill before the recovery is looked at: the open below removes
    // what could be seen here.
    QCOMPARE(QFileInfo::exists(journal), journalLeft);

    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(0));
    QVERIFY2(!QFileInfo::exists(journal), "a journal beside the open database");
    // The saved transaction put an x behind all 2000 rows. Any number between 0 and 2000 would
    // mean a save that was only partly undone.
    QCOMPARE(columnValues(db, QStringLiteral("SELECT count(*) FROM t WHERE v LIKE '%x'")),
             QStringList{saved ? QStringLiteral("2000") : QStringLiteral("0")});
    QVERIFY(m_callback.errorTexts.isEmpty());
}

void tst_Database::openTwiceClosesFirst()
{
    const QString first = makeDatabaseFile(QStringLiteral("first.sqlite"));
    const QString second = makeDatabaseFile(QStringLiteral("second.sqlite"));
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(first), Errors::Type_Error(0));
    QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE only_in_first(a)")), Errors::Type_Error(0));
    QCOMPARE(db.openSQLite3(second), Errors::Type_Error(0));
    // The 0 between the two kinds shows that the first database was closed before the second was
    // announced.
    QCOMPARE(m_callback.kinds, (QList<int>{4, 0, 4}));
    QCOMPARE(db.databaseName(), QStringLiteral("second.sqlite"));
    // The table exists only in the first file, so the failing query shows that the connection has
    // moved to the second. It runs quietly because the failure is expected.
    QCOMPARE(db.execCommand(QStringLiteral("SELECT * FROM only_in_first"), true), Errors::Type_Error(85));
}

void tst_Database::closeWhenClosedCallsNothing()
{
    // The owner hears of a close only if there was something to close, and a second close changes
    // nothing.
    Database db(&m_callback, QStringLiteral("tst_Database"));
    db.close();
    db.close();
    QVERIFY(m_callback.kinds.isEmpty());
    QVERIFY(m_callback.errorTexts.isEmpty());
    QCOMPARE(db.getDatabase(), nullptr);
    QVERIFY(!db.isOpen());
}

void tst_Database::destructorCloses()
{
    const QString path = makeDatabaseFile();
    {
        // The block ends without a close(), so the 0 the owner receives and the removed connection
        // name are the destructor's work.
        Database db(&m_callback, QStringLiteral("tst_Database"));
        QCOMPARE(db.openSQLite3(path), Errors::Type_Error(0));
    }
    QCOMPARE(m_callback.kinds, (QList<int>{4, 0}));
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("tst_Database")));
    // Nothing stays registered, so the same name opens again.
    Database again(nullptr, QStringLiteral("tst_Database"));
    QCOMPARE(again.openSQLite3(path), Errors::Type_Error(0));
}

void tst_Database::missingDriver()
{
    const QString path = makeDatabaseFile();
    SeamDatabase db(&m_callback, QStringLiteral("tst_Database"));
    // A name for which Qt has no plugin; the open then ends with 80, and the owner gets no error
    // report.
    db.driverOverride = QStringLiteral("QNOSUCHDRIVER");
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(80));
    QVERIFY(m_callback.errorTexts.isEmpty());
    QVERIFY(!db.isOpen());
    // As after a missing file, the failed open keeps its kind, so this close still tells the owner
    // 0.
    db.close();
    QCOMPARE(m_callback.kinds, (QList<int>{4, 0}));
    // The name registered with the missing driver is gone as well.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("tst_Database")));
}

void tst_Database::fileChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("reports");

    // The rows follow the constants, so the two comparisons below pin the numbers themselves;
    // otherwise a changed limit would move the tests along with it.
    const qint64 access = Database::MaxSizeMSAccess;
    const qint64 sqlite = Database::MaxSizeSQLite3;
    QCOMPARE(access, qint64(2040109465));
    QCOMPARE(sqlite, qint64(2089072092774));
    // MS Access checks pass into a real open attempt, which fails without an Access
    // driver and is reported; a refused file never reaches the driver.
    QTest::newRow("access missing") << 1 << false << true << qint64(0) << 81 << 0;
    QTest::newRow("access read-only") << 1 << true << false << qint64(0) << 82 << 0;
    // The file breaks two rules and 82 wins, so writing is checked before the size.
    QTest::newRow("access read-only and too big") << 1 << true << false << access + 1 << 82 << 0;
    // A file of exactly the limit is still accepted. The 81 comes from the driver, as the one
    // report shows, and not from the size check.
    QTest::newRow("access at limit") << 1 << true << true << access << 81 << 1;
    QTest::newRow("access one byte over") << 1 << true << true << access + 1 << 83 << 0;
    QTest::newRow("access over sqlite limit") << 1 << true << true << sqlite << 83 << 0;
    QTest::newRow("sqlite missing") << 4 << false << true << qint64(0) << 81 << 0;
    QTest::newRow("sqlite read-only") << 4 << true << false << qint64(0) << 82 << 0;
    // Shows that each kind has its own limit: this size is refused for MS Access and opens as
    // SQLite3.
    QTest::newRow("sqlite over access limit") << 4 << true << true << access + 1 << 0 << 0;
    QTest::newRow("sqlite at limit") << 4 << true << true << sqlite << 0 << 0;
    QTest::newRow("sqlite one byte over") << 4 << true << true << sqlite + 1 << 83 << 0;
}

void tst_Database::fileChecks()
{
    QFETCH(int, kind);
    QFETCH(bool, exists);
    QFETCH(bool, writable);
    QFETCH(qint64, size);
    QFETCH(int, expected);
    QFETCH(int, reports);

    // A real and empty file lies behind the seams, so an SQLite3 row that passes the checks ends
    // in a real open.
    const QString path = makeDatabaseFile(QStringLiteral("checked.db"));
    SeamDatabase db(&m_callback, QStringLiteral("tst_Database"));
    db.exists = exists;
    db.writable = writable;
    db.size = size;
    const Errors::Type_Error result = kind == Database::KindMSAccess ? db.openMSAccess(path) : db.openSQLite3(path);
    QCOMPARE(int(result), expected);
    QCOMPARE(db.isOpen(), expected == 0);
    QCOMPARE(m_callback.errorTexts.size(), reports);
    if (reports > 0) {
        QCOMPARE(m_callback.errorNames.first(), QStringLiteral("checked.db"));
        // The text names MS Access because its rows are the only ones that expect a report.
        QVERIFY(m_callback.errorTexts.first().startsWith(QStringLiteral("Error description:\nOpen the 'MS Access' database\n\n")));
    }
    // The kind is announced before the checks, so the owner hears it for a refused file too, and
    // exactly once.
    QCOMPARE(m_callback.kinds, QList<int>{kind});
}

void tst_Database::readOnlyFileIsRefused()
{
    if (geteuid() == 0)
        QSKIP("root may write every file; the seam case of fileChecks covers this");
    const QString path = makeDatabaseFile();
    // Takes the right to write from the owner, under whom the test runs.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(82));
    // The check is the same for both kinds and comes before the driver, so a missing Access driver
    // plays no part.
    QCOMPARE(db.openMSAccess(path), Errors::Type_Error(82));
    QVERIFY(m_callback.errorTexts.isEmpty());
}

void tst_Database::readOnlyFolderIsRefused()
{
    // The file itself may be written, but not the journal every save makes beside it.
    const QString path = makeDatabaseFile(QStringLiteral("shut.db"));
    {
        SeamDatabase db(&m_callback, QStringLiteral("tst_Database"));
        // The seam would report 0; the real size leaves the folder as the only thing that differs
        // from a normal open.
        db.size = QFileInfo(path).size();
        db.folderWritableSeam = false;
        QCOMPARE(db.openSQLite3(path), Errors::Type_Error(82));
        QVERIFY(!db.isOpen());
        QVERIFY(m_callback.errorTexts.isEmpty());
    }
    if (geteuid() == 0)
        QSKIP("root may write into every folder; the seam case above covers this");
    const QFile::Permissions before = QFile::permissions(m_dir->path());
    // Reading and entering stay allowed, so the file can still be found and opened, but nothing
    // new can be created beside it.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    // The folder must be writable again before cleanup() deletes it, also when a check below
    // fails.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(m_dir->path(), before); });
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(path), Errors::Type_Error(82));
    QVERIFY(!db.isOpen());
}

void tst_Database::realSizeLimitMSAccess()
{
    // Sparse files: the size check must look at the real size, not at a fake.
    const QString atLimit = m_dir->filePath(QStringLiteral("limit.mdb"));
    const QString over = m_dir->filePath(QStringLiteral("over.mdb"));
    QFile file(atLimit);
    // Resizing sets the length without writing data, so on most Linux file systems the file takes
    // hardly any space. Where that is not possible the test is skipped, not failed.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(Database::MaxSizeMSAccess))
        QSKIP("the temporary folder cannot hold a sparse file of 2 GB");
    file.close();
    QFile big(over);
    if (!big.open(QIODevice::WriteOnly) || !big.resize(Database::MaxSizeMSAccess + 1))
        QSKIP("the temporary folder cannot hold a sparse file of 2 GB");
    big.close();

    Database db(&m_callback, QStringLiteral("tst_Database"));
    // One byte over the limit is refused with 83 before the driver is tried, which is why there is
    // no report yet.
    QCOMPARE(db.openMSAccess(over), Errors::Type_Error(83));
    QVERIFY(m_callback.errorTexts.isEmpty());
    // At the limit the file reaches the driver (none for Access here: a reported 81).
    QCOMPARE(db.openMSAccess(atLimit), Errors::Type_Error(81));
    QCOMPARE(m_callback.errorTexts.size(), 1);
}

void tst_Database::connectionStringMSAccess()
{
    const QString path = makeDatabaseFile(QStringLiteral("plates.mdb"));
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openMSAccess(path), Errors::Type_Error(81));
    QCOMPARE(db.databaseType(), int(Database::KindMSAccess));
    QCOMPARE(db.databaseName(), QStringLiteral("plates.mdb"));
    // The unopened handle stays until the next close, with the settings it was given.
    QVERIFY(db.getDatabase());
    // The open has failed, yet the handle can still be asked. This test relies on that to read the
    // settings that were meant for the driver.
    QCOMPARE(db.getDatabase()->driverName(), QStringLiteral("QODBC"));
    QCOMPARE(db.getDatabase()->databaseName(),
             QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};FIL={MS Access};DBQ=") + path);
    QCOMPARE(db.getDatabase()->connectOptions(), QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=10"));
    QCOMPARE(m_callback.errorNames, QStringList{QStringLiteral("plates.mdb")});
    QCOMPARE(db.lastError().type(), QSqlError::ConnectionError);

    // A ";" in the path must not start a new attribute of the connection string.
    const QString awkward = makeDatabaseFile(QStringLiteral("a;DRIVER=x.mdb"));
    QCOMPARE(db.openMSAccess(awkward), Errors::Type_Error(81));
    // Braces are put around the path only if it needs them: the plain path above stands without.
    // Unprotected, the part after the ";" would be read as a second DRIVER attribute.
    QCOMPARE(db.getDatabase()->databaseName(),
             QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};FIL={MS Access};DBQ={") + awkward + QLatin1Char('}'));
}

void tst_Database::connectionStringMSSQLServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("sqlAuthentication");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedUser");
    QTest::addColumn<QString>("expectedPassword");

    // A password is given, but with Windows authentication neither it nor the user name may reach
    // the connection.
    QTest::newRow("windows authentication")
        << "LABSERVER\\SQLEXPRESS" << "Zelvorin" << false << "secret"
        << "DRIVER={SQL Server};SERVER=LABSERVER\\SQLEXPRESS;DATABASE=Zelvorin" << "" << "";
    QTest::newRow("sql authentication")
        << "10.0.0.5,1433" << "Results" << true << "secret"
        << "DRIVER={SQL Server};SERVER=10.0.0.5,1433;DATABASE=Results" << "picker" << "secret";
    // The password gets the same braces as the names, because a ";" in it would end the attribute
    // early.
    QTest::newRow("semicolon in password")
        << "srv" << "db" << true << "se;cret" << "DRIVER={SQL Server};SERVER=srv;DATABASE=db" << "picker" << "{se;cret}";
    // The server name contains a marker of the template. Filling in one value after the other
    // would replace it too and give SERVER=srvdb instead of SERVER=srv%2.
    QTest::newRow("marker in server name stays text")
        << "srv%2" << "db" << false << "" << "DRIVER={SQL Server};SERVER=srv%2;DATABASE=db" << "" << "";
    // Inside braces a closing brace is written twice, so d}b becomes {d}}b}.
    QTest::newRow("semicolon and brace in names")
        << "srv;UID=sa" << "d}b" << false << "" << "DRIVER={SQL Server};SERVER={srv;UID=sa};DATABASE={d}}b}" << "" << "";
}

void tst_Database::connectionStringMSSQLServer()
{
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(bool, sqlAuthentication);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QFETCH(QString, expectedUser);
    QFETCH(QString, expectedPassword);

    Database db(&m_callback, QStringLiteral("tst_Database"));
    // No driver of that name is registered here, so the open fails fast and is reported.
    QCOMPARE(db.openMSSQLServer(server, database, QStringLiteral("picker"), password, sqlAuthentication), Errors::Type_Error(81));
    QCOMPARE(db.databaseType(), int(Database::KindMSSQLServer));
    // The owner and the object use the plain database name, while the Qt handle below carries the
    // whole connection string as its name.
    QCOMPARE(db.databaseName(), database);
    QCOMPARE(db.getDatabase()->databaseName(), expected);
    QCOMPARE(db.getDatabase()->userName(), expectedUser);
    QCOMPARE(db.getDatabase()->password(), expectedPassword);
    QCOMPARE(db.getDatabase()->connectOptions(), QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10;SQL_ATTR_CONNECTION_TIMEOUT=10"));
    QCOMPARE(m_callback.errorNames, QStringList{database});
    QVERIFY(m_callback.errorTexts.first().startsWith(
        QStringLiteral("Error description:\nOpen the 'Microsoft SQL Server' database\n\nSQL Driver error:\n")));
}

void tst_Database::execCommand()
{
    Database db(&m_callback, QStringLiteral("tst_Database"));
    // Both calls give 84. The script does not exist either, so the connection is looked at before
    // the file.
    QCOMPARE(db.execCommand(QStringLiteral("SELECT 1")), Errors::Type_Error(84));
    QCOMPARE(db.execScriptFile(QStringLiteral("/nonexistent.sql")), Errors::Type_Error(84));
    QVERIFY(m_callback.errorTexts.isEmpty());

    QCOMPARE(db.openSQLite3(makeDatabaseFile()), Errors::Type_Error(0));
    QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE t(v TEXT)")), Errors::Type_Error(0));
    QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t VALUES('a')")), Errors::Type_Error(0));
    QCOMPARE(columnValues(db, QStringLiteral("SELECT v FROM t")), QStringList{QStringLiteral("a")});

    // The second argument asks for quiet: the code is still 85, but the owner gets no report.
    QCOMPARE(db.execCommand(QStringLiteral("  SELECT * FROM nope  "), true), Errors::Type_Error(85));
    QVERIFY(m_callback.errorTexts.isEmpty());

    QCOMPARE(db.execCommand(QStringLiteral("  SELECT * FROM nope  ")), Errors::Type_Error(85));
    QCOMPARE(m_callback.errorNames, QStringList{QStringLiteral("results.sqlite")});
    const QString text = m_callback.errorTexts.first();
    // The statement is shown without the blanks around it that were passed in.
    QVERIFY2(text.startsWith(QStringLiteral("Error description:\nExecute SQL command\n\nSQL query:\nSELECT * FROM nope\n\nSQL Driver error:\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\n\nSQL Database error:\nno such table: nope")), qPrintable(text));
    // A failing statement leaves the connection usable.
    QVERIFY(db.isOpen());
    QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t VALUES('b')")), Errors::Type_Error(0));

    // Two statements in one command would run only the first one; the driver refuses them.
    QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t VALUES('c'); INSERT INTO t VALUES('d')"), true), Errors::Type_Error(85));
    // Neither c nor d is there, so the refused command did not run its first half.
    QCOMPARE(columnValues(db, QStringLiteral("SELECT v FROM t ORDER BY rowid")), (QStringList{"a", "b"}));

    // showQueryError hands any query's error to the owner, with the caller's description.
    QSqlQuery query(*db.getDatabase());
    QVERIFY(!query.exec(QStringLiteral("INSERT INTO nope VALUES(1)")));
    db.showQueryError(query, QStringLiteral("SQL Statement error in table [nope]"));
    // The first report is the one from the failing SELECT, the second comes from showQueryError.
    // The quiet failures have added none.
    QCOMPARE(m_callback.errorTexts.size(), 2);
    QVERIFY(m_callback.errorTexts.last().startsWith(
        QStringLiteral("Error description:\nSQL Statement error in table [nope]\n\nSQL query:\nINSERT INTO nope VALUES(1)\n\n")));

    // Without an owner there is nobody to report to; the failing command must return its code all
    // the same.
    Database silent(nullptr, QStringLiteral("tst_Database_silent"));
    QCOMPARE(silent.openSQLite3(makeDatabaseFile(QStringLiteral("silent.sqlite"))), Errors::Type_Error(0));
    QCOMPARE(silent.execCommand(QStringLiteral("SELECT * FROM nope")), Errors::Type_Error(85));
}

// Another connection (another program) holds the write lock: a write of this one waits the
// busy wait, gives up and is counted; it is reported unless its caller asked for quiet. A
// write transaction takes the lock at its begin, so it is refused there before it did anything,
// and once begun, keeps the other's writes out. A longer busy wait outlasts the other's write.
void tst_Database::anotherConnectionsWriteLock()
{
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(makeDatabaseFile()), Errors::Type_Error(0));
    QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE t(v TEXT)")), Errors::Type_Error(0));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(db.getDatabase()->databaseName());
        // The other connection does not wait, so its own attempts near the end of the test fail at
        // once.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        g_lockHolder = &other;
        g_locksMet = 0;
        g_refusalsSeen = 0;
        Database::setLockObserver(&countLocks);
        // The guard is declared after the connection and so runs before it is destroyed;
        // g_lockHolder does not outlive what it points to.
        const auto unobserved = qScopeGuard([] {
            Database::setLockObserver(nullptr);
            g_lockHolder = nullptr;
        });
        QSqlQuery otherQuery(other);
        // IMMEDIATE takes the write lock at the begin instead of at the first write.
        QVERIFY(otherQuery.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(otherQuery.exec(QStringLiteral("INSERT INTO t VALUES('other')")));

        // The refusal is told by the return value alone; as the check below shows, the owner gets
        // no report for it.
        QVERIFY(!db.beginWriteTransaction());
        QCOMPARE(db.lockRefusals(), quint64(1));
        QCOMPARE(g_locksMet, 1);
        QCOMPARE(g_refusalsSeen, 1);
        QVERIFY(m_callback.errorTexts.isEmpty());
        QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t VALUES('mine')")), Errors::Type_Error(85));
        QCOMPARE(db.lockRefusals(), quint64(2));
        QCOMPARE(m_callback.errorTexts.size(), 1);
        QVERIFY2(m_callback.errorTexts.first().contains(QStringLiteral("database is locked")),
                 qPrintable(m_callback.errorTexts.first()));
        {
            // Lasts as long as the object, so the block sets the range in which refusals by a lock
            // go unreported. They are still counted.
            const Database::QuietLockRefusals quiet(&db);
            QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t VALUES('mine')")), Errors::Type_Error(85));
            // Any other failure is still reported.
            QCOMPARE(db.execCommand(QStringLiteral("SELECT * FROM nope")), Errors::Type_Error(85));
        }
        QCOMPARE(db.lockRefusals(), quint64(3));
        // The locked INSERT from before and the missing table make two; the locked INSERT inside
        // the quiet block is not among them.
        QCOMPARE(m_callback.errorTexts.size(), 2);
        QVERIFY(m_callback.errorTexts.last().contains(QStringLiteral("no such table")));
        // Reading is not kept out by a write that is not committing.
        QCOMPARE(columnValues(db, QStringLiteral("SELECT v FROM t")), QStringList());

        Database::setLockObserver(&endHoldersWrite);
        // The previous wait is returned, so the caller can put it back, as is done two steps
        // further on.
        const int usual = db.setBusyWait(60000);
        QCOMPARE(usual, 10);
        QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t VALUES('mine')")), Errors::Type_Error(0));
        QCOMPARE(db.setBusyWait(usual), 60000);
        QCOMPARE(db.lockRefusals(), quint64(3));
        // The locks met are the begin, two refused INSERTs and the one that got through. Only the
        // first three were refusals.
        QCOMPARE(g_locksMet, 4);
        QCOMPARE(g_refusalsSeen, 3);
        // The other program's row comes first because its commit made way for the waiting INSERT.
        QCOMPARE(columnValues(db, QStringLiteral("SELECT v FROM t ORDER BY rowid")), (QStringList{"other", "mine"}));

        // Begun, though nothing is written yet, the transaction keeps the other's writes out.
        QVERIFY(db.beginWriteTransaction());
        // The first attempt asks for the lock itself, the second meets it through a plain write.
        // Both must fail.
        QVERIFY(!otherQuery.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(!otherQuery.exec(QStringLiteral("INSERT INTO t VALUES('other again')")));
        QVERIFY(db.getDatabase()->rollback());
        // Ends the statement before its connection is closed and removed.
        otherQuery.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other program"));
}

void tst_Database::errorTexts_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("driverText");
    QTest::addColumn<QString>("databaseText");
    QTest::addColumn<QString>("expectedQuery");
    QTest::addColumn<QString>("expectedOpen");

    QTest::newRow("all parts") << " SELECT 1 \n" << " Unable to execute statement " << "no such table: x\n"
                               << "Error description:\nD\n\nSQL query:\nSELECT 1\n\nSQL Driver error:\nUnable to execute statement\n\nSQL Database error:\nno such table: x"
                               << "Error description:\nD\n\nSQL Driver error:\nUnable to execute statement\n\nSQL Database error:\nno such table: x";
    // Parts with only blanks count as empty and read "none", but an empty statement leaves its
    // section blank.
    QTest::newRow("empty parts read none") << "" << "" << "  \n"
                                           << "Error description:\nD\n\nSQL query:\n\n\nSQL Driver error:\nnone\n\nSQL Database error:\nnone"
                                           << "Error description:\nD\n\nSQL Driver error:\nnone\n\nSQL Database error:\nnone";
    // Each text holds a marker that belongs to another part, so filling them in one after the
    // other would mix the parts.
    QTest::newRow("markers stay text") << "SELECT '%1'" << "%2" << "%1"
                                       << "Error description:\nD\n\nSQL query:\nSELECT '%1'\n\nSQL Driver error:\n%2\n\nSQL Database error:\n%1"
                                       << "Error description:\nD\n\nSQL Driver error:\n%2\n\nSQL Database error:\n%1";
}

void tst_Database::errorTexts()
{
    QFETCH(QString, statement);
    QFETCH(QString, driverText);
    QFETCH(QString, databaseText);
    QFETCH(QString, expectedQuery);
    QFETCH(QString, expectedOpen);
    // Both functions are static and only put text together, so no database is needed.
    QCOMPARE(Database::composeQueryErrorText(QStringLiteral("D"), statement, driverText, databaseText), expectedQuery);
    QCOMPARE(Database::composeOpenErrorText(QStringLiteral("D"), driverText, databaseText), expectedOpen);
}

void tst_Database::scriptStatements_data()
{
    // The kind decides what ends a statement: a line with only ";" for 4, a line with only GO for
    // 1 and 2, and a ";" at the end of a line for 3.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    // Lines are trimmed and joined with a blank. An empty line joins as an empty piece, hence the
    // two blanks before "y INT". Terminators with nothing between them give no statement.
    QTest::newRow("sqlite separators and blank lines")
        << 4 << "CREATE TABLE a (\n  x INT,\n\n  y INT\n)\n;\n\n;\nINSERT INTO a VALUES(1,2)\n;\n"
        << QStringList{"CREATE TABLE a ( x INT,  y INT )", "INSERT INTO a VALUES(1,2)"};
    QTest::newRow("sqlite semicolon at line end does not end")
        << 4 << "SELECT 1;\nSELECT 2;\n;\n" << QStringList{"SELECT 1; SELECT 2;"};
    QTest::newRow("sqlite last statement without terminator")
        << 4 << "SELECT 1\n;\nSELECT 2\n" << QStringList{"SELECT 1", "SELECT 2"};
    QTest::newRow("sqlite only a comment after the last terminator")
        << 4 << "SELECT 1\n;\n/* end */\n\n" << QStringList{"SELECT 1"};
    // The comment is cut out without a replacement, so the blanks on both sides of the first one
    // remain.
    QTest::newRow("two block comments removed")
        << 4 << "SELECT /* one */ 1 /* two */\n;" << QStringList{"SELECT  1"};
    QTest::newRow("block comment over lines")
        << 4 << "/* header\n   of the file */\nSELECT 1\n;" << QStringList{"SELECT 1"};
    // The markers stand inside a literal, where they are data and in either order start no
    // comment.
    QTest::newRow("end marker before start marker keeps text")
        << 4 << "SELECT '*/ x /* y'\n;" << QStringList{"SELECT '*/ x /* y'"};
    // A comment without an end is left as text, so the statement reaches the database and fails
    // there instead of losing its rest unnoticed.
    QTest::newRow("unclosed comment kept")
        << 4 << "SELECT 1 /* open\n;" << QStringList{"SELECT 1 /* open"};
    QTest::newRow("line comments dropped")
        << 4 << "-- the colonies\nCREATE TABLE c (\n  -- key\n  id INT\n)\n;" << QStringList{"CREATE TABLE c ( id INT )"};
    QTest::newRow("windows line ends")
        << 4 << "SELECT 1\r\n;\r\nSELECT 2\r\n;\r\n" << QStringList{"SELECT 1", "SELECT 2"};
    QTest::newRow("sqlite GO is text") << 4 << "SELECT 1\nGO\n" << QStringList{"SELECT 1 GO"};

    QTest::newRow("access GO separators")
        << 1 << "CREATE TABLE a (x INT)\nGO\nINSERT INTO a VALUES(1)\nGO\n" << QStringList{"CREATE TABLE a (x INT)", "INSERT INTO a VALUES(1)"};
    QTest::newRow("access lower-case go is text")
        << 1 << "SELECT 1\ngo\nSELECT 2\nGO\n" << QStringList{"SELECT 1 go SELECT 2"};
    // The command is dropped for MS Access only; the row for kind 2 below keeps it.
    QTest::newRow("access identity insert dropped")
        << 1 << "SET IDENTITY_INSERT a ON\nGO\nINSERT INTO a VALUES(1)\nGO\n" << QStringList{"INSERT INTO a VALUES(1)"};
    QTest::newRow("access last statement without GO")
        << 1 << "SELECT 1\nGO\nSELECT 2" << QStringList{"SELECT 1", "SELECT 2"};
    QTest::newRow("sql server keeps identity insert")
        << 2 << "SET IDENTITY_INSERT a ON\nGO\n" << QStringList{"SET IDENTITY_INSERT a ON"};
    QTest::newRow("sql server semicolon line is text") << 2 << "SELECT 1\n;\n" << QStringList{"SELECT 1 ;"};

    // Here the ";" is taken off, and a line with only "/" leaves no statement behind.
    QTest::newRow("sequence dialect")
        << 3 << "CREATE TABLE a (x INT);\n/\nINSERT INTO a\nVALUES(1);\n" << QStringList{"CREATE TABLE a (x INT)", "INSERT INTO a VALUES(1)"};
    // The ";" after END belongs to the trigger's own text, so this one is kept.
    QTest::newRow("sequence dialect trigger keeps semicolon")
        << 3 << "/* t */ CREATE TRIGGER t BEFORE INSERT ON a BEGIN NULL; END;\n"
        << QStringList{"CREATE TRIGGER t BEFORE INSERT ON a BEGIN NULL; END;"};
    QTest::newRow("sequence dialect last statement without semicolon")
        << 3 << "SELECT 1 FROM DUAL;\nSELECT 2 FROM DUAL\n" << QStringList{"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL"};

    // Joining and trimming stop at a quote: line breaks and blanks in a literal are the value that
    // will be stored. The line that looks like a comment is part of it.
    QTest::newRow("literal over lines keeps its lines")
        << 4 << "INSERT INTO t VALUES('first\n-- second\n  third ')\n;\n"
        << QStringList{"INSERT INTO t VALUES('first\n-- second\n  third ')"};
    // The comment takes the rest of its line only. If lines were joined first, it would swallow
    // the column v.
    QTest::newRow("line comment ends at its line")
        << 4 << "CREATE TABLE c (\n  id INT, -- key\n  v TEXT\n)\n;" << QStringList{"CREATE TABLE c ( id INT, v TEXT )"};
    QTest::newRow("comment markers inside literal and quoted name are text")
        << 4 << "SELECT 'a -- b /* c */', [x--y] FROM t -- why\n;"
        << QStringList{"SELECT 'a -- b /* c */', [x--y] FROM t"};
    QTest::newRow("terminator line inside literal is text")
        << 4 << "INSERT INTO t VALUES('x\n;\ny')\n;\n" << QStringList{"INSERT INTO t VALUES('x\n;\ny')"};
    QTest::newRow("terminator line inside block comment ends nothing")
        << 4 << "SELECT 1 /*\n;\n*/\n;\n" << QStringList{"SELECT 1"};
    // Two quotes in a row are one quote inside the literal. Reading the first as its end would
    // turn the rest into a comment.
    QTest::newRow("doubled quote stays inside the literal")
        << 4 << "SELECT 'it''s -- text'\n;" << QStringList{"SELECT 'it''s -- text'"};
    // The comment has to be gone before the end of the line is looked at; otherwise the ";" would
    // not be the last character.
    QTest::newRow("sequence dialect comment after semicolon")
        << 3 << "SELECT 1 FROM DUAL; -- one\nSELECT 2 FROM DUAL;\n" << QStringList{"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL"};

    QTest::newRow("empty script") << 4 << "" << QStringList{};
    // Yields an empty list, not a list with empty statements, so nothing is sent to the database.
    QTest::newRow("only separators") << 4 << "\n;\n  ;  \n\n" << QStringList{};
}

void tst_Database::scriptStatements()
{
    QFETCH(int, kind);
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QCOMPARE(Database::scriptStatements(kind, script), expected);
}

void tst_Database::shippedTemplatesSplitWhole_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("terminator");
    QTest::newRow("SQLite3") << 4 << QStringLiteral("ZelvorinDatabase_SQLite3.sql") << QStringLiteral(";");
    QTest::newRow("MS SQL Server") << 2 << QStringLiteral("ZelvorinDatabase_MSSQL.sql") << QStringLiteral("GO");
}

void tst_Database::shippedTemplatesSplitWhole()
{
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QString, terminator);
    // Read from the source tree, so a change to one of the templates is tested here as well.
    QFile script(TestFixtures::sourceDir() + QStringLiteral("/database_templates/") + file);
    QVERIFY(script.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(script.readAll());
    int terminators = 0;
    // Counts the lines that hold only the terminator. This assumes templates that end with one and
    // have none inside a comment or a literal.
    for (const QString& line : text.split(QLatin1Char('\n')))
        terminators += line.trimmed() == terminator ? 1 : 0;

    // One statement per terminator line, each free of the comments around it.
    const QStringList statements = Database::scriptStatements(kind, text);
    QCOMPARE(statements.size(), terminators);
    for (const QString& statement : statements) {
        // This also demands that the templates have no such marker inside a literal, where the
        // splitter would rightly keep it.
        QVERIFY2(!statement.contains(QLatin1String("--")) && !statement.contains(QLatin1String("/*")),
                 qPrintable(statement));
        // A statement cut at the wrong place would begin with something else. A template that
        // needs another kind of statement has to be added here.
        QVERIFY2(statement.startsWith(QLatin1String("CREATE ")) || statement.startsWith(QLatin1String("INSERT ")),
                 qPrintable(statement));
    }
}

void tst_Database::execScriptFileSQLite3_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("reports");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("statements with comments")
        << QByteArray("/* values */\nINSERT INTO t\n  VALUES('a')\n;\n-- next\nINSERT INTO t VALUES('b') /* x */\n;\n")
        << false << 0 << 0 << QStringList{"a", "b"};
    QTest::newRow("last statement without terminator runs")
        << QByteArray("INSERT INTO t VALUES('a')\n;\nINSERT INTO t VALUES('b')") << false << 0 << 0 << QStringList{"a", "b"};
    QTest::newRow("last statement without terminator fails")
        << QByteArray("INSERT INTO t VALUES('a')\n;\nINSERT INTO nope VALUES('b')\n") << false << 85 << 1 << QStringList{"a"};
    // The row written before the failure stays: the script is not undone as a whole.
    QTest::newRow("stops at first failure")
        << QByteArray("INSERT INTO t VALUES('a')\n;\nINSERT INTO nope VALUES(1)\n;\nINSERT INTO t VALUES('c')\n;\n")
        << false << 85 << 1 << QStringList{"a"};
    // Two statements fail here, the one on the missing table and the last one, and still the
    // result is 0. With quiet the code does not tell whether all of them ran.
    QTest::newRow("quiet goes on past failures")
        << QByteArray("INSERT INTO t VALUES('a')\n;\nINSERT INTO nope VALUES(1)\n;\nINSERT INTO t VALUES('c')\n;\nbroken\n")
        << true << 0 << 0 << QStringList{"a", "c"};
    QTest::newRow("utf-8 text")
        << QStringLiteral("INSERT INTO t VALUES('Grüße 菌落 ✓')\n;\n").toUtf8() << false << 0 << 0
        << QStringList{QStringLiteral("Grüße 菌落 ✓")};
    // The file holds \r\n within the literal and the stored value only \n, so line ends are
    // unified as the script is read.
    QTest::newRow("literal over lines stored exactly")
        << QByteArray("INSERT INTO t VALUES('one\n-- two\r\n  three')\n;\n") << false << 0 << 0
        << QStringList{"one\n-- two\n  three"};
    QTest::newRow("inline comment keeps the rest of the statement")
        << QByteArray("INSERT INTO t -- the target\n  VALUES('a') /* b */\n;\n") << false << 0 << 0 << QStringList{"a"};
    QTest::newRow("empty file") << QByteArray() << false << 0 << 0 << QStringList{};
}

void tst_Database::execScriptFileSQLite3()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, quiet);
    QFETCH(int, expected);
    QFETCH(int, reports);
    QFETCH(QStringList, rows);

    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(makeDatabaseFile()), Errors::Type_Error(0));
    QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE t(v TEXT)")), Errors::Type_Error(0));
    const QString scriptPath = m_dir->filePath(QStringLiteral("script.sql"));
    QVERIFY(writeFile(scriptPath, script));

    QCOMPARE(int(db.execScriptFile(scriptPath, quiet)), expected);
    QCOMPARE(m_callback.errorTexts.size(), reports);
    // The report must name the statement that failed, not the script or the statement before it.
    if (reports > 0)
        QVERIFY(m_callback.errorTexts.first().contains(QStringLiteral("SQL query:\nINSERT INTO nope")));
    QCOMPARE(columnValues(db, QStringLiteral("SELECT v FROM t ORDER BY rowid")), rows);
    QVERIFY(db.isOpen());
}

void tst_Database::execScriptFileErrors()
{
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(makeDatabaseFile()), Errors::Type_Error(0));
    // A missing file, a folder and an empty path all give 90. The owner gets no report, and the
    // connection stays open.
    QCOMPARE(db.execScriptFile(m_dir->filePath(QStringLiteral("missing.sql"))), Errors::Type_Error(90));
    QCOMPARE(db.execScriptFile(m_dir->path()), Errors::Type_Error(90));
    QCOMPARE(db.execScriptFile(QString()), Errors::Type_Error(90));
    QVERIFY(m_callback.errorTexts.isEmpty());
    QVERIFY(db.isOpen());
}

void tst_Database::odbcThroughSQLiteDriver()
{
    const QString driver = sqliteOdbcDriver();
    if (driver.isEmpty())
        QSKIP("SQLite ODBC driver (package libsqliteodbc) not installed: /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so is absent");
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        QSKIP("Qt ODBC driver (package libqt6sql6-odbc) not installed");

    // The MS Access road (file checks, QODBC, DSN-less connection string, GO scripts) over
    // a driver that is present on every test machine.
    Database::setConnectionTemplate(Database::KindMSAccess, QStringLiteral("DRIVER=%1;Database=").arg(driver) + QStringLiteral("%1"));
    const QString path = makeDatabaseFile(QStringLiteral("odbc.db"));
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openMSAccess(path), Errors::Type_Error(0));
    QVERIFY2(m_callback.errorTexts.isEmpty(), qPrintable(m_callback.errorTexts.join('\n')));
    QVERIFY(db.isOpen());
    QCOMPARE(db.getDatabase()->driverName(), QStringLiteral("QODBC"));
    QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)")), Errors::Type_Error(0));
    // The quoting is tried through the other driver as well; the apostrophe must come back as one.
    QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t(v) VALUES(") + db.sqlQuoteString(QStringLiteral("it's")) + QLatin1Char(')')),
             Errors::Type_Error(0));

    const QString scriptPath = m_dir->filePath(QStringLiteral("odbc.sql"));
    // SQLite does not know SET IDENTITY_INSERT, so the script can succeed only because the
    // statement is dropped for this kind. The last INSERT has no GO after it and must run all the
    // same.
    QVERIFY(writeFile(scriptPath, "SET IDENTITY_INSERT t ON\nGO\nINSERT INTO t(v)\nVALUES('b')\nGO\nINSERT INTO t(v) VALUES('c')\n"));
    QCOMPARE(db.execScriptFile(scriptPath), Errors::Type_Error(0));
    QCOMPARE(columnValues(db, QStringLiteral("SELECT v FROM t ORDER BY id")), (QStringList{"it's", "b", "c"}));

    QCOMPARE(db.execCommand(QStringLiteral("SELECT * FROM nope")), Errors::Type_Error(85));
    QCOMPARE(m_callback.errorNames, QStringList{QStringLiteral("odbc.db")});
    QVERIFY2(m_callback.errorTexts.first().contains(QStringLiteral("no such table")), qPrintable(m_callback.errorTexts.first()));
    db.close();
    QCOMPARE(m_callback.kinds, (QList<int>{1, 0}));

    // The MS SQL Server road with its user name and password.
    Database::setConnectionTemplate(Database::KindMSSQLServer,
                                    QStringLiteral("DRIVER=%1;").arg(driver) + QStringLiteral("SERVER=%1;Database=%2"));
    QCOMPARE(db.openMSSQLServer(QStringLiteral("localhost"), path, QStringLiteral("picker"), QStringLiteral("secret"), true),
             Errors::Type_Error(0));
    QCOMPARE(db.databaseType(), int(Database::KindMSSQLServer));
    // The three rows were written through the MS Access road, so this count shows that the second
    // connection string led to the same file.
    QCOMPARE(columnValues(db, QStringLiteral("SELECT count(*) FROM t")), QStringList{QStringLiteral("3")});
}

void tst_Database::dialect_data()
{
    // rows is the number a caller wants. The text asks for one more, 11 for 10, so that the caller
    // can tell from the extra row that there is more.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("lastInsertId");
    QTest::addColumn<QString>("quoteBegin");

    QTest::newRow("none") << 0 << 10 << "" << "" << "" << "[";
    QTest::newRow("access 10") << 1 << 10 << " TOP 11 " << " " << "SELECT @@IDENTITY" << "[";
    QTest::newRow("access 0") << 1 << 0 << " " << " " << "SELECT @@IDENTITY" << "[";
    QTest::newRow("sql server 10") << 2 << 10 << " TOP 11 " << " " << "SELECT @@IDENTITY" << "[";
    QTest::newRow("sql server 1") << 2 << 1 << " TOP 2 " << " " << "SELECT @@IDENTITY" << "[";
    // Zero and negative numbers mean no limit, and a single blank takes the place of the clause.
    QTest::newRow("sql server negative") << 2 << -5 << " " << " " << "SELECT @@IDENTITY" << "[";
    // This kind takes its last id from the named sequence, and names are written without quotes.
    QTest::newRow("sequence 10") << 3 << 10 << " TOP 11 " << " " << "SELECT SEQ_RACK.CURRVAL FROM DUAL" << "";
    QTest::newRow("sqlite 10") << 4 << 10 << " " << " LIMIT 11 " << "SELECT last_insert_rowid()" << "[";
    QTest::newRow("sqlite 0") << 4 << 0 << " " << " " << "SELECT last_insert_rowid()" << "[";
    // The extra row is added in a wider type: in an int the sum would overflow.
    QTest::newRow("sqlite int max") << 4 << std::numeric_limits<int>::max() << " " << " LIMIT 2147483648 "
                                    << "SELECT last_insert_rowid()" << "[";
    QTest::newRow("unknown kind") << 7 << 10 << "" << "" << "" << "[";
}

void tst_Database::dialect()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    QFETCH(QString, top);
    QFETCH(QString, limit);
    QFETCH(QString, lastInsertId);
    QFETCH(QString, quoteBegin);

    DialectDatabase db(kind);
    QCOMPARE(db.limitRowsTop(rows), top);
    QCOMPARE(db.limitRowsLimit(rows), limit);
    // The sequence name is passed for every kind, but only the text for kind 3 contains it.
    QCOMPARE(db.getLastInsertID(QStringLiteral("SEQ_RACK")), lastInsertId);
    QCOMPARE(db.sqlQuoteBegin(), quoteBegin);
    QCOMPARE(db.sqlQuoteEnd(), quoteBegin.isEmpty() ? QString() : QStringLiteral("]"));
}

void tst_Database::lastInsertIdAndRowLimitsOnSQLite3()
{
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(makeDatabaseFile()), Errors::Type_Error(0));
    QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)")), Errors::Type_Error(0));
    QSqlQuery query(*db.getDatabase());
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(query.exec(QStringLiteral("INSERT INTO t(v) VALUES('x')")));
        // The id is asked for on the same connection straight after the INSERT, since in SQLite it
        // belongs to the connection and the next INSERT replaces it.
        QVERIFY(query.exec(db.getLastInsertID(QString())));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), i);
    }
    // The blanks around the two clauses separate the words: for 2 the text is "SELECT id FROM t
    // ORDER BY id LIMIT 3 ". Without a limit the single blank still keeps SELECT and id apart.
    const auto limited = [&](int n) {
        return columnValues(db, QStringLiteral("SELECT") + db.limitRowsTop(n) + QStringLiteral("id FROM t ORDER BY id") + db.limitRowsLimit(n)).size();
    };
    // Two are wanted and three come, the third telling that there are more. For 4 the limit is 5,
    // which is just all the rows.
    QCOMPARE(limited(2), 3);
    QCOMPARE(limited(4), 5);
    QCOMPARE(limited(10), 5);
    QCOMPARE(limited(0), 5);
}

void tst_Database::quoteString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // expected is the literal of every kind but MS SQL Server, which writes N before it.

    QTest::newRow("plain") << "Plate 7" << "'Plate 7'";
    QTest::newRow("empty") << "" << "''";
    QTest::newRow("apostrophe between letters") << "O'Brien" << "'O''Brien'";
    // Each of the two apostrophes is doubled and one is put on either side, which makes six.
    QTest::newRow("only apostrophes") << "''" << "''''''";
    QTest::newRow("injection attempt") << "x'); DROP TABLE t; --" << "'x''); DROP TABLE t; --'";
    QTest::newRow("double quote and backslash") << "a\"b\\c" << "'a\"b\\c'";
    // The length of 3 is given because the text would otherwise end at the zero character. The
    // quoting leaves that character out.
    QTest::newRow("nul removed") << QString::fromUtf16(u"a\0b", 3) << "'ab'";
    QTest::newRow("unicode") << QStringLiteral("Kolonie ü 菌 😀") << QStringLiteral("'Kolonie ü 菌 😀'");
    QTest::newRow("line break kept") << "a\nb" << "'a\nb'";
}

void tst_Database::quoteString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    for (int kind = 0; kind <= 4; ++kind) {
        // The prefix is the only difference between the kinds, so one expected text serves for all
        // five numbers from 0 to 4.
        const QString literal = kind == Database::KindMSSQLServer ? QLatin1Char('N') + expected : expected;
        QCOMPARE(DialectDatabase(kind).sqlQuoteString(text), literal);
    }
}

void tst_Database::quoteStringRoundTrip()
{
    Database db(&m_callback, QStringLiteral("tst_Database"));
    QCOMPARE(db.openSQLite3(makeDatabaseFile()), Errors::Type_Error(0));
    QCOMPARE(db.execCommand(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT, d REAL)")), Errors::Type_Error(0));
    const QStringList texts{QString(), QStringLiteral("O'Brien"), QStringLiteral("x'); DROP TABLE t; --"),
                            QStringLiteral("/* not a comment */"), QStringLiteral("Kolonie ü 菌 😀"), QString::fromUtf16(u"a\0b", 3)};
    for (const QString& text : texts) {
        QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t(v) VALUES(") + db.sqlQuoteString(text) + QLatin1Char(')')),
                 Errors::Type_Error(0));
    }
    QStringList expected = texts;
    // The last text contains a zero character, which is dropped on writing.
    expected.last() = QStringLiteral("ab");
    QCOMPARE(columnValues(db, QStringLiteral("SELECT v FROM t ORDER BY id")), expected);

    // Non-finite doubles become NULL instead of an unknown name that breaks the statement.
    const double values[] = {1234567.0, std::nan(""), std::numeric_limits<double>::infinity(), -0.000123456789};
    for (double value : values)
        QCOMPARE(db.execCommand(QStringLiteral("INSERT INTO t(d) VALUES(") + db.sqlDouble(value) + QLatin1Char(')')), Errors::Type_Error(0));
    // Only the rows with a number have no text: the empty QString at the start was stored as ''
    // and not as NULL, or it would show up here. 1234567 comes back as 1234570 because six
    // significant digits are written.
    QCOMPARE(columnValues(db, QStringLiteral("SELECT quote(d) FROM t WHERE v IS NULL ORDER BY id")),
             (QStringList{"1234570.0", "NULL", "NULL", "-0.000123457"}));
    QVERIFY(m_callback.errorTexts.isEmpty());
}

void tst_Database::numbers()
{
    const DialectDatabase db(4);
    QCOMPARE(db.sqlShort(-1), QStringLiteral("-1"));
    QCOMPARE(db.sqlShort(0), QStringLiteral("0"));
    // The ends of each range are tried because a conversion through a narrower type would show
    // there first.
    QCOMPARE(db.sqlShort(std::numeric_limits<qint16>::min()), QStringLiteral("-32768"));
    QCOMPARE(db.sqlShort(32767), QStringLiteral("32767"));
    QCOMPARE(db.sqlErrorCode(Errors::Type_Error(85)), QStringLiteral("85"));
    QCOMPARE(db.sqlErrorCode(Errors::Type_Error(-5)), QStringLiteral("-5"));
    QCOMPARE(db.sqlID(-1), QStringLiteral("-1"));
    QCOMPARE(db.sqlID(std::numeric_limits<Database::ID>::max()), QStringLiteral("2147483647"));
    QCOMPARE(db.sqlLong(std::numeric_limits<qint32>::min()), QStringLiteral("-2147483648"));
    QCOMPARE(db.sqlLong(7), QStringLiteral("7"));
    QCOMPARE(db.sqlBool(true), QStringLiteral("1"));
    QCOMPARE(db.sqlBool(false), QStringLiteral("0"));
}

void tst_Database::doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Numbers are written with six significant digits, and with an exponent where that is shorter.
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("plain") << -1.5 << "-1.5";
    QTest::newRow("six digits") << 123456.0 << "123456";
    QTest::newRow("seven digits rounded") << 12.34567 << "12.3457";
    // The seventh digit is rounded away and the exponent form begins, one digit after the row with
    // 123456.
    QTest::newRow("million with seven digits") << 1234567.0 << "1.23457e+06";
    QTest::newRow("small") << 0.00001 << "1e-05";
    QTest::newRow("small fixed") << 0.0001234567 << "0.000123457";
    QTest::newRow("large") << 1e300 << "1e+300";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NULL";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "NULL";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "NULL";
}

void tst_Database::doubles()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The decimal point does not follow the user's locale.
    const QLocale previous;
    // German writes a decimal comma, which SQL would read as the separator between two values.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = DialectDatabase(1).sqlDouble(value);
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the German locale to the tests that follow.
    QLocale::setDefault(previous);
    QCOMPARE(text, expected);
}

void tst_Database::dateTimeLiteral_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    // The 123 milliseconds are there to show that they are dropped.
    const QDateTime local(QDate(2024, 2, 29), QTime(7, 5, 9, 123));
    const QDateTime utc(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("none") << 0 << local << "";
    // MS Access gets a blank between date and time, where the next two kinds get a T.
    QTest::newRow("access") << 1 << local << "'2024-02-29 07:05:09'";
    QTest::newRow("sql server") << 2 << local << "'2024-02-29T07:05:09'";
    QTest::newRow("sqlite") << 4 << local << "'2024-02-29T07:05:09'";
    // A time in UTC is marked with a Z, while local time stands without any mark.
    QTest::newRow("sqlite utc") << 4 << utc << "'1999-12-31T23:59:59Z'";
    QTest::newRow("sequence") << 3 << local << "TO_DATE('2024-02-29 07:05:09','YYYY-MM-DD HH24:MI:SS')";
    // An invalid time gives an empty literal, so the statement around it still has a value in that
    // place. Only numbers that are no kind give no text at all.
    QTest::newRow("access invalid") << 1 << QDateTime() << "''";
    QTest::newRow("sql server invalid") << 2 << QDateTime() << "''";
    QTest::newRow("sqlite invalid") << 4 << QDateTime() << "''";
    QTest::newRow("sequence invalid") << 3 << QDateTime() << "TO_DATE('','YYYY-MM-DD HH24:MI:SS')";
    QTest::newRow("unknown kind") << 9 << local << "";
}

void tst_Database::dateTimeLiteral()
{
    QFETCH(int, kind);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    QCOMPARE(DialectDatabase(kind).sqlDateTimeLiteral(dateTime), expected);
}

// These tests show no window, so the program gets a QCoreApplication and runs without a display.
QTEST_GUILESS_MAIN(tst_Database)
#include "tst_Database.moc"

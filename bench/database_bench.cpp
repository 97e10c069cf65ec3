// Saving, reading and pruning racks through the table objects on an SQLite3 file, against
// the plainest SQL that moves the same rows (one prepared statement per table) as baseline;
// and a client's save that meets another program's write, against the same save alone.

#include "ApplicationDatabase.h"
#include "Automation_Call.h"
#include "DatabaseLockWait.h"
#include "DatabaseTableAll.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "DatabaseTableZelvorinRack.h"
#include "DatabaseTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

// Does not divide kColonies evenly, so the saving loops share out the remainder; see the count
// worked out in saveRack.
constexpr int kContainers = 96;
constexpr int kColonies = 2000;
// An odd number, so median() has a true middle. The reading loops also index the racks of the
// first saving loop with it, so they must not run more often than that loop.
constexpr int kRepetitions = 9;
constexpr int kStoredRacks = 1000;
// Each pruning round starts from kStoredRacks and takes this many away, so 1000 - 100 = 900 racks
// stay.
constexpr int kPruned = 100;
// How long the other program's write holds the database.
constexpr int kOtherWriteMs = 50;

// The SQL template from which the database is created. ZELVORIN_SOURCE_DIR wins when set and not
// empty; otherwise the path is built from the folder above this source file, which needs the
// source tree still in the place it was compiled from.
QString templatePath()
{
    QString source = QString::fromLocal8Bit(qgetenv("ZELVORIN_SOURCE_DIR"));
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral(".."));
    return source + QStringLiteral("/database_templates/ZelvorinDatabase_SQLite3.sql");
}

// Wall time of one run of work on the steady clock, which a change of the system time does not
// disturb. Callers keep their result checks outside work so that these are not timed.
double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy because nth_element reorders the values. The list must not be empty. Nine
// times give the element at index 4; an even count gives the upper of the two middle ones, so four
// times give index 2.
double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// Three lines per figure: the value, its baseline and their ratio. A baseline of zero prints the
// ratio 0.00 instead of dividing by it.
void print(const char* name, double value, double baseline)
{
    std::printf("%s %.2f ms\n", name, value);
    std::printf("%s.baseline %.2f ms\n", name, baseline);
    std::printf("%s.ratio %.2f\n", name, baseline > 0.0 ? value / baseline : 0.0);
}

// A colony whose values depend only on its index within the container, so every run writes the
// same rows. Positions move by one pixel per index, the total loading falls by 0.01 (index 20
// gives 75.3), and each fifth colony starting with index 0 is not good: 5 out of 21. Fields not
// set here keep the defaults of the Dataset.
DatabaseTableZelvorinColony::Dataset colonyRow(Database::ID container, int i)
{
    DatabaseTableZelvorinColony::Dataset row;
    row.ContainerID = container;
    row.PosX_px = 100.25 + i;
    row.PosY_px = 200.5 + i;
    row.PosX_mm = 10.125;
    row.PosY_mm = 20.0625;
    row.Area_mm2 = 0.785398;
    row.Circularity = 0.93;
    row.ClearanceNeighbor_mm = 1.5;
    row.ClearanceMargin_mm = 2.25;
    row.LoadingArea_pct = 80.0;
    row.LoadingCircularity_pct = 90.0;
    row.LoadingClearanceNeighbor_pct = 70.0;
    row.LoadingClearanceMargin_pct = 60.0;
    row.LoadingTotal_pct = 75.5 - i * 0.01;
    row.ColorHue = 12.0;
    row.ColorSaturation = 200.0;
    row.ColorIntensity = 128.0;
    row.ColorArea_pct = 95.0;
    row.ColorRed = 180.0;
    row.ColorGreen = 90.0;
    row.ColorBlue = 30.0;
    row.PickingOrder = i + 1;
    row.IsGoodColony = (i % 5) != 0;
    return row;
}

// One rack as the result saving writes it, in one transaction.
Database::ID saveRack(ApplicationDatabase& db, int number)
{
    DatabaseTransaction transaction(&db);
    // Refused (another program writes), its rows would go in one by one, outside any transaction.
    if (transaction.beginResult() != 0)
        return -1;
    // The number becomes the creation date in seconds after the start of 2024, so a higher number
    // is a newer rack: number 100 is dated 00:01:40. Pruning by age relies on this.
    DatabaseTableZelvorinRack::Dataset rack;
    rack.CreatedDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(number);
    rack.RackBarcode = QStringLiteral("R%1").arg(number);
    // The long texts make the row as heavy as a full-size rack: 3000 + 4000 + 12000 + 200
    // characters.
    rack.XMLSettings = QString(3000, QLatin1Char('s'));
    rack.XMLCameraSettings = QString(4000, QLatin1Char('c'));
    rack.XMLColonySettings = QString(12000, QLatin1Char('k'));
    rack.ReferencePointsCorrection = QString(200, QLatin1Char('r'));
    if (db.tableRack()->Insert(rack) != 0)
        return -1;
    // The picture is named after the RackID, which is known only once the row is inserted. That is
    // why the rack takes an Insert and then an Update, where the baseline gets by with one
    // statement.
    rack.PictureFilePath = QStringLiteral("database/pictures/%1.png").arg(rack.RackID);
    if (db.tableRack()->Update(rack) != 0)
        return -1;
    int colony = 0;
    for (int c = 0; c < kContainers; ++c) {
        DatabaseTableZelvorinContainer::Dataset container;
        container.RackID = rack.RackID;
        container.ContainerNumber = qint16(c + 1);
        container.ContainerName = QStringLiteral("A%1").arg(c + 1);
        container.PickingOrder = qint16(c + 1);
        if (db.tableContainer()->Insert(container) != 0)
            return -1;
        // 2000 / 96 is 20 with 80 left over, so the first 80 containers get 21 colonies and the
        // other 16 get 20: 1680 + 320 = 2000. The reading loops check for exactly this total.
        const int count = kColonies / kContainers + (c < kColonies % kContainers ? 1 : 0);
        for (int i = 0; i < count; ++i, ++colony) {
            // The index within the container is passed, so positions and picking order start again
            // in each container.
            DatabaseTableZelvorinColony::Dataset row = colonyRow(container.ContainerID, i);
            if (db.tableColony()->Insert(row) != 0)
                return -1;
        }
    }
    // The id counts only once the commit has succeeded; a failed commit is reported as -1 like a
    // failed insert.
    return transaction.commit() == 0 ? rack.RackID : -1;
}

// The same rows with one prepared statement per table.
void saveRackBaseline(ApplicationDatabase& db, int number)
{
    // Works on the connection of db itself, so both sides of the comparison write to the same file
    // under the same journal settings.
    QSqlDatabase& sql = *db.database()->getDatabase();
    sql.transaction();
    QSqlQuery rack(sql);
    rack.prepare(QStringLiteral("INSERT INTO ZelvorinRack (CreatedDate,RackBarcode,XMLSettings,XMLCameraSettings,"
                                "XMLColonySettings,ReferencePointsCorrection,PictureFilePath) VALUES (?,?,?,?,?,?,?)"));
    rack.addBindValue(QStringLiteral("2024-01-01T00:00:00"));
    rack.addBindValue(QStringLiteral("B%1").arg(number));
    rack.addBindValue(QString(3000, QLatin1Char('s')).toUtf8());
    rack.addBindValue(QString(4000, QLatin1Char('c')).toUtf8());
    rack.addBindValue(QString(12000, QLatin1Char('k')).toUtf8());
    rack.addBindValue(QString(200, QLatin1Char('r')).toUtf8());
    rack.addBindValue(QStringLiteral("database/pictures/x.png"));
    rack.exec();
    // Has to be read before the first container goes in, because SQLite keeps one last row id per
    // connection and the next insert replaces it.
    const qlonglong rackId = rack.lastInsertId().toLongLong();
    QSqlQuery container(sql);
    container.prepare(QStringLiteral("INSERT INTO ZelvorinContainer (RackID,ContainerNumber,ContainerName,PickingOrder) "
                                     "VALUES (?,?,?,?)"));
    QSqlQuery colony(sql);
    colony.prepare(QStringLiteral(
        "INSERT INTO ZelvorinColony (ContainerID,PosX_px,PosY_px,PosX_mm,PosY_mm,Area_mm2,Circularity,"
        "ClearanceNeighbor_mm,ClearanceMargin_mm,LoadingArea_pct,LoadingCircularity_pct,LoadingClearanceNeighbor_pct,"
        "LoadingClearanceMargin_pct,LoadingTotal_pct,ColorHue,ColorSaturation,ColorIntensity,ColorArea_pct,ColorRed,"
        "ColorGreen,ColorBlue,PickingDate,PickingState,IsExcluded,IsGoodColony,PickingOrder,IsUserEdited,ErrorCode,"
        "Description) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Both statements were prepared once above; each turn only binds new values by position and
    // runs them again, which spares SQLite parsing the text for each row.
    for (int c = 0; c < kContainers; ++c) {
        container.bindValue(0, rackId);
        container.bindValue(1, c + 1);
        container.bindValue(2, QStringLiteral("A%1").arg(c + 1));
        container.bindValue(3, c + 1);
        container.exec();
        // Read before the colonies are inserted, for the same reason as the rack's id.
        const qlonglong containerId = container.lastInsertId().toLongLong();
        const int count = kColonies / kContainers + (c < kColonies % kContainers ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            colony.bindValue(0, containerId);
            // Positions 1 to 20 are the numeric columns from PosX_px to ColorBlue. The values only
            // need to be real numbers that differ: position 4 of colony 2 gets 1.5 * 4 + 2 = 8.
            for (int k = 1; k <= 20; ++k)
                colony.bindValue(k, 1.5 * k + i);
            colony.bindValue(21, QStringLiteral("2024-01-01T00:00:00"));
            // Positions 22 to 27 are the whole-number columns from PickingState to ErrorCode. A
            // change to the column list above moves these ranges and the fixed positions around
            // them.
            for (int k = 22; k <= 27; ++k)
                colony.bindValue(k, 0);
            colony.bindValue(28, QString());
            colony.exec();
        }
    }
    sql.commit();
}

// The rack row, its containers one by one and all its colonies in one statement.
int readRack(ApplicationDatabase& db, Database::ID rackId)
{
    // One read transaction: a consistent rack, and one lock instead of one per statement.
    DatabaseTransaction transaction(&db);
    DatabaseTableZelvorinRack::Dataset rack;
    if (db.tableRack()->Select(rackId, rack) != 0)
        return -1;
    QList<Database::ID> containers;
    db.tableContainer()->SelectIdsByRack(rackId, containers);
    for (const Database::ID containerId : containers) {
        DatabaseTableZelvorinContainer::Dataset container;
        if (db.tableContainer()->Select(containerId, container) != 0)
            return -1;
    }
    // One call fetches the colonies of all containers, so a rack of 96 containers takes 1 + 1 + 96
    // + 1 = 99 table calls.
    QList<DatabaseTableZelvorinColony::Dataset> colonies;
    if (db.tableColony()->SelectByRack(rackId, colonies) != 0)
        return -1;
    return int(colonies.size());
}

// The same with an id list per container and one Select per colony.
int readRackById(ApplicationDatabase& db, Database::ID rackId)
{
    // Spans all the selects below. For a full rack these are 1 for the rack, 1 for the container
    // ids, 96 containers, 96 lists of colony ids and 2000 colonies: 2194 calls against the 99 of
    // readRack.
    DatabaseTransaction transaction(&db);
    DatabaseTableZelvorinRack::Dataset rack;
    if (db.tableRack()->Select(rackId, rack) != 0)
        return -1;
    QList<Database::ID> containers;
    db.tableContainer()->SelectIdsByRack(rackId, containers);
    int colonies = 0;
    QList<Database::ID> ids;
    for (const Database::ID containerId : containers) {
        DatabaseTableZelvorinContainer::Dataset container;
        db.tableContainer()->Select(containerId, container);
        db.tableColony()->SelectIdsByContainer(containerId, ids);
        for (const Database::ID colonyId : ids) {
            DatabaseTableZelvorinColony::Dataset colony;
            // Only rows really read are counted, so a failed Select makes the total fall short of
            // kColonies and main stops with an error.
            if (db.tableColony()->Select(colonyId, colony) == 0)
                ++colonies;
        }
    }
    return colonies;
}

// The least a reader of colonies can do: one joined query, with neither the rack row nor the
// container rows fetched. Both ways of reading are measured against it.
int readRackBaseline(ApplicationDatabase& db, Database::ID rackId)
{
    QSqlQuery query(*db.database()->getDatabase());
    // Must be set before exec. The rows are walked once from first to last, so Qt need not keep
    // those already passed.
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT c.* FROM ZelvorinColony c JOIN ZelvorinContainer k ON c.ContainerID=k.ContainerID "
                              "WHERE k.RackID=%1").arg(rackId));
    int colonies = 0;
    while (query.next()) {
        // Takes each of the 30 columns out as a value, so that the baseline includes fetching the
        // data and not just stepping over rows.
        for (int k = 0; k < 30; ++k)
            query.value(k);
        ++colonies;
    }
    return colonies;
}

// Saving under each journal a connection could run: the program's own choice is the plain
// figure, these show what the others would cost on the same disk.
struct Journal {
    // The last part of the figure's name, after "database.save_rack_96x2000."; the filter is
    // matched against the whole name.
    const char* name;
    const char* journalMode;
    const char* synchronous;
};
constexpr Journal kJournals[] = {
    {"rollback_journal_full", "DELETE", "FULL"},
    {"wal_normal", "WAL", "NORMAL"},
    {"memory_journal_unsynced", "MEMORY", "OFF"},
};

bool setJournal(ApplicationDatabase& db, const Journal& journal)
{
    return db.database()->execCommand(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(journal.journalMode))) == 0
        && db.database()->execCommand(QStringLiteral("PRAGMA synchronous=%1").arg(QLatin1String(journal.synchronous))) == 0;
}

// A client's save as the program runs it: a call that waits for another program's write
// without holding the event loop. What it took, once the other program's write had ended
// (from the start when none was), and the longest the event loop went without a turn.
struct CallSave {
    double afterOthersEnd = 0.0;
    double longestEventGap = 0.0;
    bool stored = false;
};

// Runs saveRack through DatabaseLockWait and stays until there is a result. The result comes
// either straight from run or, when run answers Pending, later through the finished callback while
// the local event loop turns. othersEnd is null when no other write is going on.
CallSave saveAsCall(ApplicationDatabase& db, int number, std::future<std::chrono::steady_clock::time_point>* othersEnd)
{
    CallSave result;
    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    QEventLoop loop;
    int finished = Automation_Call::Pending;
    // Set before run so that it is in place whenever the call ends. It refers to locals of this
    // function, which stay alive because the function does not return before the loop has been
    // left.
    call->setFinished([&finished, &loop](int code) {
        finished = code;
        loop.quit();
    });
    QElapsedTimer sinceTurn;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // With a timer of one millisecond, the time between two ticks shows how long the event loop
    // was kept from turning. A tick that comes 30 ms after the last one records a gap of 30.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        result.longestEventGap = std::max(result.longestEventGap, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    const auto start = std::chrono::steady_clock::now();
    sinceTurn.start();
    ticker.start(1);
    // Turns the rack id into the call's result: 0 for a stored rack, another code for -1. The
    // lambda can still be needed after run has returned, so number is copied, and db, held by
    // reference, has to outlive the loop.
    const int answer = DatabaseLockWait::run(&db, call.get(), [&db, number] {
        return saveRack(db, number) >= 0 ? Errors::Type_Error(0) : Errors::Type_Error(85);
    });
    // No tick can arrive while run itself is working, so its time is recorded by hand. With an
    // immediate answer the loop never starts and this is the only gap measured.
    result.longestEventGap = std::max(result.longestEventGap, double(sinceTurn.nsecsElapsed()) / 1e6);
    if (answer == Automation_Call::Pending)
        loop.exec();
    else
        finished = answer;
    const auto end = std::chrono::steady_clock::now();
    // Fetched only after end has been taken, since get() may block until the other thread reports.
    // It empties the future, so each future serves one save. If the other write ends at 50 ms and
    // the save at 62 ms, the figure is 12 ms.
    const auto from = othersEnd ? othersEnd->get() : start;
    result.afterOthersEnd = std::chrono::duration<double, std::milli>(end - from).count();
    result.stored = finished == 0;
    return result;
}

// Another program's write on a connection and thread of its own: it takes the write lock,
// writes a rack, tells ready, holds the lock kOtherWriteMs and commits; ended gets the time.
std::thread otherProgramsWrite(const QString& file, std::promise<void>& ready,
                               std::promise<std::chrono::steady_clock::time_point>& ended)
{
    // The file name is copied, but both promises are held by reference: the caller must keep them
    // alive until it has joined the thread. The connection is opened inside the thread because Qt
    // allows a connection to be used only in the thread that created it.
    return std::thread([file, &ready, &ended] {
        const QString name = QStringLiteral("bench other program");
        {
            // The inner block destroys the query and the database handle before removeDatabase,
            // which would otherwise find the connection still in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(file);
            other.open();
            QSqlQuery query(other);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write
            // to take it.
            query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            query.exec(QStringLiteral("INSERT INTO ZelvorinRack (CreatedDate, RackBarcode) VALUES ('2024-01-01', 'OTHER')"));
            // Given only now that the lock is held, so a save started after ready is sure to meet
            // it.
            ready.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(kOtherWriteMs));
            other.commit();
            // Taken after the commit, so the time marks the point where the lock is already free.
            ended.set_value(std::chrono::steady_clock::now());
            query.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
}

// A failed statement is printed, so a figure never hides an error.
class PrintingErrorHandler : public ApplicationDatabase::ErrorHandler {
public:
    // Goes to stderr, which keeps the figures on stdout free of messages.
    void showDatabaseError(QString databaseName, QString text) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(databaseName), qPrintable(text));
    }
};

} // namespace

// Runs in a fixed order: the plain saves fill racks, the reads use those racks, then come the
// saves behind another write and the pruning, which tops up whatever is stored by then. The filter
// is tested for the journal variants, the saves behind another write and the pruning; the plain
// saves and both reads run under any filter. A failed step that is checked ends the run with 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only the figures whose name contains this text (first argument); all when empty.
    const QString filter = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Declared before db, so it is destroyed after it: the database closes first and then the
    // folder is deleted with the file in it. The error handler precedes db for the same reason, as
    // db holds a pointer to it.
    QTemporaryDir dir;
    PrintingErrorHandler errors;
    ApplicationDatabase db(&errors, QStringLiteral("bench"));
    if (db.createSQLite3Database(dir.filePath(QStringLiteral("bench.db3")), templatePath()) != 0) {
        std::fprintf(stderr, "cannot create the database from %s\n", qPrintable(templatePath()));
        return 1;
    }

    // Save: one rack of 96 containers with 2,000 colonies per transaction.
    std::vector<double> save, saveBase;
    // The ids of the plain saves, one per repetition, which the reading loops below go through.
    std::vector<Database::ID> racks;
    for (int i = 0; i < kRepetitions; ++i) {
        Database::ID id = -1;
        save.push_back(milliseconds([&] { id = saveRack(db, i); }));
        // The baseline runs in turn with the save, so both meet a database that has grown to about
        // the same size.
        saveBase.push_back(milliseconds([&] { saveRackBaseline(db, i); }));
        if (id < 0) {
            std::fprintf(stderr, "saving a rack failed\n");
            return 1;
        }
        racks.push_back(id);
    }
    print("database.save_rack_96x2000", median(save), median(saveBase));

    // The connection's own settings are noted before the journal loop changes them. The block ends
    // the query first, because a statement still reading can keep SQLite from changing the journal
    // mode.
    QString journalMode;
    QString synchronous;
    {
        QSqlQuery query(*db.database()->getDatabase());
        query.exec(QStringLiteral("PRAGMA journal_mode"));
        journalMode = query.next() ? query.value(0).toString() : QString();
        query.exec(QStringLiteral("PRAGMA synchronous"));
        synchronous = query.next() ? query.value(0).toString() : QString();
    }
    for (const Journal& journal : kJournals) {
        const QByteArray name = QByteArray("database.save_rack_96x2000.") + journal.name;
        if (!QString::fromLatin1(name).contains(filter))
            continue;
        if (!setJournal(db, journal)) {
            std::fprintf(stderr, "cannot switch to the journal %s\n", journal.name);
            return 1;
        }
        std::vector<double> times, baseTimes;
        for (int i = 0; i < kRepetitions; ++i) {
            Database::ID id = -1;
            // Each journal uses the numbers 100 to 108 again. Barcodes may repeat, since racks are
            // found by id here and never by their full barcode.
            times.push_back(milliseconds([&] { id = saveRack(db, 100 + i); }));
            baseTimes.push_back(milliseconds([&] { saveRackBaseline(db, 100 + i); }));
            if (id < 0) {
                std::fprintf(stderr, "saving a rack failed\n");
                return 1;
            }
        }
        print(name.constData(), median(times), median(baseTimes));
    }
    db.database()->execCommand(QStringLiteral("PRAGMA journal_mode=") + journalMode);
    db.database()->execCommand(QStringLiteral("PRAGMA synchronous=") + synchronous);

    std::vector<double> read, readBase;
    for (int i = 0; i < kRepetitions; ++i) {
        int colonies = 0;
        read.push_back(milliseconds([&] { colonies = readRack(db, racks.at(i)); }));
        readBase.push_back(milliseconds([&] { readRackBaseline(db, racks.at(i)); }));
        // A read that lost rows would look fast, so a wrong count ends the run instead of giving a
        // figure.
        if (colonies != kColonies) {
            std::fprintf(stderr, "read %d colonies instead of %d\n", colonies, kColonies);
            return 1;
        }
    }
    print("database.read_rack_96x2000", median(read), median(readBase));

    std::vector<double> readById;
    // The baseline is measured afresh next to the reads by id, so that both sides run under the
    // same conditions.
    readBase.clear();
    for (int i = 0; i < kRepetitions; ++i) {
        int colonies = 0;
        readById.push_back(milliseconds([&] { colonies = readRackById(db, racks.at(i)); }));
        readBase.push_back(milliseconds([&] { readRackBaseline(db, racks.at(i)); }));
        if (colonies != kColonies) {
            std::fprintf(stderr, "read %d colonies by id instead of %d\n", colonies, kColonies);
            return 1;
        }
    }
    print("database.read_rack_96x2000_by_id", median(readById), median(readBase));

    if (QStringLiteral("database.save_rack_behind_other_write").contains(filter)) {
        // The same save alone, and behind another program's write that holds the lock
        // kOtherWriteMs from before the save begins: the time after that write ended.
        std::vector<double> alone, aloneGap, behind, behindGap;
        // Each repetition saves once with nobody else writing and once behind the other write, so
        // the two medians come from the same stretch of time.
        for (int i = 0; i < kRepetitions; ++i) {
            const CallSave first = saveAsCall(db, 200 + i, nullptr);
            std::promise<void> ready;
            std::promise<std::chrono::steady_clock::time_point> ended;
            // Taken before the thread starts; a promise gives out its future only once.
            std::future<std::chrono::steady_clock::time_point> othersEnd = ended.get_future();
            std::thread other = otherProgramsWrite(db.database()->getDatabase()->databaseName(), ready, ended);
            // Without this wait the save could take the lock first and would then measure nothing
            // of the waiting.
            ready.get_future().wait();
            const CallSave waited = saveAsCall(db, 300 + i, &othersEnd);
            // Joined before the results are looked at: leaving through the return below with the
            // thread still joinable would end the program, and the thread uses the promises of
            // this block.
            other.join();
            if (!first.stored || !waited.stored) {
                std::fprintf(stderr, "a save as a call failed\n");
                return 1;
            }
            alone.push_back(first.afterOthersEnd);
            aloneGap.push_back(first.longestEventGap);
            behind.push_back(waited.afterOthersEnd);
            behindGap.push_back(waited.longestEventGap);
        }
        // The lone save is the baseline, so a ratio near 1 means that little time passes between
        // the release of the lock and the start of the save.
        print("database.save_rack_behind_other_write", median(behind), median(alone));
        print("database.save_rack_behind_other_write.longest_event_gap", median(behindGap), median(aloneGap));
    }
    if (!QStringLiteral("database.delete_oldest_100_of_1000").contains(filter))
        return 0;

    // Prune: fill up to 1,000 stored full-size racks, delete the oldest 100, three times over.
    QSqlQuery(*db.database()->getDatabase()).exec(QStringLiteral("DELETE FROM ZelvorinRack WHERE RackBarcode LIKE 'B%'"));
    // Counted in the database because the filter decides how many racks exist by now: 9 after the
    // plain saves alone, 63 after a full run, which adds 27 from the journals, 18 saved as calls
    // and 9 from the other program.
    int stored = 0;
    {
        QSqlQuery count(*db.database()->getDatabase());
        count.exec(QStringLiteral("SELECT COUNT(*) FROM ZelvorinRack"));
        count.next();
        stored = count.value(0).toInt();
    }
    // The plain saves used 0 to 8. Counting on from there gives the racks of each refill later
    // dates than those of the refill before, so the older ones are pruned first.
    int next = kRepetitions;
    std::vector<double> prune, pruneBase;
    for (int round = 0; round < 3; ++round) {
        // Tops up to 1000 outside the timing, so each round prunes from the same number of racks.
        // After the first round this means 100 new ones.
        while (stored < kStoredRacks) {
            if (saveRack(db, next++) < 0) {
                std::fprintf(stderr, "filling the database failed\n");
                return 1;
            }
            ++stored;
        }
        prune.push_back(milliseconds([&] { db.tableAll()->DeleteOldRacks(kStoredRacks - kPruned, true); }));
        // Kept by arithmetic and not counted again, so it relies on the call removing exactly
        // kPruned racks.
        stored -= kPruned;
    }
    // Baseline: one statement deleting the same number of oldest racks.
    for (int round = 0; round < 3; ++round) {
        // The pruning rounds leave 900 racks, so the baseline also starts each round from 1000.
        while (stored < kStoredRacks) {
            saveRack(db, next++);
            ++stored;
        }
        pruneBase.push_back(milliseconds([&] {
            QSqlQuery(*db.database()->getDatabase())
                .exec(QStringLiteral("DELETE FROM ZelvorinRack WHERE RackID IN (SELECT RackID FROM ZelvorinRack ORDER BY "
                                     "CreatedDate LIMIT %1)").arg(kPruned));
        }));
        stored -= kPruned;
    }
    // With three rounds on each side, the median is the middle time of the three.
    print("database.delete_oldest_100_of_1000", median(prune), median(pruneBase));
    return 0;
}

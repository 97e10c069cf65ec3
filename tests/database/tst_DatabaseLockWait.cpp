// A write of a call while another program writes the same SQLite3 file: the step is refused
// for the other's lock, the call waits without holding the event loop and is answered once its
// own write went in; a step that fails for anything else is answered at once, and one kept out
// for longer than the bound gives up with nothing written.

#include "DatabaseLockWait.h"
#include "DatabaseTestSupport.h"
#include "OtherProgramConnection.h"

#include "Automation_Call.h"
#include "DatabaseTableAll.h"
#include "DatabaseTableZelvorinRack.h"
#include "DatabaseTransaction.h"

#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace DatabaseTestSupport;

namespace {

// One rack row in a transaction of its own, as a save writes its rows.
Errors::Type_Error insertRack(ApplicationDatabase& db, const QString& barcode)
{
    DatabaseTransaction transaction(&db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    DatabaseTableZelvorinRack::Dataset row = rackRow(barcode, baseTime());
    if (const Errors::Type_Error code = db.tableRack()->Insert(row); code != 0)
        return code;
    return transaction.commit();
}

int racksWithBarcode(ApplicationDatabase& db, const QString& barcode)
{
    QSqlQuery query(*db.database()->getDatabase());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ZelvorinRack WHERE RackBarcode='%1'").arg(barcode))
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

class tst_DatabaseLockWait : public QObject {
    Q_OBJECT
private slots:
    void callWaitsForTheOtherProgramsWrite();
    void otherFailureIsAnsweredAtOnce();
    void keptOutLongerThanTheBoundWritesNothing();
    void withoutCallWaitsInPlace();
    void pruningThatReadsFirstWaitsToo();
};

void tst_DatabaseLockWait::callWaitsForTheOtherProgramsWrite()
{
    QTemporaryDir dir;
    const auto made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    ApplicationDatabase& db = *made->holder;
    OtherProgramConnection other(made->filePath);
    QVERIFY(other.beginWrite());

    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    int finished = Automation_Call::Pending;
    call->setFinished([&finished](int code) { finished = code; });
    const quint64 refusals = db.database()->lockRefusals();
    const int answer = DatabaseLockWait::run(&db, call.get(), [&db] { return insertRack(db, QStringLiteral("MINE")); });
    QCOMPARE(answer, Automation_Call::Pending);
    QVERIFY(db.database()->lockRefusals() > refusals);

    // Meanwhile the event loop turns, and the call tries again without the other's end.
    int turns = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&turns] { ++turns; });
    ticker.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(db.database()->lockRefusals() >= refusals + 3, 60000);
    QVERIFY(turns > 0);
    QCOMPARE(finished, Automation_Call::Pending);

    QVERIFY(other.end());
    QTRY_VERIFY_WITH_TIMEOUT(finished != Automation_Call::Pending, 60000);
    QCOMPARE(finished, 0);
    QCOMPARE(racksWithBarcode(db, QStringLiteral("MINE")), 1);
    QCOMPARE(racksWithBarcode(db, QStringLiteral("OTHER")), 1);
    QVERIFY(made->handler.reports.isEmpty());
}

void tst_DatabaseLockWait::otherFailureIsAnsweredAtOnce()
{
    QTemporaryDir dir;
    const auto made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    ApplicationDatabase& db = *made->holder;
    QVERIFY(execute(db, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ZelvorinRack "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    int tries = 0;
    const int answer = DatabaseLockWait::run(&db, call.get(), [&db, &tries] {
        ++tries;
        return insertRack(db, QStringLiteral("MINE"));
    });
    QCOMPARE(answer, 85);
    QCOMPARE(tries, 1);
    QCOMPARE(db.database()->lockRefusals(), quint64(0));
}

void tst_DatabaseLockWait::keptOutLongerThanTheBoundWritesNothing()
{
    QTemporaryDir dir;
    const auto made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    ApplicationDatabase& db = *made->holder;
    OtherProgramConnection other(made->filePath);
    QVERIFY(other.beginWrite());

    const int owner = 0;
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    int finished = Automation_Call::Pending;
    call->setFinished([&finished](int code) { finished = code; });
    QCOMPARE(DatabaseLockWait::run(&db, call.get(), [&db] { return insertRack(db, QStringLiteral("MINE")); }, 100),
             Automation_Call::Pending);
    QTRY_VERIFY_WITH_TIMEOUT(finished != Automation_Call::Pending, 60000);
    QCOMPARE(finished, 85);
    QVERIFY(other.end());
    QCOMPARE(racksWithBarcode(db, QStringLiteral("MINE")), 0);
    QCOMPARE(racksWithBarcode(db, QStringLiteral("OTHER")), 1);
}

// An in-process caller without a call waits where it is, events flowing: the other program
// ends its write from the event loop.
void tst_DatabaseLockWait::withoutCallWaitsInPlace()
{
    QTemporaryDir dir;
    const auto made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    ApplicationDatabase& db = *made->holder;
    OtherProgramConnection other(made->filePath);
    QVERIFY(other.beginWrite());
    bool ended = false;
    QTimer::singleShot(0, this, [&other, &ended] { ended = other.end(); });
    QCOMPARE(DatabaseLockWait::run(&db, nullptr, [&db] { return insertRack(db, QStringLiteral("MINE")); }), 0);
    QVERIFY(ended);
    QVERIFY(db.database()->lockRefusals() > 0);
    QCOMPARE(racksWithBarcode(db, QStringLiteral("MINE")), 1);
}

// The pruning reads its racks inside its transaction before it deletes them: begun as a
// reader, it could not wait for the other's write when it comes to delete, and would fail.
void tst_DatabaseLockWait::pruningThatReadsFirstWaitsToo()
{
    QTemporaryDir dir;
    const auto made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    ApplicationDatabase& db = *made->holder;
    for (int rack = 0; rack < 3; ++rack) {
        DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("MINE-%1").arg(rack), baseTime().addSecs(rack));
        QCOMPARE(db.tableRack()->Insert(row), Errors::Type_Error(0));
    }
    OtherProgramConnection other(made->filePath);
    QVERIFY(other.beginWrite());
    bool ended = false;
    QTimer::singleShot(0, this, [&other, &ended] { ended = other.end(); });
    QCOMPARE(DatabaseLockWait::run(&db, nullptr, [&db] { return db.tableAll()->DeleteOldRacks(1, true); }), 0);
    QVERIFY(ended);
    QCOMPARE(racksWithBarcode(db, QStringLiteral("MINE-2")), 1);
    QCOMPARE(rowCount(db, QStringLiteral("ZelvorinRack")), 1);
    QVERIFY(made->handler.reports.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DatabaseLockWait)
#include "tst_DatabaseLockWait.moc"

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

// A new database with another program on it, and a client's call that writes it.
struct Writing {
    QTemporaryDir dir;
    std::unique_ptr<OpenDatabase> made = createDatabase(dir);
    std::unique_ptr<OtherProgramConnection> other;
    const int owner = 0;
    std::shared_ptr<Automation_Call> call = Automation_Call::create(&owner);
    int finished = Automation_Call::Pending;

    Writing()
    {
        call->setFinished([this](int code) { finished = code; });
    }
    bool ready() const { return made->createResult == 0; }
    ApplicationDatabase& db() { return *made->holder; }
    // The other program takes the write lock, with a rack of its own written.
    bool otherWrites()
    {
        other = std::make_unique<OtherProgramConnection>(made->filePath);
        return other->beginWrite();
    }
    // The step, run again while it is refused, for the call or, without it, in place.
    int run(const DatabaseLockWait::Step& step, bool forCall = true, int timeoutMs = DatabaseLockWait::DefaultTimeoutMs)
    {
        return DatabaseLockWait::run(&db(), forCall ? call.get() : nullptr, step, timeoutMs);
    }
    int saveMine(bool forCall = true, int timeoutMs = DatabaseLockWait::DefaultTimeoutMs)
    {
        return run([this] { return insertRack(db(), QStringLiteral("MINE")); }, forCall, timeoutMs);
    }
};

} // namespace

class tst_DatabaseLockWait : public QObject {
    Q_OBJECT
private slots:
    void callWaitsForTheOtherProgramsWrite();
    void otherFailureIsAnsweredAtOnce();
    void stepThatWaitsItselfRunsOnce();
    void keptOutLongerThanTheBoundWritesNothing();
    void keptOutLongerThanTheBoundIsOneCode_data();
    void keptOutLongerThanTheBoundIsOneCode();
    void withoutCallWaitsInPlace();
    void pruningThatReadsFirstWaitsToo();
};

void tst_DatabaseLockWait::callWaitsForTheOtherProgramsWrite()
{
    Writing w;
    QVERIFY(w.ready());
    QVERIFY(w.otherWrites());
    QCOMPARE(w.saveMine(), Automation_Call::Pending);
    const quint64 refusals = w.db().database()->lockRefusals();
    QVERIFY(refusals > 0);

    // Meanwhile the event loop turns, and the call tries again without the other's end.
    int turns = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&turns] { ++turns; });
    ticker.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(w.db().database()->lockRefusals() >= refusals + 2, 60000);
    QVERIFY(turns > 0);
    QCOMPARE(w.finished, Automation_Call::Pending);

    QVERIFY(w.other->end());
    QTRY_VERIFY_WITH_TIMEOUT(w.finished != Automation_Call::Pending, 60000);
    QCOMPARE(w.finished, 0);
    QCOMPARE(racksWithBarcode(w.db(), QStringLiteral("MINE")), 1);
    QCOMPARE(racksWithBarcode(w.db(), QStringLiteral("OTHER")), 1);
    QVERIFY(w.made->handler.reports.isEmpty());
}

void tst_DatabaseLockWait::otherFailureIsAnsweredAtOnce()
{
    Writing w;
    QVERIFY(w.ready());
    QVERIFY(execute(w.db(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ZelvorinRack "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    int tries = 0;
    QCOMPARE(w.run([&w, &tries] {
        ++tries;
        return insertRack(w.db(), QStringLiteral("MINE"));
    }),
             85);
    QCOMPARE(tries, 1);
    QCOMPARE(w.db().database()->lockRefusals(), quint64(0));
}

// A step that handed its rest to the call (a read refused before an export went on to write on
// another thread) is answered by that rest, never run a second time beside it.
void tst_DatabaseLockWait::stepThatWaitsItselfRunsOnce()
{
    Writing w;
    QVERIFY(w.ready());
    QVERIFY(w.otherWrites());
    int tries = 0;
    Automation_Call::Resume resume;
    QCOMPARE(w.run([&w, &tries, &resume] {
        ++tries;
        insertRack(w.db(), QStringLiteral("MINE"));
        return Errors::Type_Error(w.call->suspend([](int code) { return code; },
                                                  [&resume](Automation_Call::Resume later) { resume = later; }));
    }),
             Automation_Call::Pending);
    QVERIFY(w.db().database()->lockRefusals() > 0);
    QVERIFY(resume);
    resume(7);
    QTRY_VERIFY_WITH_TIMEOUT(w.finished != Automation_Call::Pending, 60000);
    QCOMPARE(w.finished, 7);
    QCOMPARE(tries, 1);
    QVERIFY(w.other->end());
}

void tst_DatabaseLockWait::keptOutLongerThanTheBoundWritesNothing()
{
    Writing w;
    QVERIFY(w.ready());
    QVERIFY(w.otherWrites());
    QCOMPARE(w.saveMine(true, 100), Automation_Call::Pending);
    QTRY_VERIFY_WITH_TIMEOUT(w.finished != Automation_Call::Pending, 60000);
    QCOMPARE(w.finished, 85);
    QVERIFY(w.other->end());
    QCOMPARE(racksWithBarcode(w.db(), QStringLiteral("MINE")), 0);
    QCOMPARE(racksWithBarcode(w.db(), QStringLiteral("OTHER")), 1);
}

void tst_DatabaseLockWait::keptOutLongerThanTheBoundIsOneCode_data()
{
    QTest::addColumn<bool>("forCall");
    QTest::newRow("for a call") << true;
    QTest::newRow("in place") << false;
}

// A step with a code of its own for what it could not do (an export's 73) is answered 85 once
// the other program's write outlasts the wait: the client tells that case by one code.
void tst_DatabaseLockWait::keptOutLongerThanTheBoundIsOneCode()
{
    QFETCH(bool, forCall);
    Writing w;
    QVERIFY(w.ready());
    QVERIFY(w.otherWrites());
    const auto step = [&w] {
        return insertRack(w.db(), QStringLiteral("MINE")) == 0 ? Errors::Type_Error(0) : Errors::Type_Error(73);
    };
    int code = w.run(step, forCall, 100);
    if (forCall) {
        QCOMPARE(code, Automation_Call::Pending);
        QTRY_VERIFY_WITH_TIMEOUT(w.finished != Automation_Call::Pending, 60000);
        code = w.finished;
    }
    QCOMPARE(code, 85);
    QVERIFY(w.other->end());
    QCOMPARE(racksWithBarcode(w.db(), QStringLiteral("MINE")), 0);
}

// An in-process caller without a call waits where it is, events flowing: the other program
// ends its write from the event loop.
void tst_DatabaseLockWait::withoutCallWaitsInPlace()
{
    Writing w;
    QVERIFY(w.ready());
    QVERIFY(w.otherWrites());
    bool ended = false;
    QTimer::singleShot(0, this, [&w, &ended] { ended = w.other->end(); });
    QCOMPARE(w.saveMine(false), 0);
    QVERIFY(ended);
    QVERIFY(w.db().database()->lockRefusals() > 0);
    QCOMPARE(racksWithBarcode(w.db(), QStringLiteral("MINE")), 1);
}

// The pruning reads its racks inside its transaction before it deletes them: begun as a
// reader, it could not wait for the other's write when it comes to delete, and would delete
// nothing.
void tst_DatabaseLockWait::pruningThatReadsFirstWaitsToo()
{
    Writing w;
    QVERIFY(w.ready());
    for (int rack = 0; rack < 3; ++rack) {
        DatabaseTableZelvorinRack::Dataset row = rackRow(QStringLiteral("MINE-%1").arg(rack), baseTime().addSecs(rack));
        QCOMPARE(w.db().tableRack()->Insert(row), Errors::Type_Error(0));
    }
    QVERIFY(w.otherWrites());
    bool ended = false;
    QTimer::singleShot(0, this, [&w, &ended] { ended = w.other->end(); });
    QCOMPARE(w.run([&w] { return w.db().tableAll()->DeleteOldRacks(1, true); }, false), 0);
    QVERIFY(ended);
    QCOMPARE(racksWithBarcode(w.db(), QStringLiteral("MINE-2")), 1);
    QCOMPARE(rowCount(w.db(), QStringLiteral("ZelvorinRack")), 1);
    QVERIFY(w.made->handler.reports.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DatabaseLockWait)
#include "tst_DatabaseLockWait.moc"

#include "Automation_Call.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

// The rest of a call runs after its method returned, in the order the parts were handed over,
// once its own wait ends: never inside another call's wait.
class tst_Automation_Call : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void withoutCallEveryPartRunsAtOnce();
    void restRunsInnerPartFirstWhenTheWaitEnds();
    void partThatWaitsAgainKeepsTheOuterPartsBehindIt();
    void waitEndsWithItsOwnTimeOutWhateverOthersDo();
    void restOfAWaitRunsFromTheEventLoop_data();
    void restOfAWaitRunsFromTheEventLoop();
    void resumeCountsOnceAndOnlyForItsOwnWait();
    void workElsewhereAnswersOnThisThread();
    void workForACallRunsElsewhereOnlyWithOne();
    void frameSurroundsEveryLaterPart();
    void endAllCancelsAndDropsTheRest();
    void endAllAnswersWaitsThatEndedBefore();
    void ownerGoneMarksOnlyThatOwnersCalls();
    void noneWaitingHoldsOnlyUnboundedWorkPastItsBound_data();
    void noneWaitingHoldsOnlyUnboundedWorkPastItsBound();
};

namespace {

// A call that waits for a flag the test sets; its finished code lands in finished.
struct WaitingCall {
    std::shared_ptr<Automation_Call> call;
    std::shared_ptr<bool> ready = std::make_shared<bool>(false);
    int finished = 0;

    WaitingCall()
    {
        call = Automation_Call::create(this);
        call->setFinished([this](int code) { finished = code; });
    }
};

} // namespace

void tst_Automation_Call::cleanup()
{
    Automation_Call::endAll();
    QCOMPARE(Automation_Call::waitingCount(), 0);
}

void tst_Automation_Call::withoutCallEveryPartRunsAtOnce()
{
    QStringList order;
    const int code = Automation_Call::then(nullptr, 5, [&order](int code) {
        order << QStringLiteral("next %1").arg(code);
        return code + 1;
    });
    QCOMPARE(code, 6);
    QCOMPARE(order, QStringList{QStringLiteral("next 5")});
    // A code that is not Pending goes on at once also with a call.
    const std::shared_ptr<Automation_Call> call = Automation_Call::create(this);
    QCOMPARE(Automation_Call::then(call.get(), 3, [](int code) { return code * 2; }), 6);
    QVERIFY(!call->isWaiting());
}

void tst_Automation_Call::restRunsInnerPartFirstWhenTheWaitEnds()
{
    WaitingCall waiting;
    QStringList order;
    const std::shared_ptr<bool> ready = waiting.ready;
    {
        const Automation_Call::Scope scope(waiting.call.get());
        QCOMPARE(Automation_Call::current(), waiting.call.get());
        // The innermost part waits; its caller hands its own part over behind it.
        const int inner = waiting.call->waitUntil([ready] { return *ready; }, 60000, 1, [&order](int met) {
            order << QStringLiteral("wait %1").arg(met);
            return 40;
        });
        QCOMPARE(inner, Automation_Call::Pending);
        const int outer = Automation_Call::then(waiting.call.get(), inner, [&order](int code) {
            order << QStringLiteral("outer %1").arg(code);
            return code + 2;
        });
        QCOMPARE(outer, Automation_Call::Pending);
    }
    QCOMPARE(Automation_Call::current(), nullptr);
    QVERIFY(waiting.call->isWaiting());
    QCOMPARE(Automation_Call::waitingCount(), 1);
    QVERIFY(order.isEmpty());

    *ready = true;
    QTRY_COMPARE(waiting.finished, 42);
    QCOMPARE(order, (QStringList{QStringLiteral("wait 1"), QStringLiteral("outer 40")}));
    QCOMPARE(Automation_Call::waitingCount(), 0);
}

void tst_Automation_Call::partThatWaitsAgainKeepsTheOuterPartsBehindIt()
{
    WaitingCall waiting;
    Automation_Call* call = waiting.call.get();
    QStringList order;
    const std::shared_ptr<bool> first = std::make_shared<bool>(false);
    const std::shared_ptr<bool> second = std::make_shared<bool>(false);
    {
        const Automation_Call::Scope scope(call);
        const int inner = call->waitUntil([first] { return *first; }, 60000, 1, [&order, call, second](int) {
            order << QStringLiteral("first");
            // The rest of the first wait waits again, inside the same call.
            return call->waitUntil([second] { return *second; }, 60000, 1, [&order](int) {
                order << QStringLiteral("second");
                return 1;
            });
        });
        Automation_Call::then(call, inner, [&order](int code) {
            order << QStringLiteral("outer");
            return code + 10;
        });
    }
    *first = true;
    QTRY_COMPARE(order, QStringList{QStringLiteral("first")});
    QVERIFY(call->isWaiting());
    QCOMPARE(waiting.finished, 0);
    *second = true;
    QTRY_COMPARE(waiting.finished, 11);
    QCOMPARE(order, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("outer")}));
}

void tst_Automation_Call::waitEndsWithItsOwnTimeOutWhateverOthersDo()
{
    // A call begun first that waits for a long time does not hold a later one: the later ends
    // with its own time-out, the earlier when its own condition comes.
    WaitingCall earlier;
    WaitingCall later;
    QElapsedTimer clock;
    clock.start();
    qint64 laterEnded = 0;
    QCOMPARE(earlier.call->waitUntil([ready = earlier.ready] { return *ready; }, 60000, 5,
                                     [](int met) { return met ? 1 : 15; }),
             Automation_Call::Pending);
    QCOMPARE(later.call->waitUntil([] { return false; }, 100, 5,
                                   [&](int met) {
                                       laterEnded = clock.elapsed();
                                       return met ? 1 : 15;
                                   }),
             Automation_Call::Pending);
    QTRY_COMPARE(later.finished, 15);
    QVERIFY2(laterEnded >= 100, qPrintable(QString::number(laterEnded)));
    QVERIFY(earlier.call->isWaiting());
    *earlier.ready = true;
    QTRY_COMPARE(earlier.finished, 1);
}

void tst_Automation_Call::restOfAWaitRunsFromTheEventLoop_data()
{
    QTest::addColumn<bool>("met");
    QTest::newRow("condition met") << true;
    QTest::newRow("own time-out") << false;
}

// The rest of a wait that ends in its timer's signal runs from the event loop, as every other
// resume: what the signal posted has run by then, and a rest that ends the call (and with it
// the timer) does so outside the timer.
void tst_Automation_Call::restOfAWaitRunsFromTheEventLoop()
{
    QFETCH(bool, met);
    std::shared_ptr<Automation_Call> call = Automation_Call::create(this);
    const std::weak_ptr<Automation_Call> weak = call;
    int looks = 0;
    int postedRan = 0;
    int postedInRest = -1;
    int finished = -1;
    call->setFinished([&call, &finished](int code) {
        finished = code;
        call.reset();
    });
    const int code = call->waitUntil(
        [&looks, &postedRan, met] {
            ++looks;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&postedRan] { ++postedRan; }, Qt::QueuedConnection);
            return met && looks > 1;
        },
        met ? 60000 : 20, 1,
        [&postedRan, &postedInRest](int code) {
            postedInRest = postedRan;
            return code + 10;
        });
    QCOMPARE(code, Automation_Call::Pending);
    QTRY_COMPARE(finished, met ? 11 : 10);
    QCOMPARE(postedInRest, looks);
    QVERIFY(weak.expired());
}

void tst_Automation_Call::resumeCountsOnceAndOnlyForItsOwnWait()
{
    WaitingCall waiting;
    Automation_Call* call = waiting.call.get();
    Automation_Call::Resume first;
    Automation_Call::Resume second;
    int runs = 0;
    const int code = call->suspend(
        [&](int code) {
            ++runs;
            // The rest waits once more, inside the same call.
            return call->suspend([code](int again) { return again + code; },
                                 [&second](const Automation_Call::Resume& given) { second = given; });
        },
        [&first](const Automation_Call::Resume& given) { first = given; });
    QCOMPARE(code, Automation_Call::Pending);
    // Through the event loop, also when called right here; only the first counts.
    first(7);
    first(8);
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
    QTRY_VERIFY(bool(second));
    // The first wait's resume, kept, does nothing to the second wait.
    first(9);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QVERIFY(call->isWaiting());
    second(3);
    QTRY_COMPARE(waiting.finished, 10);
}

void tst_Automation_Call::workElsewhereAnswersOnThisThread()
{
    WaitingCall waiting;
    QThread* workThread = nullptr;
    QThread* restThread = nullptr;
    const int code = waiting.call->runElsewhere(
        [&workThread] {
            workThread = QThread::currentThread();
            return 21;
        },
        [&restThread](int code) {
            restThread = QThread::currentThread();
            return code * 2;
        });
    QCOMPARE(code, Automation_Call::Pending);
    QTRY_COMPARE(waiting.finished, 42);
    QVERIFY(workThread && workThread != QThread::currentThread());
    QCOMPARE(restThread, QThread::currentThread());
}

// In-process callers keep their work in place; a client's goes to the calls' own thread and
// its code is the call's answer.
void tst_Automation_Call::workForACallRunsElsewhereOnlyWithOne()
{
    QThread* workThread = nullptr;
    const auto work = [&workThread] {
        workThread = QThread::currentThread();
        return 7;
    };
    QCOMPARE(Automation_Call::runForCall(nullptr, work), 7);
    QCOMPARE(workThread, QThread::currentThread());

    workThread = nullptr;
    WaitingCall waiting;
    QCOMPARE(Automation_Call::runForCall(waiting.call.get(), work), Automation_Call::Pending);
    QTRY_COMPARE(waiting.finished, 7);
    QVERIFY(workThread && workThread != QThread::currentThread());
}

void tst_Automation_Call::frameSurroundsEveryLaterPart()
{
    WaitingCall waiting;
    int depth = 0;
    int depthInPart = -1;
    Automation_Call* currentInPart = nullptr;
    waiting.call->setFrame([&depth](const std::function<void()>& part) {
        ++depth;
        part();
        --depth;
    });
    waiting.call->waitUntil([ready = waiting.ready] { return *ready; }, 60000, 1, [&](int) {
        depthInPart = depth;
        currentInPart = Automation_Call::current();
        return 0;
    });
    *waiting.ready = true;
    QTRY_COMPARE(depthInPart, 1);
    QCOMPARE(currentInPart, waiting.call.get());
    QCOMPARE(depth, 0);
}

void tst_Automation_Call::endAllCancelsAndDropsTheRest()
{
    WaitingCall waiting;
    waiting.finished = -1;
    bool cancelled = false;
    bool restRan = false;
    Automation_Call::Resume resume;
    waiting.call->suspend(
        [&restRan](int code) {
            restRan = true;
            return code;
        },
        [&resume](const Automation_Call::Resume& given) { resume = given; }, [&cancelled] { cancelled = true; });
    Automation_Call::endAll();
    QVERIFY(cancelled);
    QVERIFY(!waiting.call->isWaiting());
    QCOMPARE(Automation_Call::waitingCount(), 0);
    // What the cancel set off comes too late: the call has no rest and no answer any more.
    resume(1);
    QCoreApplication::processEvents();
    QVERIFY(!restRan);
    QCOMPARE(waiting.finished, -1);
}

// A wait whose end is still on its way through the event loop when everything ends (a dialog its
// client's release closed just before the server ends with that release) is no wait any more:
// its rest runs and the call is answered with its code, not dropped.
void tst_Automation_Call::endAllAnswersWaitsThatEndedBefore()
{
    WaitingCall ended;
    WaitingCall waiting;
    waiting.finished = -1;
    bool cancelled = false;
    QStringList rest;
    Automation_Call::Resume resume;
    ended.call->suspend(
        [&rest](int code) {
            rest << QStringLiteral("ended %1").arg(code);
            return code + 1;
        },
        [&resume](const Automation_Call::Resume& given) { resume = given; });
    waiting.call->suspend(
        [&rest](int code) {
            rest << QStringLiteral("waiting %1").arg(code);
            return code;
        },
        [](const Automation_Call::Resume&) {}, [&cancelled] { cancelled = true; });
    // Only the first end counts, also when the rest runs from endAll.
    resume(41);
    resume(7);
    Automation_Call::endAll();
    QCOMPARE(rest, QStringList{QStringLiteral("ended 41")});
    QCOMPARE(ended.finished, 42);
    QVERIFY(cancelled);
    QCOMPARE(waiting.finished, -1);
    QCOMPARE(Automation_Call::waitingCount(), 0);
    // The end that went through the event loop finds nothing left to run.
    QCoreApplication::processEvents();
    QCOMPARE(rest.size(), 1);
}

void tst_Automation_Call::ownerGoneMarksOnlyThatOwnersCalls()
{
    int ownerA = 0;
    int ownerB = 0;
    const std::shared_ptr<Automation_Call> a = Automation_Call::create(&ownerA);
    const std::shared_ptr<Automation_Call> b = Automation_Call::create(&ownerB);
    for (const auto& call : {a, b})
        call->waitUntil([] { return false; }, 60000, 1000, [](int code) { return code; });
    Automation_Call::ownerGone(&ownerA);
    QVERIFY(a->isOwnerGone());
    QVERIFY(!b->isOwnerGone());
}

void tst_Automation_Call::noneWaitingHoldsOnlyUnboundedWorkPastItsBound_data()
{
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("unboundedWaits");
    QTest::newRow("a client's call past the bound") << 0 << false;
    QTest::newRow("unbounded work past the bound") << 0 << true;
    QTest::newRow("unbounded work within the bound") << 60000 << true;
}

// Within its bound every waiting call holds what runs once none waits; past it, only the calls of
// the unbounded owner still do (the operator's save at the end of the program), never a client's.
void tst_Automation_Call::noneWaitingHoldsOnlyUnboundedWorkPastItsBound()
{
    QFETCH(int, boundMs);
    QFETCH(bool, unboundedWaits);
    static const int unbounded = 0;
    const std::shared_ptr<Automation_Call> client = Automation_Call::create(this);
    const std::shared_ptr<Automation_Call> work = Automation_Call::create(&unbounded);
    Automation_Call::Resume resumeClient;
    Automation_Call::Resume resumeWork;
    client->suspend([](int code) { return code; }, [&](const Automation_Call::Resume& given) { resumeClient = given; });
    if (unboundedWaits)
        work->suspend([](int code) { return code; }, [&](const Automation_Call::Resume& given) { resumeWork = given; });
    const auto ran = std::make_shared<bool>(false);
    Automation_Call::whenNoneWaiting([ran] { *ran = true; }, boundMs, &unbounded);
    // What the event loop holds now has run (a bound of 0 passes there).
    const auto eventsHandled = [] {
        const auto handled = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handled] { *handled = true; }, Qt::QueuedConnection);
        return QTest::qWaitFor([handled] { return *handled; }, 60000);
    };
    QVERIFY(eventsHandled());
    QCOMPARE(*ran, boundMs == 0 && !unboundedWaits);
    if (unboundedWaits) {
        resumeWork(0);
        QTRY_VERIFY(!work->isWaiting());
        QVERIFY(eventsHandled());
        QCOMPARE(*ran, boundMs == 0);
    }
    QVERIFY(client->isWaiting());
    resumeClient(0);
    QTRY_VERIFY(*ran);
}

QTEST_GUILESS_MAIN(tst_Automation_Call)
#include "tst_Automation_Call.moc"

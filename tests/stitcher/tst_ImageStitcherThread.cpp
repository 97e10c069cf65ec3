/*
 * Runs the stitcher worker against a fake page that records its reports, and checks the error
 * codes, the worker's state and the order of the reports. To act in the middle of a run, a case
 * installs a Gate before Start(), waits for its "reached" semaphore, and only then calls Stop(),
 * Reset() or another start. The run ends once the gate is released or, if the gate is stop-aware,
 * once it sees the stop request. waitStopped() then brings the case back to an idle worker, after
 * which CheckRunning() gives the result of the last run.
 */
#include "StitcherTestSetup.h"

#include <QtTest>
#include <ThreadChecker.h>

#include <algorithm>
#include <limits>

using Report = FakeImageStitcherPage::Report;
using StitcherTestSetup::Stitcher;

namespace {

// Two minutes, as a limit for a hang and not as an expected duration; it also bounds how long a
// Gate can hold the worker.
constexpr int kTimeoutMs = 120000;

// Holds the worker inside the crosses report of one picture until release() or, when
// stopAware, until a stop is requested, so a test can act while a run is certainly busy.
class Gate {
public:
    // The callback captures this, so the gate must stay at its address for as long as the page can
    // report crosses.
    Gate(FakeImageStitcherPage& page, int pictureIndex, bool stopAware)
    {
        page.onCrossesReported = [this, pictureIndex, stopAware](int index) {
            if (index != pictureIndex)
                return;
            // Signalled before the wait begins, so a test that acquires it knows the worker is
            // inside the report.
            reached.release(1);
            QElapsedTimer timer;
            timer.start();
            // Waits in slices of 5 ms, so that between two slices the loop can look for a stop
            // request as well as for the permit.
            while (!open.tryAcquire(1, 5) && timer.elapsed() < kTimeoutMs) {
                // Without stopAware or a worker the request is ignored, which imitates a step that
                // cannot be interrupted.
                if (stopAware && worker && worker->abortRequested())
                    break;
            }
        };
    }
    // Each pass through the gated picture uses up one permit. The large stock lets later runs on
    // the same page go through without being held again.
    void release() { open.release(1000); }

    QSemaphore reached;
    QSemaphore open;
    // Not owned. Set it before Start(), since the callback reads it during the run without a lock.
    ImageStitcherThread* worker = nullptr;
};

bool waitStopped(Stitcher& stitcher, int runs = 1)
{
    // Takes one permit per finished run. This blocks the calling thread without handling events,
    // so a restart that depends on the event loop must have happened before.
    if (!stitcher.page.stopped.tryAcquire(runs, kTimeoutMs))
        return false;
    QElapsedTimer timer;
    timer.start();
    // The page can hear of the end before the worker's state has returned to idle; a Start() in
    // that gap could still be refused as busy.
    while (stitcher.worker->state() != ImageStitcherThread::StateIdle) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

QList<Halcon::Hobject> views()
{
    return StitcherTestSetup::viewsOf(StitcherTestSetup::tray());
}

} // namespace

class tst_ImageStitcherThread : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reportsInRunOrder();
    void startWhileBusyIsRefused();
    void stopDuringRunAborts();
    void secondStopWhileTheFirstWaits();
    void stopThatTimesOutReportsBusy_data();
    void stopThatTimesOutReportsBusy();
    void startWithSettingsRestartsOnThePicturesHeld();
    void resetClearsTheViewsAndForgetsTheError();
    void unusableDistancesAreRefused_data();
    void unusableDistancesAreRefused();
};

// Qt Test runs this once before the first case, so what is set up here holds for all of them.
void tst_ImageStitcherThread::initTestCase()
{
    runOperatorsSeriallyUnderThreadChecker();
    PictureCross::registerMetaType();
    StitcherTestSetup::tray();
}

void tst_ImageStitcherThread::reportsInRunOrder()
{
    Stitcher stitcher;
    QCOMPARE(stitcher.createModel(), Errors::Type_Error(0));
    QCOMPARE(stitcher.run(views()), Errors::Type_Error(0));
    // The whole list is compared, so an extra, missing or swapped report fails. Crosses come for
    // all six pictures before the first optical axis, and the stitched picture follows only after
    // the last axis.
    QStringList expected{"emitAnalyserStarted",
                         "emitStateSetText:Start image stitching...",
                         "clearAllViews:0",
                         "updateAllViews:1",
                         "removeObjectsFromAllViews:",
                         "removePicturesFromAllViews:HalconPicture_Stitcher_Filtered.",
                         "emitReset",
                         "updateAllViews:1"};
    for (int n = 0; n < 6; ++n)
        expected << QStringLiteral("emitAddPictureCrosses:%1").arg(n);
    for (int n = 0; n < 6; ++n)
        expected << QStringLiteral("emitAddOpticalAxis:%1").arg(n);
    expected << "emitAddStitchedPicture" << "emitStateSetText:Done!" << "emitAnalyserStopped";
    QCOMPARE(stitcher.page.calls(), expected);

    // Each position viewer shows its picture with its crosses; the result viewer the tiles.
    const QList<Hobject_View_Gui*> viewers = stitcher.page.getPictureViews();
    for (int n = 0; n < 6; ++n) {
        int width = 0, height = 0;
        viewers[n]->getPictureSize(width, height);
        QCOMPARE(width, 1296);
        // These three only receive output; the check rests on the return value, which tells
        // whether an object of that name exists.
        Halcon::Hobject object;
        bool visible = false, selected = false;
        for (const char* part : {"0.Center", "1.CenterOnAgar", "1.CutLine", "0.Contour"})
            QVERIFY2(viewers[n]->getObject(QStringLiteral("HalconObject_Stitcher_Cross.Position.%1.").arg(n)
                                               + QLatin1String(part),
                                           object, visible, selected),
                     part);
        QVERIFY(viewers[n]->getObject(QStringLiteral("HalconObject_Stitcher_Cross.SearchArea.%1.0.").arg(n), object,
                                      visible, selected));
    }
    QVERIFY(stitcher.page.getResultView()->getObjectCount() > 0);
}

void tst_ImageStitcherThread::startWhileBusyIsRefused()
{
    Stitcher stitcher;
    QCOMPARE(stitcher.createModel(), Errors::Type_Error(0));
    // Not stop-aware: the run stays busy until release(), so the second Start() is certain to meet
    // it.
    Gate gate(stitcher.page, 1, false);
    QCOMPARE(stitcher.worker->Start({}, stitcher.settings.data(), views()), Errors::Type_Error(0));
    QVERIFY(gate.reached.tryAcquire(1, kTimeoutMs));
    QCOMPARE(stitcher.worker->Start({}, stitcher.settings.data(), views()), ImageStitcherThread::ErrorInProgress);
    bool running = false;
    // The refused start leaves no error behind; the call reports the run that is still going on.
    QCOMPARE(stitcher.worker->CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(running);
    gate.release();
    QVERIFY(waitStopped(stitcher));
    QCOMPARE(stitcher.worker->CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(!running);
    // One result only: the refused start was dropped, not queued behind the first.
    QCOMPARE(stitcher.page.reports(Report::StitchedPicture).size(), size_t(1));
}

void tst_ImageStitcherThread::stopDuringRunAborts()
{
    Stitcher stitcher;
    QCOMPARE(stitcher.createModel(), Errors::Type_Error(0));
    // Index 2 is the third picture, so crosses of the indexes 0, 1 and 2 are reported before the
    // abort takes effect.
    Gate gate(stitcher.page, 2, true);
    // Needed for the stop-aware wait: Stop() below blocks this thread, so nobody could call
    // release().
    gate.worker = stitcher.worker.get();
    QCOMPARE(stitcher.worker->Start({}, stitcher.settings.data(), views()), Errors::Type_Error(0));
    QVERIFY(gate.reached.tryAcquire(1, kTimeoutMs));

    QCOMPARE(stitcher.worker->Stop(), Errors::Type_Error(0));
    // Stop() returns only after the run has ended, so the state can be checked without
    // waitStopped().
    QCOMPARE(stitcher.worker->state(), qint32(ImageStitcherThread::StateIdle));
    QVERIFY(!stitcher.worker->abortRequested());
    QCOMPARE(stitcher.page.states().constLast(), Errors::getErrorText(100) + QLatin1Char('!'));
    QVERIFY(!stitcher.page.states().contains(QStringLiteral("Done!")));
    QCOMPARE(stitcher.page.reports(Report::Crosses).size(), size_t(3)); // pictures 1 to 3
    QVERIFY(stitcher.page.reports(Report::OpticalAxis).empty());
    QVERIFY(stitcher.page.reports(Report::StitchedPicture).empty());
    QCOMPARE(stitcher.page.calls().count(QStringLiteral("emitAnalyserStopped")), 1);
    // Starts as true, so that false afterwards proves the call has written it.
    bool running = true;
    QCOMPARE(stitcher.worker->CheckRunning(running), ImageStitcherThread::ErrorAborted);
    QVERIFY(!running);
}

void tst_ImageStitcherThread::secondStopWhileTheFirstWaits()
{
    Stitcher stitcher;
    QCOMPARE(stitcher.createModel(), Errors::Type_Error(0));
    Gate gate(stitcher.page, 1, false);
    QCOMPARE(stitcher.worker->Start({}, stitcher.settings.data(), views()), Errors::Type_Error(0));
    QVERIFY(gate.reached.tryAcquire(1, kTimeoutMs));
    // Runs inside the first stop's wait, while the worker is still held.
    Errors::Type_Error second = -1;
    // The timer fires only when events are handled, which here happens inside the first Stop().
    // The gate ignores stop requests, so release() in this lambda is what lets that first stop
    // succeed. The captured locals are still alive then.
    QTimer::singleShot(0, this, [&] {
        second = stitcher.worker->Stop();
        gate.release();
    });
    QCOMPARE(stitcher.worker->Stop(), Errors::Type_Error(0));
    QCOMPARE(second, ImageStitcherThread::ErrorAborted);
    bool running = true;
    QCOMPARE(stitcher.worker->CheckRunning(running), ImageStitcherThread::ErrorAborted);
}

void tst_ImageStitcherThread::stopThatTimesOutReportsBusy_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::newRow("next run started") << false;
    QTest::newRow("next run started with new settings") << true;
}

void tst_ImageStitcherThread::stopThatTimesOutReportsBusy()
{
    QFETCH(bool, withSettings);
    Stitcher stitcher;
    QCOMPARE(stitcher.createModel(), Errors::Type_Error(0));
    Gate gate(stitcher.page, 1, false);
    // The gate ignores the request, so a wait of 100 ms is sure to run out while the worker is
    // held.
    stitcher.worker->setStopTimeout(100);
    QCOMPARE(stitcher.worker->Start({}, stitcher.settings.data(), views()), Errors::Type_Error(0));
    QVERIFY(gate.reached.tryAcquire(1, kTimeoutMs));

    // Only the stop that made the request reports the run as busy; calls that find the request
    // already pending report an abort.
    QCOMPARE(stitcher.worker->Stop(), ImageStitcherThread::ErrorInProgress);
    // The request stays: a second stop sees it, and so do a reset and a restart.
    QCOMPARE(stitcher.worker->Stop(), ImageStitcherThread::ErrorAborted);
    QCOMPARE(stitcher.worker->Reset(), ImageStitcherThread::ErrorAborted);
    QCOMPARE(stitcher.worker->StartWithSettings({}, stitcher.settings.data()), ImageStitcherThread::ErrorAborted);

    gate.release();
    QVERIFY(waitStopped(stitcher));
    bool running = true;
    QCOMPARE(stitcher.worker->CheckRunning(running), ImageStitcherThread::ErrorAborted);
    // The late release does not complete the run: the pending request still ends it before
    // stitching.
    QVERIFY(stitcher.page.reports(Report::StitchedPicture).empty());
    // Idle again: a new run is not aborted by the old request.
    QCOMPARE(stitcher.worker->Stop(), Errors::Type_Error(0));
    // Drops the aborted run's records, so the last state checked below belongs to the new run.
    stitcher.page.clearRecords();
    if (withSettings) {
        // No pictures are passed: the run uses those the worker kept from the aborted one.
        QCOMPARE(stitcher.worker->StartWithSettings({}, stitcher.settings.data()), Errors::Type_Error(0));
        QVERIFY(waitStopped(stitcher));
        QCOMPARE(stitcher.worker->CheckRunning(running), Errors::Type_Error(0));
    } else {
        QCOMPARE(stitcher.run(views()), Errors::Type_Error(0));
    }
    QCOMPARE(stitcher.page.states().constLast(), QStringLiteral("Done!"));
}

// A settings change during a run: the run is cut short and runs again with the new
// settings on the pictures it holds, its views kept.
void tst_ImageStitcherThread::startWithSettingsRestartsOnThePicturesHeld()
{
    Stitcher stitcher;
    QCOMPARE(stitcher.createModel(), Errors::Type_Error(0));
    Gate gate(stitcher.page, 1, true);
    gate.worker = stitcher.worker.get();
    QCOMPARE(stitcher.worker->Start({}, stitcher.settings.data(), views()), Errors::Type_Error(0));
    QVERIFY(gate.reached.tryAcquire(1, kTimeoutMs));

    ImageStitcherSettingsData changed = stitcher.settings.data();
    // Moves the second search area of picture 4 off its cross, so the outcome shows which settings
    // were used: the old ones find both crosses, the new ones only the first.
    changed.ReferencePoints[3].Area2 = SearchAreaSettings(40.0, 30.0, 10.0, 10.0); // plain agar, no cross
    QCOMPARE(stitcher.worker->StartWithSettings({}, changed), Errors::Type_Error(0));
    // Nobody waited for the stop: the new run follows it from the event loop.
    QVERIFY(stitcher.worker->stopRequested());
    QVERIFY(!stitcher.worker->isIdle());
    // The gate may already have opened on the stop request. The permits matter for the second run,
    // which reports the same picture again with no request pending and would otherwise be held
    // until the timeout.
    gate.release();
    // Handles events while it polls, which the restart needs. available() takes nothing, so both
    // permits are left for waitStopped().
    QTRY_VERIFY_WITH_TIMEOUT(stitcher.page.stopped.available() >= 2, kTimeoutMs);
    QVERIFY(waitStopped(stitcher, 2));

    const QStringList calls = stitcher.page.calls();
    const qsizetype restart = calls.lastIndexOf(QStringLiteral("emitAnalyserStarted"));
    // The first run's start is entry 0, so a larger index proves a second start and also rules out
    // -1 for not found.
    QVERIFY(restart > 0);
    const QStringList second = calls.mid(restart);
    // A plain Start() does clear the views, as reportsInRunOrder() expects; a restart must not.
    QVERIFY(!second.contains(QStringLiteral("clearAllViews:0")));
    for (int n = 0; n < 6; ++n)
        QVERIFY(second.contains(QStringLiteral("emitAddPictureCrosses:%1").arg(n)));
    QVERIFY(!second.contains(QStringLiteral("emitAddStitchedPicture")));
    const std::vector<Report> crosses = stitcher.page.reports(Report::Crosses);
    // Searched from the back to get the latest report for index 3, which is picture 4.
    const auto lastOfPicture4 = std::find_if(crosses.rbegin(), crosses.rend(),
                                             [](const Report& r) { return r.pictureIndex == 3; });
    QVERIFY(lastOfPicture4 != crosses.rend());
    QVERIFY(lastOfPicture4->cross1.found);
    QVERIFY(!lastOfPicture4->cross2.found);
    bool running = true;
    QCOMPARE(stitcher.worker->CheckRunning(running), PictureCrossSearch::CrossNotFound);
}

void tst_ImageStitcherThread::resetClearsTheViewsAndForgetsTheError()
{
    Stitcher stitcher;
    // An empty picture list is refused with an error that stays stored, which gives Reset()
    // something to forget.
    QCOMPARE(stitcher.run({}), ImageStitcherThread::ErrorPictureCount);
    stitcher.page.clearRecords();
    QCOMPARE(stitcher.worker->Reset(), Errors::Type_Error(0));
    QCOMPARE(stitcher.page.calls(), (QStringList{"clearAllViews:1", "emitReset", "emitStateSetText:"}));
    bool running = true;
    QCOMPARE(stitcher.worker->CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(!running);
}

void tst_ImageStitcherThread::unusableDistancesAreRefused_data()
{
    QTest::addColumn<double>("cameraToCross");
    QTest::addColumn<double>("pointsToAgar");
    QTest::newRow("camera on the cross plane") << 0.0 << -2.5;
    QTest::newRow("camera behind the cross plane") << -100.0 << -2.5;
    // NaN compares false with every number, so a plain "<= 0" check would let it through.
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << -2.5;
    // The camera distance is a positive number in this row alone, so the refusal has to involve
    // the second distance.
    QTest::newRow("agar plane on the camera") << 246.1 << -256.9;
}

void tst_ImageStitcherThread::unusableDistancesAreRefused()
{
    QFETCH(double, cameraToCross);
    QFETCH(double, pointsToAgar);
    Stitcher stitcher;
    ImageStitcherSettingsData settings = stitcher.settings.data();
    settings.DistanceCameraToCrossPlane = cameraToCross;
    settings.DistancePointsPlaneToAgarPlane = pointsToAgar;
    // Neither a model nor, for the call below, any pictures have been supplied, so the distances
    // are checked before those are needed.
    QCOMPARE(stitcher.worker->Start({}, settings, views()), ImageStitcherThread::ErrorParameter);
    QCOMPARE(stitcher.worker->StartWithSettings({}, settings), ImageStitcherThread::ErrorParameter);
    QCOMPARE(stitcher.worker->state(), qint32(ImageStitcherThread::StateIdle));
    // A refusal leaves no trace on the page, not even a started or stopped report.
    QVERIFY(stitcher.page.calls().isEmpty());
}

QTEST_MAIN(tst_ImageStitcherThread)
#include "tst_ImageStitcherThread.moc"

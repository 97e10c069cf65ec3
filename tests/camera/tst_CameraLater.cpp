// The camera's roads for a caller that must not wait: a picture taken on the camera thread,
// what comes while it is taken, its reopen after a hard failure, and open and close answered
// from the event loop.

#include "CameraTestSupport.h"

#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace CameraTestSupport;
using Halcon::Hobject;

namespace {

// The code a road gave its done; -1 until it did.
struct Later {
    int code = -1;
    Camera::Done done()
    {
        return [this](Errors::Type_Error given) { code = given; };
    }
    bool answered() const { return code != -1; }
};

// What comes while a picture is being taken.
enum class Meanwhile { LaterPicture, LaterClose, LaterOpen };

} // namespace

Q_DECLARE_METATYPE(Meanwhile)

class tst_CameraLater : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pictureIsTakenOnTheCameraThread();
    void whatComesWhileAPictureIsTaken_data();
    void whatComesWhileAPictureIsTaken();
    void hardFailureReopensTheCamera_data();
    void hardFailureReopensTheCamera();
    void openAndCloseAnswerLater();
};

void tst_CameraLater::initTestCase()
{
    prepareCameraTests();
}

void tst_CameraLater::init()
{
    resetSimulation();
    Camera_Timing::set(fastTiming());
}

void tst_CameraLater::cleanupTestCase()
{
    Sim::reset();
}

void tst_CameraLater::pictureIsTakenOnTheCameraThread()
{
    CameraFixture f;
    f.settings.Picture.Multiples = 3;
    QVERIFY(openAndRun(f));
    std::atomic<QThread*> grabbedIn{nullptr};
    connect(&f.camera, &Camera::signal_picture_AsynchronousFinished, this,
            [&grabbedIn] { grabbedIn = QThread::currentThread(); }, Qt::DirectConnection);
    const qint64 before = Sim::state("uEye", 0).pictures;
    Later picture;
    f.camera.GrabPicture(false, picture.done());
    // Never answered inside the call.
    QVERIFY(!picture.answered());
    QTRY_VERIFY_WITH_TIMEOUT(picture.answered(), 10000);
    QCOMPARE(picture.code, 0);
    QVERIFY(grabbedIn && grabbedIn.load() != QThread::currentThread());
    QCOMPARE(Sim::state("uEye", 0).pictures - before, qint64(3));
    Hobject taken;
    QCOMPARE(int(f.camera.GetPicture(taken)), 0);
    // A closed camera and a trigger that is not in use are answered at once, later.
    Later triggered;
    f.camera.GrabPicture(true, triggered.done());
    QTRY_COMPARE(triggered.code, 19);
    QCOMPARE(int(closeNow(f.camera)), 0);
    Later closed;
    f.camera.GrabPicture(false, closed.done());
    QTRY_COMPARE(closed.code, 13);
}

void tst_CameraLater::whatComesWhileAPictureIsTaken_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<int>("pictureCode");
    QTest::addColumn<int>("meanwhileCode");
    QTest::addColumn<bool>("openAfter");
    // One thing at a time: another picture is refused, a close or an open ends the picture.
    QTest::newRow("another picture") << Meanwhile::LaterPicture << 0 << 20 << true;
    QTest::newRow("a close") << Meanwhile::LaterClose << 17 << 0 << false;
    QTest::newRow("an open") << Meanwhile::LaterOpen << 17 << 0 << true;
}

void tst_CameraLater::whatComesWhileAPictureIsTaken()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(int, pictureCode);
    QFETCH(int, meanwhileCode);
    QFETCH(bool, openAfter);
    // Frames come only when the test lets the camera's time pass.
    const auto frames = std::make_shared<Sim::ManualClock>();
    Sim::setFrameClock(frames);
    CameraFixture f;
    // Before the camera goes, whatever failed: its close must not wait for the test's time.
    const auto realTime = qScopeGuard([] { Sim::setFrameClock(nullptr); });
    f.settings.Picture.Multiples = 3;
    QVERIFY(openNow(f.camera) == 0);
    QTRY_VERIFY_WITH_TIMEOUT((frames->advance(1000), f.camera.GetState() == Camera::State_Running), 10000);
    const qint64 before = Sim::state("uEye", 0).grabAttempts;
    Later picture;
    f.camera.GrabPicture(false, picture.done());
    // Its first frame came, the second is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(Sim::state("uEye", 0).grabAttempts - before >= 2, 10000);

    Later other;
    switch (meanwhile) {
    case Meanwhile::LaterPicture:
        f.camera.GrabPicture(false, other.done());
        break;
    case Meanwhile::LaterClose:
        f.camera.Close(other.done());
        break;
    case Meanwhile::LaterOpen:
        f.camera.Open(other.done());
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT((frames->advance(1000), picture.answered() && other.answered()), 10000);
    QCOMPARE(picture.code, pictureCode);
    QCOMPARE(other.code, meanwhileCode);
    QCOMPARE(f.camera.IsOpen(), openAfter);
    Hobject taken;
    QCOMPARE(int(f.camera.GetPicture(taken)), pictureCode == 0 ? 0 : 15);
}

void tst_CameraLater::hardFailureReopensTheCamera_data()
{
    QTest::addColumn<int>("failingGrabs"); // -1: every grab
    QTest::addColumn<bool>("reopenFails");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("events");
    // Four attempts of one picture fail: closed, paused, opened again and asked once more.
    QTest::newRow("taken after the reopen") << 4 << false << 0
                                            << QStringList{"close", "open", "close", "close", "open"};
    QTest::newRow("failing after the reopen") << -1 << false << 14
                                              << QStringList{"close", "open", "close", "close", "open"};
    QTest::newRow("reopen fails") << 4 << true << 16 << QStringList{"close", "open", "close", "close"};
}

void tst_CameraLater::hardFailureReopensTheCamera()
{
    QFETCH(int, failingGrabs);
    QFETCH(bool, reopenFails);
    QFETCH(int, code);
    QFETCH(QStringList, events);
    CameraFixture f;
    QVERIFY(openAndRun(f));
    Sim::injectFault("uEye", Sim::Fault::GrabFails, failingGrabs);
    if (reopenFails)
        Sim::injectFault("uEye", Sim::Fault::OpenFails, 1);
    Later picture;
    f.camera.GrabPicture(false, picture.done());
    QTRY_VERIFY_WITH_TIMEOUT(picture.answered(), 10000);
    QCOMPARE(picture.code, code);
    QTRY_COMPARE(f.relay.events, events);
    QCOMPARE(f.camera.IsOpen(), !reopenFails);
    Hobject taken;
    QCOMPARE(int(f.camera.GetPicture(taken)), code == 0 ? 0 : 15);
}

void tst_CameraLater::openAndCloseAnswerLater()
{
    CameraFixture f;
    Later opened;
    f.camera.Open(opened.done());
    QVERIFY(!opened.answered());
    // Meanwhile an open or close is refused and changes nothing.
    Later refused;
    f.camera.Close(refused.done());
    QTRY_VERIFY_WITH_TIMEOUT(opened.answered() && refused.answered(), 10000);
    QCOMPARE(opened.code, 0);
    QCOMPARE(refused.code, 20);
    QVERIFY(f.camera.IsOpen());
    QVERIFY(Sim::state("uEye", 0).open);
    Later closed;
    f.camera.Close(closed.done());
    QVERIFY(!closed.answered());
    QTRY_COMPARE_WITH_TIMEOUT(closed.code, 0, 10000);
    QVERIFY(!f.camera.IsOpen());
    QVERIFY(!Sim::state("uEye", 0).open);
    QTRY_COMPARE(f.relay.events, (QStringList{"close", "open", "close"}));
    // A refused setting fails the open and leaves the camera closed.
    f.settings.Settings.PixelClock = 100;
    Later failed;
    f.camera.Open(failed.done());
    QTRY_COMPARE_WITH_TIMEOUT(failed.code, 21, 10000);
    QVERIFY(!f.camera.IsOpen());
    QTRY_COMPARE(f.relay.refusals, QStringList{"21 pixel_clock=100"});
}

QTEST_MAIN(tst_CameraLater)
#include "tst_CameraLater.moc"

// The camera thread: warm-up after an open, live mode, the settings push with its order and
// its failures, the reopen on a device change, a close during the warm-up and a settings
// change while a triggered grab waits.

#include "CameraTestSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace CameraTestSupport;
using Halcon::Hobject;

namespace {

// Changes the record as the editor does: values, then the debounced notice.
void edit(Camera_Settings& settings, const std::function<void(Camera_Settings&)>& change)
{
    // The values must be in the record before the notice goes out, because the push it starts
    // works from what the record holds. A notice sent first could be served with the old values.
    change(settings);
    settings.setChanged(0);
}

// Matches the "4200" row of deviceChangeReopens, which adds this camera to the simulated list.
// Without it in the list, that row would end like the one for a camera that is not connected.
const Sim::Camera kSecond{"SIM-U5M-C", "2", "4200", 160, 120, true, "", ""};

} // namespace

// Each test drives a real camera thread against the simulated grabber and reads the outcome in two
// places: the signals gathered by the relay of the fixture and the counters and logs of the
// simulation. Signals arrive later than the calls return, so most checks on them poll, while the
// simulation can be asked at once.
class tst_CameraThread : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void warmUpGrabCount_data();
    void warmUpGrabCount();
    void warmUpLastsItsTime();
    void closeDuringWarmUp();
    void liveMode();
    void liveGrabFailureIsReported();
    void slowReceiverSeesTheNewestPicture();
    void settingsPush_data();
    void settingsPush();
    void failedSetterKeepsTheRealValue();
    void refusedValueIsReportedOnce();
    void deviceChangeReopens_data();
    void deviceChangeReopens();
    void settingsChangeDuringTriggeredGrab();
    void destroyedWhileBusy_data();
    void destroyedWhileBusy();
};

void tst_CameraThread::initTestCase()
{
    prepareCameraTests();
}

void tst_CameraThread::init()
{
    // Qt Test calls this before each data row as well as before each plain test. A row that sets
    // its own warm-up times or counts therefore does not pass them on to the next one.
    resetSimulation();
    Camera_Timing::set(fastTiming());
}

void tst_CameraThread::cleanupTestCase()
{
    Sim::reset();
}

void tst_CameraThread::warmUpGrabCount_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("whiteBalance");
    QTest::addColumn<int>("grabs");
    // A grey picture has no white balance to settle, so mode 3 does not lengthen its warm-up: 2
    // grabs, the plain count. In colour the two automatic modes, 3 and 2, take 7, while mode 4 is
    // fixed by the user and takes 2 again.
    QTest::newRow("grey") << 1 << 3 << 2;
    QTest::newRow("colour, automatic once") << 2 << 3 << 7;
    QTest::newRow("colour, automatic") << 2 << 2 << 7;
    QTest::newRow("colour, by user") << 2 << 4 << 2;
}

void tst_CameraThread::warmUpGrabCount()
{
    QFETCH(int, colorSpace);
    QFETCH(int, whiteBalance);
    QFETCH(int, grabs);
    // Without time to wait, the count alone decides.
    Camera_Timing timing = fastTiming();
    timing.warmUp = timing.warmUpAutoWhiteBalance = 0;
    // The two counts differ so that the number of grabs tells which of the two warm-ups ran.
    timing.warmUpGrabs = 2;
    timing.warmUpAutoWhiteBalanceGrabs = 7;
    Camera_Timing::set(timing);
    CameraFixture f;
    // The record is filled before the open and needs no notice, since the open takes its values
    // from there.
    f.settings.Settings.ColorSpace = colorSpace;
    f.settings.Settings.WhiteBalanceMode = whiteBalance;
    QVERIFY(openAndRun(f));
    // An exact count: one grab too many fails as well as one too few. It starts from the reset in
    // init, so it covers just this open.
    QCOMPARE(Sim::state("uEye", 0).grabAttempts, qint64(grabs));
}

void tst_CameraThread::warmUpLastsItsTime()
{
    Camera_Timing timing = fastTiming();
    timing.warmUpAutoWhiteBalance = 400;
    // One grab already meets the count, so what keeps the warm-up going after it is the 400 ms
    // alone.
    timing.warmUpAutoWhiteBalanceGrabs = 1;
    Camera_Timing::set(timing);
    CameraFixture f;
    f.settings.Settings.ColorSpace = 2;
    f.settings.Settings.WhiteBalanceMode = 3;
    QElapsedTimer clock;
    // Started before the open, so the measured span contains the whole warm-up and cannot come out
    // shorter than it.
    clock.start();
    QCOMPARE(int(openNow(f.camera)), 0);
    // A picture taken right after the open waits for the warm-up.
    QCOMPARE(int(grabNow(f.camera, false)), 0);
    QVERIFY2(clock.elapsed() >= 400, QByteArray::number(clock.elapsed()));
    // The count asks for one warm-up grab and the picture adds another, which makes 2. More than 2
    // shows that the thread kept grabbing through the 400 ms instead of just sleeping.
    QVERIFY(Sim::state("uEye", 0).grabAttempts > 2);
}

void tst_CameraThread::closeDuringWarmUp()
{
    Camera_Timing timing = fastTiming();
    // Ten minutes in milliseconds, far longer than the test may take, so the close below surely
    // comes while the warm-up is still running.
    timing.warmUp = 600000;
    Camera_Timing::set(timing);
    CameraFixture f;
    QCOMPARE(int(openNow(f.camera)), 0);
    QCOMPARE(f.camera.GetState(), int(Camera::State_WarmUp));
    // Waits for the first warm-up grab, so that the close meets a thread already at work and not
    // one that has yet to start.
    QVERIFY(QTest::qWaitFor([] { return Sim::state("uEye", 0).grabAttempts > 0; }, 10000));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(closeNow(f.camera)), 0);
    // A minute is generous for a slow machine, yet a tenth of the warm-up, so a close that waited
    // for its end would fail here.
    QVERIFY(clock.elapsed() < 60000);
    QCOMPARE(f.camera.GetState(), int(Camera::State_Idle));
    QVERIFY(!Sim::state("uEye", 0).open);
    // The first close belongs to the open, which closes whatever was there before it starts. The
    // second one is the close asked for here.
    QTRY_COMPARE(f.relay.events, (QStringList{"close", "open", "close"}));
    // The warm-up let both locks go.
    Hobject picture;
    // Code 15 is the answer while no picture is kept: the warm-up pictures are thrown away. The
    // call would also hang here if the ended warm-up still held a lock.
    QCOMPARE(int(f.camera.GetPicture(picture)), 15);
}

void tst_CameraThread::liveMode()
{
    CameraFixture f;
    QVERIFY(openAndRun(f));
    f.camera.SetLiveMode(true);
    // Three pictures are needed because the first and the third are compared below.
    QTRY_VERIFY_WITH_TIMEOUT(f.relay.pictures.size() >= 3, 10000);
    QVERIFY(!f.relay.pictureErrors.contains(1) && f.relay.pictureErrors.count(0) == f.relay.pictureErrors.size());
    QVERIFY(!f.relay.pictures.last().IsEmpty());
    // Without picture steps no pixel is copied on the way: every frame is the camera's own.
    QVERIFY(f.relay.pictures[0].SharesElementsWith(f.relay.pictures[2]));
    // Live pictures are not the last picture.
    Hobject last;
    QCOMPARE(int(f.camera.GetPicture(last)), 15);

    // Pictures may still be on their way when live mode goes off. The settings push that follows
    // serves as a barrier: its signal comes from the same thread and after them, so once it is
    // counted the number of pictures no longer grows.
    f.camera.SetLiveMode(false);
    edit(f.settings, [](Camera_Settings& s) { s.Settings.ExposureTime = 10.0; });
    QTRY_COMPARE_WITH_TIMEOUT(f.relay.settingsChanged, 1, 10000);
    const qsizetype shown = f.relay.pictures.size();
    // This grab hands its picture to the caller alone. A signal for it would have to arrive before
    // that of the second push and would raise the count compared below.
    QCOMPARE(int(grabNow(f.camera, false)), 0);
    // Differs from the 10.0 of the first push, so that the thread again has a value to write.
    edit(f.settings, [](Camera_Settings& s) { s.Settings.ExposureTime = 11.0; });
    QTRY_COMPARE_WITH_TIMEOUT(f.relay.settingsChanged, 2, 10000);
    // Signals of the camera thread arrive in order: none came between the two pushes.
    QCOMPARE(f.relay.pictures.size(), shown);
    // The same call that answered 15 during live mode now succeeds, because the single grab left
    // its picture as the last one.
    QCOMPARE(int(f.camera.GetPicture(last)), 0);
}

void tst_CameraThread::liveGrabFailureIsReported()
{
    CameraFixture f;
    QVERIFY(openAndRun(f));
    // Injected after the warm-up is over, so that it hits the live grabs. The -1 keeps the failure
    // going, where a count of 1 would spend it on a single grab.
    Sim::injectFault("uEye", Sim::Fault::GrabFails, -1);
    f.camera.SetLiveMode(true);
    QTRY_VERIFY_WITH_TIMEOUT(f.relay.pictureErrors.contains(14), 10000);
    // The relay adds to both lists for each signal, so the same index finds the picture that came
    // with the error. It has to be empty.
    const qsizetype at = f.relay.pictureErrors.indexOf(14);
    QVERIFY(f.relay.pictures.at(at).IsEmpty());
    QVERIFY(f.camera.IsOpen()); // live grabbing never closes the camera
}

void tst_CameraThread::slowReceiverSeesTheNewestPicture()
{
    // The served pictures carry their number as grey value.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Grey values run from 0 to 249 and fit into a byte, so each served picture can be told from
    // the others by one pixel.
    constexpr int kServed = 250;
    QList<int> numbers;
    for (int n = 0; n < kServed; ++n)
        numbers.append(n);
    QVERIFY(writeGrayPictures(folder.path(), numbers));
    qputenv(Sim::kPicturesEnvironment, QFile::encodeName(folder.path()));
    CameraFixture f;
    QVERIFY(openAndRun(f));

    // A receiver busy until the camera has handed on five more pictures: the device counts a
    // grab before the camera thread passes its picture on, so the fifth is surely passed on
    // only once the sixth is counted.
    QList<int> seen;
    QObject receiver;
    // The receiver object lives in the test's thread while the signal comes from the camera
    // thread, so the call is queued and runs in the event loop here. Blocking inside it holds up
    // this loop but not the grabbing.
    connect(&f.camera, &Camera::signal_picture, &receiver, [&seen](Errors::Type_Error error, const Hobject& picture) {
        if (error != 0 || seen.size() >= 4)
            return;
        seen.append(HalconTestPictures::pixel(picture, 0, 0));
        // With 20 pictures counted now, the wait lasts until 26: the 26th being counted means the
        // 25th was passed on, five after the present one.
        const std::int64_t until = Sim::state("uEye", 0).pictures + 6;
        // Ends the wait if the camera stops delivering, so that the test fails on its numbers
        // instead of hanging.
        const QDeadlineTimer deadline(10000);
        while (Sim::state("uEye", 0).pictures < until && !deadline.hasExpired())
            std::this_thread::yield();
    });
    f.camera.SetLiveMode(true);
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 4, 20000);
    f.camera.SetLiveMode(false);
    // The variable belongs to the whole process and would otherwise still be set for the tests
    // that follow.
    qunsetenv(Sim::kPicturesEnvironment);
    // Each picture it gets is the newest, not the next of a queue that grows behind it. The
    // served pictures come round again after the last one.
    for (qsizetype k = 1; k < seen.size(); ++k) {
        // Adding the number of pictures before the remainder keeps the difference from going
        // negative at the wrap: 3 after 248 gives (3 - 248 + 250) % 250 = 5. A plain queue would
        // give 1 each time.
        const int newer = (seen[k] - seen[k - 1] + kServed) % kServed;
        QVERIFY2(newer >= 5, qPrintable(QStringLiteral("%1 after %2").arg(seen[k]).arg(seen[k - 1])));
    }
}

// The lists hold the exact writes in their exact order, so a row also fails when a push touches a
// parameter that did not need it. An empty list stands for a change that must not reach the camera
// at all.
void tst_CameraThread::settingsPush_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("writes");

    QTest::newRow("exposure") << 1 << "ExposureTime" << QStringList{"exposure=10.0"};
    // The highest frame rate follows the pixel clock, twice its number in the simulation: 20 gives
    // 40.0. Rate and exposure are therefore written again behind the clock, although neither of
    // them was edited.
    QTest::newRow("pixel clock bounds rate and exposure")
        << 1 << "PixelClock" << QStringList{"pixel_clock=20", "frame_rate=40.0", "exposure=200.0"};
    QTest::newRow("frame rate") << 1 << "FrameRate" << QStringList{"frame_rate=12.0"};
    QTest::newRow("edge enhancement") << 1 << "EdgeEnhancement" << QStringList{"edge_enhancement=strong"};
    QTest::newRow("gain and gamma") << 1 << "GainGamma" << QStringList{"gain_master=9", "gamma=2.0"};
    // The two flips go out together, so the horizontal one is written again with its old value.
    QTest::newRow("mirror") << 1 << "MirrorUpDown" << QStringList{"flip_horizontal=false", "flip_vertical=true"};
    QTest::newRow("white balance of a grey camera") << 1 << "WhiteBalance" << QStringList{};
    // The mode goes first and the gains follow. The edit changes just the red gain to 7; green 0
    // and blue 3 come from the record as it was.
    QTest::newRow("white balance") << 2 << "WhiteBalance"
                                   << QStringList{"white_balance=user", "gain_r=7", "gain_g=0", "gain_b=3"};
    // The record counts in seconds, the camera in milliseconds: 3 becomes 3000. The API time-out
    // stays 2000 above it, so that the grab gives up first.
    QTest::newRow("trigger time-out") << 1 << "TriggerTimeout" << QStringList{"grab_timeout=3000", "api_timeout=5000"};
    QTest::newRow("trigger on")
        << 1 << "TriggerUsed" << QStringList{"external_trigger=true", "grab_timeout=200000000", "api_timeout=200002000"};
    // The flash needs a triggered exposure, so it switches the external trigger on too, and does
    // so before the strobe is set.
    QTest::newRow("flash on") << 1 << "FlashUsed"
                              << QStringList{"external_trigger=true", "strobe_mode=enable", "strobe_invert=true",
                                             "strobe_delay=0", "strobe_duration=0"};
    // The record value is multiplied by 1000 for the camera: 0.5 becomes 500.
    QTest::newRow("strobe delay") << 1 << "StrobeDelay" << QStringList{"strobe_delay=500"};
    QTest::newRow("picture steps act on the next grab") << 1 << "MultiplesRotate" << QStringList{};
    QTest::newRow("trigger signal waits for the next open") << 1 << "TriggerSignal" << QStringList{};
}

void tst_CameraThread::settingsPush()
{
    QFETCH(int, colorSpace);
    QFETCH(QString, change);
    QFETCH(QStringList, writes);
    CameraFixture f;
    f.settings.Settings.ColorSpace = colorSpace;
    QVERIFY(openAndRun(f));
    // Cleared after the open, which writes a long list of parameters itself. What is logged from
    // here on comes from the push.
    Sim::clearLogs();
    edit(f.settings, [&change](Camera_Settings& s) {
        auto& v = s.Settings;
        if (change == QLatin1String("ExposureTime"))
            v.ExposureTime = 10.0;
        else if (change == QLatin1String("PixelClock"))
            v.PixelClock = 20;
        else if (change == QLatin1String("FrameRate"))
            v.FrameRate = 12.0, v.FrameRateMaxMode = false;
        else if (change == QLatin1String("EdgeEnhancement"))
            v.EdgeEnhancement = 3;
        else if (change == QLatin1String("GainGamma"))
            v.GainMaster = 9, v.GammaCorrection = 2.0;
        else if (change == QLatin1String("MirrorUpDown"))
            s.Picture.MirrorUpDown = true;
        else if (change == QLatin1String("WhiteBalance"))
            v.WhiteBalanceMode = 4, v.WhiteBalanceR = 7;
        else if (change == QLatin1String("TriggerTimeout"))
            s.ExternalTrigger.TriggerTimeout = 3;
        else if (change == QLatin1String("TriggerUsed"))
            s.ExternalTrigger.Used = true;
        else if (change == QLatin1String("FlashUsed"))
            s.ExternalFlash.Used = true;
        else if (change == QLatin1String("StrobeDelay"))
            s.ExternalFlash.StrobeDelay = 0.5;
        else if (change == QLatin1String("MultiplesRotate"))
            s.Picture.Multiples = 3, s.Picture.Rotate = 2;
        else if (change == QLatin1String("TriggerSignal"))
            s.ExternalTrigger.TriggerSignal = 2;
    });
    // The thread reports the settings once its writes are done, so the log is complete when the
    // count reaches 1.
    QTRY_COMPARE_WITH_TIMEOUT(f.relay.settingsChanged, 1, 10000);
    QCOMPARE(parameterWrites(), writes);
    QVERIFY(f.relay.errors.isEmpty());
    const Camera_Settings_Data copy = f.camera.GetSettingsCopy();
    QCOMPARE(copy.Picture.Multiples, f.settings.Picture.Multiples);
    QCOMPARE(copy.Picture.Rotate, f.settings.Picture.Rotate);
    // Holds in each row, also in the one that asks for signal 2: the copy keeps the 1 the camera
    // was opened with, so it shows what is in force and not what was wished for.
    QCOMPARE(copy.ExternalTrigger.TriggerSignal, 1);
    // A grey camera is not given the white balance, so in that one row the copy is not expected to
    // equal the record.
    if (change != QLatin1String("WhiteBalance") || colorSpace == 2)
        QVERIFY(copy.Settings == f.settings.Settings);
}

void tst_CameraThread::failedSetterKeepsTheRealValue()
{
    CameraFixture f;
    QVERIFY(openAndRun(f));
    // Set after the open, since the open writes the exposure as well and would use up the single
    // failure, ending with code 25.
    Sim::injectFault("uEye", Sim::Fault::SetParameterFails, 1, "exposure");
    Sim::clearLogs();
    edit(f.settings, [](Camera_Settings& s) {
        s.Settings.ExposureTime = 10.0;
        s.Settings.GainMaster = 4;
    });
    QTRY_COMPARE_WITH_TIMEOUT(f.relay.settingsChanged, 1, 10000);
    QCOMPARE(f.relay.errors, QList<Errors::Type_Error>{25});
    // The first two events, the close and open of openAndRun, are skipped. The error comes before
    // the notice that the push is finished.
    QCOMPARE(f.relay.events.mid(2), (QStringList{"error 25", "settings"}));
    // 200.0 is the exposure written at the open, thus the one the camera still has. The gain
    // behind the failed setter was written all the same.
    QCOMPARE(f.camera.GetSettingsCopy().Settings.ExposureTime, 200.0);
    QCOMPARE(f.camera.GetSettingsCopy().Settings.GainMaster, quint16(4));
    // The next change tries the exposure again, since the camera does not have it yet.
    edit(f.settings, [](Camera_Settings& s) { s.Settings.GammaCorrection = 2.0; });
    QTRY_COMPARE_WITH_TIMEOUT(f.relay.settingsChanged, 2, 10000);
    // Both pushes appear in one log. The retried exposure stands before the gamma because a push
    // keeps its fixed order, whichever field was edited last.
    QCOMPARE(parameterWrites(), (QStringList{"exposure=10.0 refused", "gain_master=4", "exposure=10.0", "gamma=2.0"}));
    QCOMPARE(f.camera.GetSettingsCopy().Settings.ExposureTime, 10.0);
    QCOMPARE(f.relay.errors.size(), 1);
}

void tst_CameraThread::refusedValueIsReportedOnce()
{
    CameraFixture f;
    QVERIFY(openAndRun(f));
    // The count is taken before the edit, so a push finished very quickly is not missed. Waiting
    // for it also keeps two edits from being merged into one push.
    const auto pushed = [&f](const std::function<void(Camera_Settings&)>& change) {
        const int before = f.relay.settingsChanged;
        edit(f.settings, change);
        return QTest::qWaitFor([&] { return f.relay.settingsChanged > before; }, 10000);
    };
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.ExposureTime = -3.0; }));
    QCOMPARE(f.relay.errors, QList<Errors::Type_Error>{25});
    // Later pushes try the value again, but do not report it again.
    Sim::clearLogs();
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.GammaCorrection = 2.0; }));
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.GainMaster = 3; }));
    // One try for each of the two pushes since the log was cleared. The error count stays at 1
    // beside them.
    QCOMPARE(parameterWrites().count(QStringLiteral("exposure=-3.0 refused")), 2);
    QCOMPARE(f.relay.errors.size(), 1);
    // Another refused value is reported, and so is one refused again after the camera took
    // a good one.
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.ExposureTime = -4.0; }));
    QCOMPARE(f.relay.errors.size(), 2);
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.ExposureTime = 10.0; }));
    QCOMPARE(f.camera.GetSettingsCopy().Settings.ExposureTime, 10.0);
    // The same -4.0 as before, but 10.0 was accepted in between. That success forgets the refused
    // value, which makes this the third report.
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.ExposureTime = -4.0; }));
    QCOMPARE(f.relay.errors, (QList<Errors::Type_Error>{25, 25, 25}));

    // A field of two setters whose second one the camera refuses: once, however often the
    // first one succeeds again.
    Sim::injectFault("uEye", Sim::Fault::SetParameterFails, -1, "api_timeout");
    // The time-out feeds two setters: the grab time-out of 7000 is taken, the API time-out of 9000
    // is refused. If the first success cleared the memory of the refusal, each later push would
    // report it anew.
    QVERIFY(pushed([](Camera_Settings& s) { s.ExternalTrigger.TriggerTimeout = 7; }));
    QCOMPARE(f.relay.errors.size(), 4);
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.GainMaster = 4; }));
    QVERIFY(pushed([](Camera_Settings& s) { s.Settings.GainMaster = 5; }));
    QCOMPARE(f.relay.errors.size(), 4);
    Sim::clearFaults();
}

void tst_CameraThread::deviceChangeReopens_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QStringList>("events");
    // Two closes in a row: one as the old camera is given up, one from the open that follows. For
    // the missing camera, error 12 takes the place of the open.
    QTest::newRow("another camera") << "4200" << QStringList{"close", "close", "open"};
    QTest::newRow("camera not connected") << "999" << QStringList{"close", "close", "error 12"};
}

void tst_CameraThread::deviceChangeReopens()
{
    QFETCH(QString, serial);
    QFETCH(QStringList, events);
    std::vector<Sim::Camera> cameras = Sim::cameras("uEye");
    cameras.push_back(kSecond);
    Sim::setCameras("uEye", cameras);
    CameraFixture f;
    QVERIFY(openAndRun(f));
    // Both events of the first open must have arrived before the edit, because the comparison
    // below cuts off exactly two.
    QTRY_COMPARE(f.relay.events.size(), 2);
    Sim::clearLogs();
    edit(f.settings, [&serial](Camera_Settings& s) { s.Device.CameraSerialNumber = serial; });
    QTRY_COMPARE_WITH_TIMEOUT(f.relay.events.mid(2), events, 10000);
    QCOMPARE(f.camera.IsOpen(), !events.last().startsWith(QLatin1String("error")));
    // The missing camera is in the log too: the thread did try the new serial number instead of
    // staying with the old camera.
    QCOMPARE(Sim::openLog().back().device, serial.toStdString());
    // A reopen writes the whole record by itself, so no separate push is reported.
    QCOMPARE(f.relay.settingsChanged, 0);
}

void tst_CameraThread::settingsChangeDuringTriggeredGrab()
{
    CameraFixture f;
    f.settings.ExternalTrigger = {true, 1, 0, 0.0};
    QVERIFY(openAndRun(f));
    // Asks for the picture without blocking this thread, which is still needed to make the edit.
    PictureAsked grab(f.camera, true);
    // The edit has to hit a grab that is really waiting in the device. Sent earlier, it could be
    // served before the grab began.
    QVERIFY(QTest::qWaitFor([] { return Sim::state("uEye", 0).waitingForTrigger; }, 10000));
    Sim::clearLogs();
    edit(f.settings, [](Camera_Settings& s) { s.Settings.ExposureTime = 10.0; });
    QVERIFY(QTest::qWaitFor([&] { return grab.done(); }, 10000));
    // No trigger ever comes, so code 17 is the waiting grab being cut short by the settings
    // change. It must end before the push can have the grabber.
    QCOMPARE(grab.result(), 17);
    QTRY_COMPARE_WITH_TIMEOUT(f.relay.settingsChanged, 1, 10000);
    QVERIFY(f.relay.pictures.isEmpty());
    QVERIFY(parameterWrites().contains(QStringLiteral("exposure=10.0")));
    // The cut grab must leave the device usable: the next picture is taken without a reopen.
    QCOMPARE(int(grabNow(f.camera, false)), 0);
}

void tst_CameraThread::destroyedWhileBusy_data()
{
    QTest::addColumn<bool>("warmingUp");
    QTest::newRow("warming up") << true;
    QTest::newRow("live") << false;
}

void tst_CameraThread::destroyedWhileBusy()
{
    QFETCH(bool, warmingUp);
    Camera_Timing timing = fastTiming();
    if (warmingUp)
        timing.warmUp = 600000;
    Camera_Timing::set(timing);
    {
        // The inner block ends the fixture while its thread is still busy, which is the case under
        // test. The check behind it asks the simulation, since the camera object is gone by then.
        CameraFixture f;
        QCOMPARE(int(openNow(f.camera)), 0);
        if (!warmingUp) {
            f.camera.SetLiveMode(true);
            // A first live picture proves that the thread is grabbing when the destructor runs.
            QTRY_VERIFY_WITH_TIMEOUT(!f.relay.pictures.isEmpty(), 10000);
        }
    }
    QVERIFY(!Sim::state("uEye", 0).open);
}

QTEST_MAIN(tst_CameraThread)
#include "tst_CameraThread.moc"

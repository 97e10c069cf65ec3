#include "AppErrors.h"
#include "Automation_Call.h"
#include "Camera.h"
#include "Camera_Settings.h"
#include "Camera_Timing.h"
#include "Camera_LiveView_Timing.h"
#include "ClientCallMeanwhile.h"
#include "ColonySettings.h"
#include "Halcon_Helper.h"
#include "HeldPictureRead.h"
#include "ImageStitcherSettings.h"
#include "ui_MainWindowGui.h"

#include <SimulatedCameras.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <TestThread.h>

namespace Sim = Halcon::SimulatedCameras;

namespace {

// Two small cameras (their pictures are made at once); the second is named by its serial number.
const Sim::Camera kFirst{"SIM-U5M-C", "1", "4102012345", 640, 480, true, "", "", 0};
const Sim::Camera kSecond{"SIM-U5M-C", "2", "4200", 640, 480, true, "", "", 0};

const QString DemoPicture = QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif");

// What the camera is doing when a client's call comes.
enum class Before { Closed, Opened, WarmedUp };

QString settingsFile(const QString& name)
{
    return Camera_Settings::settingsFolder() + QLatin1Char('/') + name + Camera_Settings::fileExtension();
}

int resultOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toInt()
        : -1;
}

QSize pictureSize(const Halcon::Hobject& picture)
{
    int width = 0;
    int height = 0;
    Halcon_Helper::GetImageSize(picture, width, height);
    return QSize(width, height);
}

QMessageBox* shownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// A file of the format's own header that declares a grey picture of the size, without the
// pixels: what decides about it is read before any decoding.
bool writeDeclaredBitmap(const QString& path, qint32 width, qint32 height)
{
    QImage small(4, 4, QImage::Format_Grayscale8);
    small.fill(0);
    if (!small.save(path, "BMP"))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = char((width >> (8 * i)) & 0xff);
        bytes[22 + i] = char((height >> (8 * i)) & 0xff);
    }
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// Counts the events of one type that reach an object.
class ObjectEventCounter : public QObject {
public:
    ObjectEventCounter(QObject* watched, QEvent::Type type, int& count)
        : m_type(type)
        , m_count(count)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

} // namespace

Q_DECLARE_METATYPE(Before)

// The camera calls of a client in a window that serves automation clients on a private bus, as
// the program does: while a call waits for the camera (its frames come on the test's own clock,
// held until another client's call came back), for an operator's answer to a box or for a
// large picture to be read, every other client is answered, and the waiting call is answered
// with its result once its own wait ends. What a client asks beyond the picture bound is
// refused before any work.
class tst_CameraCallsOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void otherClientGoesOnWhileTheCameraWaits_data();
    void otherClientGoesOnWhileTheCameraWaits();
    void openOfAnOpenCameraAnswersItsOwnCode_data();
    void openOfAnOpenCameraAnswersItsOwnCode();
    void openWithAMissingCameraFile_data();
    void openWithAMissingCameraFile();
    void lastClientsReleaseLeavesItsCallAnswered_data();
    void lastClientsReleaseLeavesItsCallAnswered();
    void openDuringAPictureEndsIt();
    void operatorsCameraPictureLeavesTheWindowGoing_data();
    void operatorsCameraPictureLeavesTheWindowGoing();
    void clientsOpenDuringOperatorsPictureKeepsTheCamera();
    void operatorsCameraConnectDoesNotWait();
    void settingsBoxForAClientLeavesOtherClientsGoing_data();
    void settingsBoxForAClientLeavesOtherClientsGoing();
    void largestPictureIsReadElsewhere();
    void picturesBeyondTheBoundAreRefused_data();
    void picturesBeyondTheBoundAreRefused();

private:
    bool makeWindow(bool automationServer);
    // A camera settings file beside the window's own, its values changed by change.
    void writeSettings(const QString& name, const std::function<void(Camera_Settings_Data&)>& change);
    // The camera opened in place; warmedUp: its warm-up over too, frame by frame.
    void openInPlace(const QString& settings, bool warmedUp, int framePeriodMs);
    // A client's call from a thread of its own.
    QDBusMessage callAsClient(const QString& method, const QVariantList& arguments);

    QTemporaryDir m_pictures;
    QString m_largest;
    ServedWindow m_served;
    MainWindowGui* m_window = nullptr;
    std::shared_ptr<Sim::ManualClock> m_frames;
    // Ends after the window, which may still read.
    std::unique_ptr<HeldPictureRead> m_hold;
};

void tst_CameraCallsOverDBus::initTestCase()
{
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
    HeldPictureRead::install();
    QVERIFY(m_pictures.isValid());
    // The largest picture a client may have read: 100 megapixels, stored without compression.
    QImage largest(10000, 10000, QImage::Format_Grayscale8);
    largest.fill(90);
    m_largest = m_pictures.filePath(QStringLiteral("largest.png"));
    QVERIFY(largest.save(m_largest, "PNG", 100));
}

void tst_CameraCallsOverDBus::cleanupTestCase()
{
    HeldPictureRead::uninstall();
    m_served.endServer();
}

void tst_CameraCallsOverDBus::init()
{
    Sim::reset();
    Sim::setCameras("uEye", {kFirst, kSecond});
    m_frames = std::make_shared<Sim::ManualClock>();
    Sim::setFrameClock(m_frames);
}

void tst_CameraCallsOverDBus::cleanup()
{
    Camera_Timing::set(Camera_Timing());
    // Frames come at once from here on: nothing the window's end waits for is held.
    Sim::setFramePacing(false);
    if (m_hold)
        m_hold->release();
    m_window = nullptr;
    m_served.endWindow();
    m_hold.reset();
    Sim::reset();
}

bool tst_CameraCallsOverDBus::makeWindow(bool automationServer)
{
    if (!m_served.makeWindow(automationServer))
        return false;
    m_window = m_served.window;
    return true;
}

void tst_CameraCallsOverDBus::writeSettings(const QString& name,
                                            const std::function<void(Camera_Settings_Data&)>& change)
{
    Camera_Settings record;
    record.data() = m_window->cameraSettings()->data();
    record.data().Name = name;
    change(record.data());
    QVERIFY(record.SaveToFile(settingsFile(name)));
}

void tst_CameraCallsOverDBus::openInPlace(const QString& settings, bool warmedUp, int framePeriodMs)
{
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(m_window->Camera_Open(settings)); }), 0);
    if (warmedUp)
        QTRY_VERIFY_WITH_TIMEOUT((m_frames->advance(framePeriodMs),
                                  m_window->camera()->GetState() == Camera::State_Running),
                                 60000);
}

QDBusMessage tst_CameraCallsOverDBus::callAsClient(const QString& method, const QVariantList& arguments)
{
    QDBusMessage reply;
    const QDBusConnection connection = m_served.bus().connect(QStringLiteral("client"));
    std::unique_ptr<TestThread> client(new TestThread([&] {
        Automation_Client automation(connection, 120000);
        QString error;
        const QString service
            = Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class"));
        if (!automation.attach(service, QStringLiteral("COM_Class"), error))
            return;
        reply = automation.call(method, arguments);
        automation.release(error);
    }));
    client->start();
    while (!client->wait(10))
        QCoreApplication::processEvents();
    return reply;
}

void tst_CameraCallsOverDBus::otherClientGoesOnWhileTheCameraWaits_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("framePeriodMs");
    // Open and close wait for the camera thread, which waits for a frame; a picture of 20 at
    // 0.5 frames per second takes 40 s of the camera's time.
    QTest::newRow("picture averaged from 20 at 0.5 frames/s")
        << "Camera_TakePicture" << "slow" << Before::WarmedUp << 2000;
    QTest::newRow("open of a camera that takes 5 s to open") << "Camera_Open" << "" << Before::Closed << 1000;
    QTest::newRow("close during a frame") << "Camera_Close" << "" << Before::Opened << 1000;
    QTest::newRow("open with another camera's settings") << "Camera_Open" << "second" << Before::Opened << 1000;
    QTest::newRow("open with new values for the open camera") << "Camera_Open" << "brighter" << Before::Opened
                                                              << 1000;
}

void tst_CameraCallsOverDBus::otherClientGoesOnWhileTheCameraWaits()
{
    QFETCH(QString, method);
    QFETCH(QString, settings);
    QFETCH(Before, before);
    QFETCH(int, framePeriodMs);
    QVERIFY(makeWindow(true));
    writeSettings(QStringLiteral("slow"), [](Camera_Settings_Data& data) {
        data.Picture.Multiples = 20;
        data.Settings.FrameRate = 0.5;
        data.Settings.FrameRateMaxMode = false;
    });
    writeSettings(QStringLiteral("second"), [](Camera_Settings_Data& data) {
        data.Device.CameraSerialNumber = QStringLiteral("4200");
        data.Device.ConnectionMode = 1;
    });
    writeSettings(QStringLiteral("brighter"), [](Camera_Settings_Data& data) { data.Settings.ExposureTime = 20.0; });
    if (method == QLatin1String("Camera_Open") && settings.isEmpty())
        Sim::setCameras("uEye", {Sim::Camera{"SIM-U5M-C", "1", "4102012345", 640, 480, true, "", "", 5000}});
    if (before != Before::Closed)
        openInPlace(method == QLatin1String("Camera_TakePicture") ? settings : QString(),
                    before == Before::WarmedUp, framePeriodMs);
    const Sim::CameraState start = Sim::state("uEye", 0);

    const MeanwhileOutcome outcome = callMeanwhile(
        m_served, method, method == QLatin1String("Camera_Open") ? QVariantList{settings} : QVariantList(),
        QStringLiteral("GUI_IsVisible"), {}, [this, framePeriodMs](const std::atomic<bool>& callDone) {
            // The camera's time passes only now.
            while (!callDone) {
                m_frames->advance(framePeriodMs);
                QThread::msleep(1);
            }
        });

    QVERIFY(outcome.answered);
    QVERIFY2(outcome.latencyMs < MeanwhileAnswerBoundMs,
             qPrintable(QStringLiteral("the other client waited %1 ms").arg(outcome.latencyMs)));
    QVERIFY2(resultOf(outcome.reply) == 0,
             qPrintable(outcome.reply.errorMessage() + QLatin1Char(' ') + QString::number(resultOf(outcome.reply))));
    Camera* camera = m_window->camera();
    QCOMPARE(camera->IsOpen(), method != QLatin1String("Camera_Close"));
    if (method == QLatin1String("Camera_TakePicture")) {
        QVERIFY(Sim::state("uEye", 0).pictures - start.pictures >= 20);
        Halcon::Hobject picture;
        QCOMPARE(camera->GetPicture(picture), Errors::Type_Error(0));
        QCOMPARE(pictureSize(picture), QSize(640, 480));
    } else if (settings == QLatin1String("second")) {
        QCOMPARE(Sim::openLog().back().device, std::string("4200"));
        QVERIFY(Sim::state("uEye", 1).open);
    } else if (settings == QLatin1String("brighter")) {
        // Answered once the open camera has the values.
        QCOMPARE(Sim::state("uEye", 0).exposure.D(), 20.0);
    } else {
        QCOMPARE(Sim::state("uEye", 0).open, method == QLatin1String("Camera_Open"));
    }
}

void tst_CameraCallsOverDBus::openOfAnOpenCameraAnswersItsOwnCode_data()
{
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("openAfter");
    // The camera closes for the other one, whose open fails: the open's own code.
    QTest::newRow("camera not there") << "4300" << 12 << false;
    // The other camera's open outlasts the bound: a time-out, the open going on.
    QTest::newRow("settle bound runs out") << "4200" << 18 << false;
}

// A client's Camera_Open(name) that names another camera to an open one is answered with what
// became of that camera's open.
void tst_CameraCallsOverDBus::openOfAnOpenCameraAnswersItsOwnCode()
{
    QFETCH(QString, serialNumber);
    QFETCH(int, result);
    QFETCH(bool, openAfter);
    Sim::Camera slowToOpen = kSecond;
    slowToOpen.openMs = 1000000000;
    Sim::setCameras("uEye", {kFirst, slowToOpen});
    Camera_Timing timing;
    timing.settleBound = 2000;
    Camera_Timing::set(timing);
    QVERIFY(makeWindow(true));
    writeSettings(QStringLiteral("other"), [&](Camera_Settings_Data& data) {
        data.Device.CameraSerialNumber = serialNumber;
        data.Device.ConnectionMode = 1;
    });
    openInPlace(QString(), false, 1000);
    // The slow open ends before the window goes, whatever failed.
    const auto openEnds = qScopeGuard([this] { m_frames->advance(2000000000); });

    const MeanwhileOutcome outcome = callMeanwhile(
        m_served, QStringLiteral("Camera_Open"), {QStringLiteral("other")}, QStringLiteral("GUI_IsVisible"), {},
        [this](const std::atomic<bool>& callDone) {
            while (!callDone) {
                m_frames->advance(1000);
                QThread::msleep(1);
            }
        });

    QVERIFY(outcome.answered);
    QCOMPARE(resultOf(outcome.reply), result);
    QCOMPARE(m_window->camera()->IsOpen(), openAfter);
}

void tst_CameraCallsOverDBus::openWithAMissingCameraFile_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("closed camera") << false;
    QTest::newRow("open camera") << true;
}

// Settings whose camera configuration file is not there: the same code whether the camera was
// open or closed, and the camera left closed, as a failed open leaves it; the editor holds
// the client's settings.
void tst_CameraCallsOverDBus::openWithAMissingCameraFile()
{
    QFETCH(bool, open);
    Sim::setFramePacing(false);
    QVERIFY(makeWindow(true));
    writeSettings(QStringLiteral("absentfile"), [](Camera_Settings_Data& data) {
        data.Device.UseCameraIniFile = true;
        data.Device.CameraIniFile = QStringLiteral("settings/camera/absent.ini");
    });
    if (open)
        openInPlace(QString(), false, 1000);

    QCOMPARE(resultOf(callAsClient(QStringLiteral("Camera_Open"), {QStringLiteral("absentfile")})), 30);
    QVERIFY(!m_window->camera()->IsOpen());
    QCOMPARE(m_window->cameraSettingsGui()->settingsFileName(), settingsFile(QStringLiteral("absentfile")));
}

void tst_CameraCallsOverDBus::lastClientsReleaseLeavesItsCallAnswered_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<Before>("before");
    // What holds the call: the camera's frames (until the release), a picture file's read or
    // write (likewise), or the aid's own bound.
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("result");
    QTest::newRow("picture averaged from 20") << "Camera_TakePicture" << QVariantList() << Before::WarmedUp
                                              << "frames" << 0;
    QTest::newRow("open of a camera that takes 5 s") << "Camera_Open" << QVariantList{QString()} << Before::Closed
                                                     << "frames" << 0;
    QTest::newRow("picture read") << "Camera_LoadPicture" << QVariantList{DemoPicture} << Before::Closed << "read"
                                  << 0;
    QTest::newRow("picture written") << "Camera_SavePicture" << QVariantList{"saved.png", "png", 50}
                                     << Before::Closed << "write" << 0;
    QTest::newRow("aid wait without a camera") << "GUI_LiveView_CameraFocus_GetCurrentValue" << QVariantList()
                                               << Before::Closed << "" << 15;
}

// The only client releases its object while its call waits: the server ends with its last
// object, and the call still runs on and is answered with its own code before it does.
void tst_CameraCallsOverDBus::lastClientsReleaseLeavesItsCallAnswered()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(Before, before);
    QFETCH(QString, held);
    QFETCH(int, result);
    if (method == QLatin1String("Camera_Open"))
        Sim::setCameras("uEye", {Sim::Camera{"SIM-U5M-C", "1", "4102012345", 640, 480, true, "", "", 5000}});
    Camera_LiveView_Timing aidTiming = Camera_LiveView_Timing::current();
    aidTiming.waitTimeout = 2000;
    Camera_LiveView_Timing::set(aidTiming);
    QVERIFY(makeWindow(true));
    writeSettings(QStringLiteral("slow"), [](Camera_Settings_Data& data) {
        data.Picture.Multiples = 20;
        data.Settings.FrameRate = 0.5;
        data.Settings.FrameRateMaxMode = false;
    });
    if (before == Before::WarmedUp)
        openInPlace(QStringLiteral("slow"), true, 2000);
    if (method == QLatin1String("Camera_SavePicture")) {
        QCOMPARE(m_window->Camera_LoadPicture(DemoPicture), Errors::Type_Error(0));
        arguments[0] = m_pictures.filePath(arguments[0].toString());
        m_hold = std::make_unique<HeldPictureRead>(arguments[0].toString(), HeldPictureRead::Write);
    } else if (held == QLatin1String("read")) {
        m_hold = std::make_unique<HeldPictureRead>(QStringLiteral("Demo_Plate_gray.tif"));
    }
    // The server's end, as the program's: the event loop quits, then the calls still waiting
    // are ended.
    std::atomic<bool> quit{false};
    setApplicationQuitFunction([&quit] { quit = true; });
    setApplicationRunning(true);
    const auto restore = qScopeGuard([] {
        setApplicationRunning(false);
        setApplicationQuitFunction({});
        Camera_LiveView_Timing::set(Camera_LiveView_Timing());
        QAxFactory::startServer(QAxFactory::MultipleInstances);
    });

    QDBusMessage reply;
    std::atomic<bool> released{false};
    const QDBusConnection connection = m_served.bus().connect(QStringLiteral("last client"));
    std::unique_ptr<TestThread> client(new TestThread([&] {
        Automation_Client automation(connection, 120000);
        QString error;
        if (!automation.attach(
                Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
                QStringLiteral("COM_Class"), error))
            return;
        QDBusMessage call
            = QDBusMessage::createMethodCall(automation.serverName(), automation.objectPath(), QString(), method);
        call.setArguments(arguments);
        QDBusPendingCall pending = connection.asyncCall(call, 120000);
        if (m_hold) {
            m_hold->waitBegun(60000);
        } else {
            // Behind the call on the same connection: back once the call was taken up.
            connection.call(QDBusMessage::createMethodCall(automation.serverName(), automation.objectPath(),
                                                           QString(), QStringLiteral("GUI_IsVisible")),
                            QDBus::Block, 30000);
        }
        automation.release(error);
        released = true;
        pending.waitForFinished();
        reply = pending.reply();
    }));
    client->start();
    bool ended = false;
    while (!client->wait(1)) {
        QCoreApplication::processEvents();
        if (released) {
            if (held == QLatin1String("frames"))
                m_frames->advance(2000);
            else if (m_hold)
                m_hold->release();
        }
        if (quit && !ended) {
            ended = true;
            Automation_Call::endAll();
        }
    }

    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorName() + QLatin1Char(' ') + reply.errorMessage()));
    QCOMPARE(resultOf(reply), result);
    QTRY_VERIFY_WITH_TIMEOUT(quit, 10000);
}

// A client's Camera_Open with new values for the camera ends another client's picture under
// way: the picture is answered 17 and leaves none, the camera takes the values.
void tst_CameraCallsOverDBus::openDuringAPictureEndsIt()
{
    QVERIFY(makeWindow(true));
    writeSettings(QStringLiteral("slow"), [](Camera_Settings_Data& data) {
        data.Picture.Multiples = 20;
        data.Settings.FrameRate = 0.5;
        data.Settings.FrameRateMaxMode = false;
    });
    writeSettings(QStringLiteral("brighter"), [](Camera_Settings_Data& data) {
        data.Picture.Multiples = 20;
        data.Settings.FrameRate = 0.5;
        data.Settings.FrameRateMaxMode = false;
        data.Settings.ExposureTime = 20.0;
    });
    openInPlace(QStringLiteral("slow"), true, 2000);
    const Sim::CameraState start = Sim::state("uEye", 0);

    const QString service = Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class"));
    QDBusMessage picture;
    QDBusMessage open;
    QSemaphore takenUp;
    std::atomic<bool> asked{false};
    const QDBusConnection pictureConnection = m_served.bus().connect(QStringLiteral("picture client"));
    const QDBusConnection openConnection = m_served.bus().connect(QStringLiteral("open client"));
    std::unique_ptr<TestThread> pictureClient(new TestThread([&] {
        Automation_Client client(pictureConnection, 120000);
        QString error;
        if (!client.attach(service, QStringLiteral("COM_Class"), error))
            return;
        QDBusPendingCall pending = pictureConnection.asyncCall(QDBusMessage::createMethodCall(
            client.serverName(), client.objectPath(), QString(), QStringLiteral("Camera_TakePicture")));
        // Behind the picture on the same connection: back once the picture was taken up.
        pictureConnection.call(QDBusMessage::createMethodCall(client.serverName(), client.objectPath(), QString(),
                                                              QStringLiteral("GUI_IsVisible")),
                               QDBus::Block, 30000);
        takenUp.release();
        pending.waitForFinished();
        picture = pending.reply();
        client.release(error);
    }));
    std::unique_ptr<TestThread> openClient(new TestThread([&] {
        Automation_Client client(openConnection, 120000);
        QString error;
        if (!client.attach(service, QStringLiteral("COM_Class"), error) || !takenUp.tryAcquire(1, 60000))
            return;
        asked = true;
        open = client.call(QStringLiteral("Camera_Open"), {QStringLiteral("brighter")});
        client.release(error);
    }));
    pictureClient->start();
    openClient->start();
    while (!pictureClient->wait(1) || !openClient->wait(1)) {
        QCoreApplication::processEvents();
        // The camera's time passes once the open was asked for.
        if (asked)
            m_frames->advance(2000);
    }

    QCOMPARE(resultOf(open), 0);
    QCOMPARE(resultOf(picture), 17);
    QVERIFY(Sim::state("uEye", 0).pictures - start.pictures < 20);
    QCOMPARE(Sim::state("uEye", 0).exposure.D(), 20.0);
    Halcon::Hobject none;
    QCOMPARE(m_window->camera()->GetPicture(none), Errors::Type_Error(15));
}

void tst_CameraCallsOverDBus::operatorsCameraPictureLeavesTheWindowGoing_data()
{
    QTest::addColumn<bool>("open");
    // Opened for the picture and closed again after it, or open already.
    QTest::newRow("closed camera") << false;
    QTest::newRow("open camera") << true;
}

// The operator's Read from Camera, averaged from 20 at 0.5 frames/s (40 s of the camera's time,
// held until another client's call came back and the window repainted): the window repaints
// and shows that it is busy, and every client is answered, while the camera works.
void tst_CameraCallsOverDBus::operatorsCameraPictureLeavesTheWindowGoing()
{
    QFETCH(bool, open);
    QVERIFY(makeWindow(false));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    writeSettings(QStringLiteral("slow"), [](Camera_Settings_Data& data) {
        data.Picture.Multiples = 20;
        data.Settings.FrameRate = 0.5;
        data.Settings.FrameRateMaxMode = false;
    });
    if (open) {
        openInPlace(QStringLiteral("slow"), true, 2000);
    } else {
        Camera_Settings_Data& record = m_window->cameraSettings()->data();
        record.Picture.Multiples = 20;
        record.Settings.FrameRate = 0.5;
        record.Settings.FrameRateMaxMode = false;
    }
    const qint64 before = Sim::state("uEye", 0).grabAttempts;
    std::atomic<bool> repainted{false};
    std::atomic<bool> pictureIn{false};
    bool busyShown = false;
    int paints = 0;
    ObjectEventCounter counter(m_window, QEvent::Paint, paints);

    // Once the camera has begun to work for the picture, another client calls; the camera's
    // time passes only once that call came back and the window repainted (or after a guard).
    OtherClientAnswer answer;
    std::unique_ptr<TestThread> other = otherClient(
        m_served, QStringLiteral("GUI_IsVisible"),
        [before] {
            QDeadlineTimer guard(60000);
            while (Sim::state("uEye", 0).grabAttempts == before && !guard.hasExpired())
                QThread::msleep(1);
            return !guard.hasExpired();
        },
        [this, &repainted, &pictureIn] {
            QDeadlineTimer guard(30000);
            while (!repainted && !guard.hasExpired())
                QThread::msleep(1);
            guard.setRemainingTime(120000);
            while (!pictureIn && !guard.hasExpired()) {
                m_frames->advance(2000);
                QThread::msleep(1);
            }
        },
        answer);
    other->start();
    QTimer::singleShot(0, m_window, [this] { m_window->form()->m_QAction_Toolbar_PictureFromCamera->trigger(); });
    int paintsAsked = -1;
    while (!other->wait(1)) {
        QCoreApplication::processEvents();
        if (answer.latencyMs >= 0 && paintsAsked < 0) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busyShown = cursor && cursor->shape() == Qt::BusyCursor;
            paintsAsked = paints;
            m_window->update();
        }
        repainted = paintsAsked >= 0 && paints > paintsAsked;
        pictureIn = Automation_Call::waitingCount() == 0 && Sim::state("uEye", 0).grabAttempts - before >= 20;
    }

    QVERIFY(answer.answered);
    QVERIFY2(answer.latencyMs < MeanwhileAnswerBoundMs,
             qPrintable(QStringLiteral("the other client waited %1 ms").arg(answer.latencyMs.load())));
    QVERIFY(repainted);
    QVERIFY(busyShown);
    QTRY_VERIFY_WITH_TIMEOUT(!QGuiApplication::overrideCursor(), 10000);
    for (const MessageBox_Helper::Request& box : std::as_const(m_served.answers.boxes))
        QVERIFY2(box.title != QLatin1String("Camera error"), qPrintable(box.text));
    Halcon::Hobject picture;
    QCOMPARE(m_window->camera()->GetPicture(picture), Errors::Type_Error(0));
    QCOMPARE(pictureSize(picture), QSize(640, 480));
    QCOMPARE(m_window->camera()->IsOpen(), open);
}

// The operator's Read from Camera opens the closed camera for its picture; a client's
// Camera_Open meanwhile, answered 0, makes it the client's: the camera stays open after the
// operator's picture, and the client's next picture is taken. The camera's time passes only
// once the client's open came back.
void tst_CameraCallsOverDBus::clientsOpenDuringOperatorsPictureKeepsTheCamera()
{
    QVERIFY(makeWindow(false));
    Camera* camera = m_window->camera();
    QSemaphore openNow;
    std::atomic<int> opened{-1};
    std::atomic<bool> operatorsPictureIn{false};
    std::atomic<int> stillOpen{-1};
    std::atomic<int> picture{-1};
    const QDBusConnection connection = m_served.bus().connect(QStringLiteral("opening client"));
    std::unique_ptr<TestThread> client(new TestThread([&] {
        Automation_Client automation(connection, 120000);
        QString error;
        if (!automation.attach(
                Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
                QStringLiteral("COM_Class"), error)
            || !openNow.tryAcquire(1, 60000))
            return;
        opened = resultOf(automation.call(QStringLiteral("Camera_Open"), {QString()}));
        QDeadlineTimer guard(120000);
        while (!operatorsPictureIn && !guard.hasExpired())
            QThread::msleep(1);
        const QDBusMessage isOpen = automation.call(QStringLiteral("Camera_IsOpen"));
        if (resultOf(isOpen) == 0 && isOpen.arguments().size() == 2)
            stillOpen = isOpen.arguments().at(1).toBool() ? 1 : 0;
        picture = resultOf(automation.call(QStringLiteral("Camera_TakePicture")));
        automation.release(error);
    }));
    client->start();
    QTimer::singleShot(0, m_window, [this] { m_window->form()->m_QAction_Toolbar_PictureFromCamera->trigger(); });
    bool asked = false;
    while (!client->wait(1)) {
        QCoreApplication::processEvents();
        if (!asked && camera->IsOpen()) {
            asked = true;
            openNow.release();
        }
        if (opened < 0)
            continue;
        m_frames->advance(1000);
        if (!operatorsPictureIn && Automation_Call::waitingCount() == 0 && !QGuiApplication::overrideCursor())
            operatorsPictureIn = true;
    }

    QVERIFY(asked);
    QCOMPARE(opened.load(), 0);
    QVERIFY(operatorsPictureIn);
    for (const MessageBox_Helper::Request& box : std::as_const(m_served.answers.boxes))
        QVERIFY2(box.title != QLatin1String("Camera error"), qPrintable(box.text));
    QCOMPARE(stillOpen.load(), 1);
    QCOMPARE(picture.load(), 0);
    QVERIFY(camera->IsOpen());
}

// The operator's Camera Connect returns at once while the camera opens: the window shows that
// it is busy, clients are answered, and the camera opens on its own time.
void tst_CameraCallsOverDBus::operatorsCameraConnectDoesNotWait()
{
    Sim::setCameras("uEye", {Sim::Camera{"SIM-U5M-C", "1", "4102012345", 640, 480, true, "", "", 5000}});
    QVERIFY(makeWindow(false));
    QAction* connectAction = m_window->form()->m_QAction_Toolbar_CameraConnect;
    // Should the command wait in place, this lets the camera's time pass.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [this] { m_frames->advance(1000000); });
    guard.start(20000);

    connectAction->trigger();
    QVERIFY(!m_window->camera()->IsOpen());
    const QCursor* cursor = QGuiApplication::overrideCursor();
    QVERIFY(cursor && cursor->shape() == Qt::BusyCursor);
    QCOMPARE(resultOf(callAsClient(QStringLiteral("GUI_IsVisible"), {})), 0);
    QVERIFY(!m_window->camera()->IsOpen());

    QTRY_VERIFY_WITH_TIMEOUT((m_frames->advance(1000), m_window->camera()->IsOpen() && !QGuiApplication::overrideCursor()),
                             10000);
    QTRY_COMPARE(connectAction->text(), QStringLiteral("Camera Disconnect"));
    connectAction->trigger();
    // The close ends the warm-up after its frame.
    QTRY_VERIFY_WITH_TIMEOUT((m_frames->advance(1000), !m_window->camera()->IsOpen() && !QGuiApplication::overrideCursor()),
                             10000);
    QVERIFY(m_served.answers.boxes.isEmpty());
}

void tst_CameraCallsOverDBus::settingsBoxForAClientLeavesOtherClientsGoing_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("title");
    // Yes, No, or Cancel for the client's release of its object while the box is shown.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("camera settings saved first") << "Camera_Open" << "brighter" << "Save camera settings ..."
                                                 << int(QMessageBox::Yes) << 0;
    QTest::newRow("camera settings not saved") << "Camera_Open" << "brighter" << "Save camera settings ..."
                                               << int(QMessageBox::No) << 0;
    QTest::newRow("camera settings, client gone") << "Camera_Open" << "brighter" << "Save camera settings ..."
                                                  << int(QMessageBox::Cancel) << 0;
    QTest::newRow("colony settings before an analysis") << "AnalyseColonies_Start" << "Demo_Plate_gray"
                                                        << "Save" << int(QMessageBox::No) << 0;
    QTest::newRow("stitcher settings before a stitch") << "ImageStitcher_Start" << "Demo_QTray-Plate" << "Save"
                                                       << int(QMessageBox::No)
                                                       << int(AppErrors::InvalidImageStitcherPictureCount);
}

// Stand-alone the operator is asked about modified settings before a client's settings
// replace them: the box waits for him while every other client is answered, and its end (an
// answer, or the client's going) answers the call.
void tst_CameraCallsOverDBus::settingsBoxForAClientLeavesOtherClientsGoing()
{
    QFETCH(QString, method);
    QFETCH(QString, settings);
    QFETCH(QString, title);
    QFETCH(int, answer);
    QFETCH(int, result);
    QVERIFY(makeWindow(false));
    // The operator answers the boxes himself.
    MessageBox_Helper::setAnswerFunction({});
    MessageBox_Helper::setDialogFunction({});
    Sim::setFramePacing(false);
    writeSettings(QStringLiteral("brighter"), [](Camera_Settings_Data& data) { data.Settings.ExposureTime = 20.0; });
    // Edited since they were loaded.
    const QString cameraFile = m_window->cameraSettingsGui()->settingsFileName();
    const QByteArray storedCamera = MainWindowFixture::readFile(cameraFile);
    m_window->cameraSettings()->data().Settings.ExposureTime = 33.0;
    m_window->cameraSettings()->SetCustom(Camera_Settings::CustomSignal_Modified, QVariant(true));
    m_window->colonySettings()->emitCustom(ColonySettings::CustomSignal_ModifiedChanged, QVariant(true));
    m_window->imageStitcherSettings()->emitCustom(ImageStitcherSettings::CustomSignal_ModifiedChanged, QVariant(true));
    QCOMPARE(m_window->Camera_LoadPicture(DemoPicture), Errors::Type_Error(0));
    // A box held in a loop of its own would hold the test too: a guard ends it.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] {
        if (QMessageBox* box = shownBox())
            box->reject();
    });
    guard.start(30000);

    QDBusMessage reply;
    std::atomic<bool> replied{false};
    QSemaphore goNow;
    const QDBusConnection connection = m_served.bus().connect(QStringLiteral("asking client"));
    std::unique_ptr<TestThread> caller(new TestThread([&] {
        Automation_Client client(connection, 120000);
        QString error;
        if (client.attach(Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
                          QStringLiteral("COM_Class"), error)) {
            QDBusMessage call
                = QDBusMessage::createMethodCall(client.serverName(), client.objectPath(), QString(), method);
            call.setArguments({settings});
            QDBusPendingCall pending = connection.asyncCall(call, 120000);
            if (answer == QMessageBox::Cancel && goNow.tryAcquire(1, 60000))
                client.release(error);
            pending.waitForFinished();
            reply = pending.reply();
            client.release(error);
        }
        replied = true;
    }));
    const auto joined = qScopeGuard([&] {
        goNow.release();
        while (!caller->wait(10))
            QCoreApplication::processEvents();
    });
    caller->start();
    QTRY_VERIFY_WITH_TIMEOUT(shownBox() != nullptr, 20000);
    QMessageBox* box = shownBox();
    QCOMPARE(box->windowTitle(), title);
    QVERIFY(!replied);

    QElapsedTimer clock;
    clock.start();
    const QDBusMessage other = callAsClient(QStringLiteral("GUI_IsVisible"), {});
    const qint64 waited = clock.elapsed();
    QCOMPARE(resultOf(other), 0);
    QVERIFY2(waited < MeanwhileAnswerBoundMs, qPrintable(QStringLiteral("the other client waited %1 ms").arg(waited)));
    QVERIFY(shownBox() == box);
    QVERIFY(!replied);

    if (answer == QMessageBox::Cancel)
        goNow.release();
    else
        box->button(QMessageBox::StandardButton(answer))->click();
    QTRY_VERIFY_WITH_TIMEOUT(replied, 60000);
    QCOMPARE(resultOf(reply), result);
    QVERIFY(!shownBox());
    if (method != QLatin1String("Camera_Open"))
        return;
    // The client's settings are loaded; the edited ones went to their file only on Yes.
    QCOMPARE(m_window->cameraSettingsGui()->settingsFileName(), settingsFile(settings));
    QCOMPARE(m_window->cameraSettings()->data().Settings.ExposureTime, 20.0);
    Camera_Settings stored;
    QVERIFY(stored.LoadFromFile(cameraFile));
    QCOMPARE(stored.data().Settings.ExposureTime, answer == QMessageBox::Yes ? 33.0 : 200.0);
    if (answer != QMessageBox::Yes)
        QCOMPARE(MainWindowFixture::readFile(cameraFile), storedCamera);
}

// The largest picture a client may have read is read and decoded elsewhere: the read is held
// until another client's call came back.
void tst_CameraCallsOverDBus::largestPictureIsReadElsewhere()
{
    QVERIFY(makeWindow(true));
    m_hold = std::make_unique<HeldPictureRead>(QStringLiteral("largest.png"));
    const MeanwhileOutcome outcome = callMeanwhile(
        m_served, QStringLiteral("Camera_LoadPicture"), {m_largest}, QStringLiteral("GUI_IsVisible"),
        [this] { return m_hold->waitBegun(60000); }, [this](const std::atomic<bool>&) { m_hold->release(); });

    QVERIFY(outcome.answered);
    QVERIFY2(outcome.latencyMs < MeanwhileAnswerBoundMs,
             qPrintable(QStringLiteral("the other client waited %1 ms").arg(outcome.latencyMs)));
    QVERIFY2(m_hold->thread() != QThread::currentThread(), "the picture was read in the GUI thread");
    QCOMPARE(resultOf(outcome.reply), 0);
    Halcon::Hobject picture;
    QCOMPARE(m_window->camera()->GetPicture(picture), Errors::Type_Error(0));
    QCOMPARE(pictureSize(picture), QSize(10000, 10000));
}

void tst_CameraCallsOverDBus::picturesBeyondTheBoundAreRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QSize>("declared");
    QTest::addColumn<int>("sizePercent");
    QTest::addColumn<int>("result");
    // The bound itself is read (largestPictureIsReadElsewhere).
    QTest::newRow("read of 10001 x 10000") << "Camera_LoadPicture" << QSize(10001, 10000) << 0 << 104;
    QTest::newRow("read of 10000 x 10001") << "Camera_LoadPicture" << QSize(10000, 10001) << 0 << 104;
    QTest::newRow("write of 2000 x 2000 at 503 %") << "Camera_SavePicture" << QSize() << 503 << 104;
}

void tst_CameraCallsOverDBus::picturesBeyondTheBoundAreRefused()
{
    QFETCH(QString, method);
    QFETCH(QSize, declared);
    QFETCH(int, sizePercent);
    QFETCH(int, result);
    QVERIFY(makeWindow(true));
    QImage shown(2000, 2000, QImage::Format_Grayscale8);
    shown.fill(120);
    const QString shownFile = m_pictures.filePath(QStringLiteral("shown.png"));
    QVERIFY(shown.save(shownFile, "PNG"));
    QCOMPARE(m_window->Camera_LoadPicture(shownFile), Errors::Type_Error(0));

    const QString target = m_pictures.filePath(QStringLiteral("refused.bmp"));
    QFile::remove(target);
    QDBusMessage reply;
    if (method == QLatin1String("Camera_LoadPicture")) {
        QVERIFY(writeDeclaredBitmap(target, declared.width(), declared.height()));
        reply = callAsClient(method, {target});
    } else {
        reply = callAsClient(method, {target, QStringLiteral("bmp"), sizePercent});
        QVERIFY(!QFileInfo::exists(target));
    }
    QCOMPARE(resultOf(reply), result);
    // The camera's picture is the one it had.
    Halcon::Hobject picture;
    QCOMPARE(m_window->camera()->GetPicture(picture), Errors::Type_Error(0));
    QCOMPARE(pictureSize(picture), QSize(2000, 2000));
}

QTEST_MAIN(tst_CameraCallsOverDBus)
#include "tst_CameraCallsOverDBus.moc"

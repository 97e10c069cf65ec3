#include "AutomationState.h"
#include "Automation_BusNames.h"
#include "Automation_Call.h"
#include "Automation_Client.h"
#include "Camera.h"
#include "Camera_Settings.h"
#include "ServedWindow.h"

#include <SimulatedCameras.h>
#include <TestThread.h>

#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace Sim = Halcon::SimulatedCameras;

namespace {

int resultOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toInt()
        : -1;
}

QString serviceName()
{
    return Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class"));
}

// Holds the calling thread until flag holds or a generous guard ran out; whether it held.
bool waitFor(const std::atomic<bool>& flag)
{
    QDeadlineTimer guard(120000);
    while (!flag && !guard.hasExpired())
        QThread::msleep(1);
    return flag;
}

} // namespace

// The end of a server whose last client released its object while a call of its was still
// under way, with a window served on a private bus as the program serves it: the server
// keeps its names until it ends, so that a client that comes meanwhile is served here.
class tst_ServerEndOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void clientThatComesWhileTheServerEndsIsServed();

private:
    ServedWindow m_served;
};

void tst_ServerEndOverDBus::initTestCase()
{
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
}

void tst_ServerEndOverDBus::cleanupTestCase()
{
    m_served.endServer();
}

// The last client's picture waits for the camera's frames, which come only once a new client
// that came after the release got its object and an answer. The new client is served by the
// same server, the end is called off while it holds its object, and the server ends once it
// released it.
void tst_ServerEndOverDBus::clientThatComesWhileTheServerEndsIsServed()
{
    Sim::reset();
    Sim::setCameras("uEye", {Sim::Camera{"SIM-U5M-C", "1", "4102012345", 640, 480, true, "", "", 0}});
    const auto frames = std::make_shared<Sim::ManualClock>();
    Sim::setFrameClock(frames);
    QVERIFY(m_served.makeWindow(true));
    // A picture of 20 at 0.5 frames/s: 40 s of the camera's time, which the test holds.
    Camera_Settings_Data& record = m_served.window->cameraSettings()->data();
    record.Picture.Multiples = 20;
    record.Settings.FrameRate = 0.5;
    record.Settings.FrameRateMaxMode = false;
    std::atomic<bool> quit{false};
    setApplicationQuitFunction([&quit] { quit = true; });
    setApplicationRunning(true);
    const auto restore = qScopeGuard([this] {
        setApplicationRunning(false);
        setApplicationQuitFunction({});
        QAxFactory::startServer(QAxFactory::MultipleInstances);
        Sim::setFramePacing(false);
        m_served.endWindow();
        Sim::reset();
    });
    Camera* camera = m_served.window->camera();
    QCOMPARE(MainWindowFixture::answerOf([this] { return int(m_served.window->Camera_Open(QString())); }), 0);
    QTRY_VERIFY_WITH_TIMEOUT((frames->advance(2000), camera->GetState() == Camera::State_Running), 60000);

    std::atomic<bool> released{false};
    std::atomic<bool> pictureAnswered{false};
    std::atomic<bool> newClientServed{false};
    QString lastServer;
    QDBusMessage picture;
    const QDBusConnection lastConnection = m_served.bus().connect(QStringLiteral("last client"));
    std::unique_ptr<TestThread> last(new TestThread([&] {
        const auto done = qScopeGuard([&] { released = true; });
        Automation_Client client(lastConnection, 120000);
        QString error;
        if (!client.attach(serviceName(), QStringLiteral("COM_Class"), error))
            return;
        lastServer = client.serverName();
        QDBusPendingCall pending = lastConnection.asyncCall(
            QDBusMessage::createMethodCall(client.serverName(), client.objectPath(), QString(),
                                           QStringLiteral("Camera_TakePicture")),
            120000);
        // Behind the picture on the same connection: back once the picture was taken up.
        lastConnection.call(QDBusMessage::createMethodCall(client.serverName(), client.objectPath(), QString(),
                                                           QStringLiteral("GUI_IsVisible")),
                            QDBus::Block, 30000);
        client.release(error);
        released = true;
        pending.waitForFinished();
        picture = pending.reply();
        pictureAnswered = true;
    }));

    bool attached = false;
    QString newServer;
    int answer = -1;
    bool pictureAnsweredBefore = true;
    int answerAfterPicture = -1;
    bool quitBeforeRelease = true;
    const QDBusConnection newConnection = m_served.bus().connect(QStringLiteral("new client"));
    std::unique_ptr<TestThread> next(new TestThread([&] {
        const auto done = qScopeGuard([&] { newClientServed = true; });
        if (!waitFor(released))
            return;
        Automation_Client client(newConnection, 120000);
        QString error;
        attached = client.attach(serviceName(), QStringLiteral("COM_Class"), error);
        if (!attached) {
            qWarning("new client: %s", qPrintable(error));
            return;
        }
        newServer = client.serverName();
        answer = resultOf(client.call(QStringLiteral("GUI_IsVisible")));
        pictureAnsweredBefore = pictureAnswered;
        newClientServed = true;
        if (!waitFor(pictureAnswered))
            return;
        answerAfterPicture = resultOf(client.call(QStringLiteral("GUI_IsVisible")));
        quitBeforeRelease = quit;
        client.release(error);
    }));
    last->start();
    next->start();
    while (!last->wait(1) || !next->wait(1)) {
        QCoreApplication::processEvents();
        // The camera's time passes only once the new client was served.
        if (newClientServed)
            frames->advance(2000);
    }

    QVERIFY(attached);
    QCOMPARE(newServer, lastServer);
    QCOMPARE(answer, 0);
    QVERIFY2(!pictureAnsweredBefore, "the last client's picture was answered before the new client came");
    QCOMPARE(resultOf(picture), 0);
    QCOMPARE(answerAfterPicture, 0);
    QVERIFY(!quitBeforeRelease);
    QTRY_VERIFY_WITH_TIMEOUT(quit, 10000);
    QCOMPARE(automationObjectCount(), 0);
}

QTEST_MAIN(tst_ServerEndOverDBus)
#include "tst_ServerEndOverDBus.moc"

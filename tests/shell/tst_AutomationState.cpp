#include "AutomationState.h"
#include "Automation_BusNames.h"
#include "Automation_Server.h"
#include "COM_Class.h"
#include "FakeAutomationOperations.h"
#include "Halcon_AsynchronImageSave.h"
#include "Halcon_PictureSpool.h"
#include "PrivateSessionBus.h"
#include "QAxDefaultFactory.h"

#include <HalconTestPictures.h>

#include <QDBusConnectionInterface>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

// What the release of the last automation object decides, with a real server on a bus of
// the test's own to see whether the class is offered again.
class tst_AutomationState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void lastReleaseDecidesTheEnd_data();
    void lastReleaseDecidesTheEnd();
    void onlyTheLastReleaseCounts();
    void endWaitsForThePictures_data();
    void endWaitsForThePictures();
    void endAfterTheOperatorTakesBackTheClientsName();
    void releaseWaitsForTheNameAnotherTook();
    void serverNoClientHoldsEnds_data();
    void serverNoClientHoldsEnds();

private:
    // A saver with a picture queued behind a wait of ten minutes; false when none could be.
    bool queuePicture(Halcon_AsynchronImageSave& saver, const QTemporaryDir& folder, QString& file);
    // Waits until every picture queued is written, after the end's own wait, which came first.
    static bool allWritten();
    // The program started by hand, its window shown and its loop running; whether it offers.
    bool startByHand();

    PrivateSessionBus m_bus;
    std::unique_ptr<Automation_Server> m_server;
    FakeAutomationOperations m_window;
    int m_quits = 0;
};

void tst_AutomationState::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
    m_server = std::make_unique<Automation_Server>(createAxFactory(), m_bus.connect(QStringLiteral("server")));
    setApplicationQuitFunction([this] { ++m_quits; });
}

void tst_AutomationState::cleanup()
{
    setApplicationRunning(false);
    setAutomationMainWindow(nullptr);
    setAutomationServer(false);
    m_server->setStartedAsServer(false);
    m_server->stop();
    m_quits = 0;
    QCOMPARE(automationObjectCount(), 0);
}

void tst_AutomationState::lastReleaseDecidesTheEnd_data()
{
    QTest::addColumn<bool>("startedAsServer");
    QTest::addColumn<int>("window"); // 0 none, 1 shown, 2 hidden
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("quits");
    QTest::addColumn<bool>("offeredAfter");

    QTest::newRow("started server") << true << 2 << true << 1 << false;
    QTest::newRow("started server, window shown") << true << 1 << true << 1 << false;
    QTest::newRow("stand-alone, window closed by the operator") << false << 2 << true << 1 << false;
    QTest::newRow("stand-alone, window shown") << false << 1 << true << 0 << true;
    QTest::newRow("stand-alone, no window yet") << false << 0 << true << 0 << true;
    // After the event loop the release only counts: nothing is revoked or offered, nobody
    // quits a loop that has ended.
    QTest::newRow("started server, loop ended") << true << 2 << false << 0 << true;
    QTest::newRow("stand-alone, loop ended") << false << 2 << false << 0 << true;
}

void tst_AutomationState::lastReleaseDecidesTheEnd()
{
    QFETCH(bool, startedAsServer);
    QFETCH(int, window);
    QFETCH(bool, running);
    QFETCH(int, quits);
    QFETCH(bool, offeredAfter);

    m_server->setStartedAsServer(startedAsServer);
    setAutomationServer(startedAsServer);
    QVERIFY(m_server->start(QAxFactory::MultipleInstances));
    m_window.hidden = window == 2;
    setAutomationMainWindow(window == 0 ? nullptr : &m_window);
    setApplicationRunning(running);

    auto object = std::make_unique<COM_Class>();
    QCOMPARE(automationObjectCount(), 1);
    object.reset();
    QCOMPARE(automationObjectCount(), 0);
    QCOMPARE(m_quits, quits);
    QCOMPARE(m_server->isOffered(QStringLiteral("COM_Class")), offeredAfter);
}

void tst_AutomationState::onlyTheLastReleaseCounts()
{
    setAutomationServer(true);
    m_server->setStartedAsServer(true);
    QVERIFY(m_server->start(QAxFactory::MultipleInstances));
    setApplicationRunning(true);
    auto first = std::make_unique<COM_Class>();
    auto second = std::make_unique<COM_Class>();
    QCOMPARE(automationObjectCount(), 2);
    first.reset();
    QCOMPARE(m_quits, 0);
    QVERIFY(m_server->isOffered(QStringLiteral("COM_Class")));
    second.reset();
    QCOMPARE(m_quits, 1);
}

bool tst_AutomationState::queuePicture(Halcon_AsynchronImageSave& saver, const QTemporaryDir& folder, QString& file)
{
    const QString spool = folder.filePath(QStringLiteral(".picture.spool"));
    file = folder.filePath(QStringLiteral("picture.png"));
    if (Halcon_PictureSpool::write(spool, HalconTestPictures::gradientRgb(32, 24), QStringLiteral("png")) != 0)
        return false;
    saver.queueSpooled(spool, file, 600000);
    return true;
}

bool tst_AutomationState::startByHand()
{
    setAutomationServer(false);
    setApplicationRunning(true);
    m_window.hidden = false;
    setAutomationMainWindow(&m_window);
    return m_server->start(QAxFactory::SingleInstance);
}

bool tst_AutomationState::allWritten()
{
    const auto written = std::make_shared<bool>(false);
    Halcon_AsynchronImageSave::whenAllWritten([written] { *written = true; });
    return QTest::qWaitFor([written] { return *written; }, 120000);
}

void tst_AutomationState::endWaitsForThePictures_data()
{
    QTest::addColumn<bool>("byOperator");
    QTest::addColumn<bool>("clientAsks");
    QTest::newRow("started server") << false << false;
    QTest::newRow("started server, a client comes meanwhile") << false << true;
    QTest::newRow("the operator's end, a client asks meanwhile") << true << true;
}

// The end waits, with the names kept, until every picture queued is written; the pictures go
// without their wait meanwhile. A client that comes then to a started server gets its object,
// calls the end off and ends the server with its release; after the operator's end, it is told
// that the program ends.
void tst_AutomationState::endWaitsForThePictures()
{
    QFETCH(bool, byOperator);
    QFETCH(bool, clientAsks);
    const bool served = clientAsks && !byOperator;
    setAutomationServer(!byOperator);
    m_server->setStartedAsServer(!byOperator);
    QVERIFY(m_server->start(QAxFactory::MultipleInstances));
    setApplicationRunning(true);
    const QString key = QStringLiteral("COM_Class");
    const QString client = m_bus.connect(QStringLiteral("client")).baseService();
    QTemporaryDir folder;
    Halcon_AsynchronImageSave saver;
    QString picture;
    QVERIFY(queuePicture(saver, folder, picture));

    if (byOperator)
        endApplication();
    else
        std::make_unique<COM_Class>().reset();
    QCOMPARE(m_quits, 0);
    QCOMPARE(m_server->isOffered(key), !byOperator);
    Automation_Server::Answer answer;
    if (clientAsks) {
        answer = m_server->createObject(key, client);
        QCOMPARE(answer.errorName,
                 byOperator ? Automation_BusNames::errorName(Automation_BusNames::Error::Ending) : QString());
        QCOMPARE(automationObjectCount(), served ? 1 : 0);
    }

    QVERIFY(allWritten());
    QVERIFY(QFileInfo::exists(picture));
    QCOMPARE(m_quits, served ? 0 : 1);
    QCOMPARE(m_server->isOffered(key), served);
    if (served) {
        QVERIFY(m_server->release(answer.objectPath, client).errorName.isEmpty());
        QCOMPARE(m_quits, 1);
        QVERIFY(!m_server->isOffered(key));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

// A program started by hand gave its single-use name to its client. The client's release after
// the operator closed the window ends the program: until the pictures are written the program
// holds that name again, so a client that asks by it meets this program, which tells it that it
// ends, and the bus starts no second one.
void tst_AutomationState::endAfterTheOperatorTakesBackTheClientsName()
{
    QVERIFY(startByHand());
    const QString key = QStringLiteral("COM_Class");
    const QString name = Automation_BusNames::serviceName(QStringLiteral("zelvorin"), key);
    const QDBusConnection clientConnection = m_bus.connect(QStringLiteral("client"));
    const QString client = clientConnection.baseService();
    const Automation_Server::Answer answer = m_server->createObject(key, client);
    QVERIFY(answer.errorName.isEmpty());
    QVERIFY(!clientConnection.interface()->isServiceRegistered(name).value());
    QTemporaryDir folder;
    Halcon_AsynchronImageSave saver;
    QString picture;
    QVERIFY(queuePicture(saver, folder, picture));

    m_window.hidden = true;
    QVERIFY(m_server->release(answer.objectPath, client).errorName.isEmpty());
    QCOMPARE(m_quits, 0);
    QCOMPARE(clientConnection.interface()->serviceOwner(name).value(), m_server->connection().baseService());
    QCOMPARE(m_server->createObject(key, client).errorName,
             Automation_BusNames::errorName(Automation_BusNames::Error::Ending));
    QCOMPARE(automationObjectCount(), 0);

    QVERIFY(allWritten());
    QVERIFY(QFileInfo::exists(picture));
    QCOMPARE(m_quits, 1);
    // The name goes only with the process.
    QCOMPARE(clientConnection.interface()->serviceOwner(name).value(), m_server->connection().baseService());
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

// A program started by hand gave its single-use name to its client, and a program the bus started
// took it for another client. The first client's release puts this program in the bus's queue for
// the name: it takes a client by its unique name at once, and owns the name again once the other
// program lets it go, so the next client by the name meets the operator's program.
void tst_AutomationState::releaseWaitsForTheNameAnotherTook()
{
    QVERIFY(startByHand());
    const QString key = QStringLiteral("COM_Class");
    const QString name = Automation_BusNames::serviceName(QStringLiteral("zelvorin"), key);
    const QString server = m_server->connection().baseService();
    QDBusConnection otherProgram = m_bus.connect(QStringLiteral("other program"));
    const QString client = m_bus.connect(QStringLiteral("client")).baseService();
    const auto disconnect = qScopeGuard([] {
        QDBusConnection::disconnectFromBus(QStringLiteral("other program"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    });
    const Automation_Server::Answer first = m_server->createObject(key, client);
    QVERIFY(first.errorName.isEmpty());
    QVERIFY(otherProgram.registerService(name));

    QVERIFY(m_server->release(first.objectPath, client).errorName.isEmpty());
    QVERIFY(m_server->isOffered(key));
    const QDBusReply<QStringList> queue = otherProgram.interface()->call(QStringLiteral("ListQueuedOwners"), name);
    QCOMPARE(queue.value(), (QStringList{otherProgram.baseService(), server}));
    // By its unique name while it waits: it leaves the queue while the client holds it, and
    // comes back with the release.
    const Automation_Server::Answer direct = m_server->createObject(key, client);
    QVERIFY(direct.errorName.isEmpty());
    QCOMPARE(otherProgram.interface()->call(QStringLiteral("ListQueuedOwners"), name).arguments().value(0).toStringList(),
             QStringList{otherProgram.baseService()});
    QVERIFY(m_server->release(direct.objectPath, client).errorName.isEmpty());

    QVERIFY(otherProgram.unregisterService(name));
    QCOMPARE(otherProgram.interface()->serviceOwner(name).value(), server);
    const Automation_Server::Answer next = m_server->createObject(key, client);
    QVERIFY(next.errorName.isEmpty());
    QCOMPARE(m_quits, 0);
    setApplicationRunning(false);
    QVERIFY(m_server->release(next.objectPath, client).errorName.isEmpty());
}

void tst_AutomationState::serverNoClientHoldsEnds_data()
{
    QTest::addColumn<bool>("startedAsServer");
    QTest::addColumn<bool>("objectHeld");
    QTest::addColumn<int>("window"); // 0 none, 1 shown
    QTest::addColumn<int>("quits");
    QTest::newRow("started server, no object") << true << false << 1 << 1;
    QTest::newRow("started server, an object held") << true << true << 1 << 0;
    QTest::newRow("stand-alone, its window shown") << false << false << 1 << 0;
    QTest::newRow("stand-alone, no window yet") << false << false << 0 << 0;
}

// What a while after the start and the end of the bus decide: a server no client holds ends as
// after its last client; a stand-alone program is its operator's to end.
void tst_AutomationState::serverNoClientHoldsEnds()
{
    QFETCH(bool, startedAsServer);
    QFETCH(bool, objectHeld);
    QFETCH(int, window);
    QFETCH(int, quits);
    setAutomationServer(startedAsServer);
    m_server->setStartedAsServer(startedAsServer);
    QVERIFY(m_server->start(QAxFactory::MultipleInstances));
    m_window.hidden = false;
    setAutomationMainWindow(window == 0 ? nullptr : &m_window);
    setApplicationRunning(true);
    std::unique_ptr<COM_Class> object;
    if (objectHeld)
        object = std::make_unique<COM_Class>();

    endServerUnlessHeld();
    QVERIFY(allWritten());
    QCOMPARE(m_quits, quits);
    QCOMPARE(m_server->isOffered(QStringLiteral("COM_Class")), quits == 0);
    object.reset();
}

QTEST_GUILESS_MAIN(tst_AutomationState)
#include "tst_AutomationState.moc"

/*
 * Runs a blocking automation client against a live server on a private session bus and checks what
 * its text calls give back. The server is built once and kept for all tests, while each client
 * gets a connection and a thread of its own through runClient. The tests with rows offer the class
 * with start, then attach, call and release inside the client thread. Results come back through
 * captured local variables, which are checked after the thread has been waited for.
 */
#include "AutomationTestClass.h"
#include "Automation_BusNames.h"
#include "Automation_Client.h"
#include "Automation_Server.h"
#include "PrivateSessionBus.h"

#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>
#include <TestThread.h>

// The client blocks on its calls, so it runs in a thread of its own while the server
// answers in this one.
class tst_Automation_Client : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void callsWithText_data();
    void callsWithText();
    void refusesWhatDoesNotFit_data();
    void refusesWhatDoesNotFit();
    void attachToMissingServer();

private:
    void runClient(const std::function<void(Automation_Client&)>& work);

    // Declared before m_server, so the bus is also destroyed after it.
    PrivateSessionBus m_bus;
    std::unique_ptr<Automation_Server> m_server;
    // Raised before each use, so the clients are named client1, client2 and so on, and no name is
    // used twice.
    int m_clientSerial = 0;
};

void tst_Automation_Client::initTestCase()
{
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
    m_server
        = std::make_unique<Automation_Server>(new AutomationTestFactory(), m_bus.connect(QStringLiteral("server")));
    QVERIFY(m_server->start(QAxFactory::SingleInstance));
}

void tst_Automation_Client::cleanupTestCase()
{
    m_server.reset();
}

// QVERIFY here returns from runClient alone, not from the test that called it: a thread that does
// not finish marks the test failed, yet the caller still goes on to its own checks. The work runs
// outside the main thread, so the tests let it fill variables and do their checking afterwards.
void tst_Automation_Client::runClient(const std::function<void(Automation_Client&)>& work)
{
    const QString connectionName = QStringLiteral("client") + QString::number(++m_clientSerial);
    Automation_Client client(m_bus.connect(connectionName));
    // The client is declared before the thread, so it is destroyed after it and the reference held
    // by the lambda stays valid.
    std::unique_ptr<TestThread> thread(new TestThread([&] { work(client); }));
    thread->start();
    QVERIFY(thread->finish(60000));
    QDBusConnection::disconnectFromBus(connectionName);
}

void tst_Automation_Client::callsWithText_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("lines");
    // The return value and the output differ, 7 against 42, so a mix-up of the two shows.
    QTest::newRow("return value and output") << "Add" << QStringList{"40", "2"} << QStringList{"result: 7", "sum: 42"};
    QTest::newRow("list output") << "Split" << QStringList{"a bb"}
                                 << QStringList{"result: 0", "parts: [a, bb]", "count: 2"};
    // The blank after the colon and the text's own leading blank both stay, which gives two blanks
    // before x.
    QTest::newRow("text with blanks") << "Echo" << QStringList{" x y "} << QStringList{"result:  x y "};
    // 0.1 times 3 in double precision is 0.30000000000000004, so a text form cut to fewer digits,
    // such as 0.3, fails this row.
    QTest::newRow("numbers") << "Scale" << QStringList{"0.1", "3"} << QStringList{"result: 0.30000000000000004"};
    QTest::newRow("no outputs") << "Nothing" << QStringList{} << QStringList{};
}

void tst_Automation_Client::callsWithText()
{
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, lines);
    // Single use: each client finds the class offered again.
    QVERIFY(m_server->start(QAxFactory::SingleInstance));
    QString attachError;
    QString callError;
    QString releaseError;
    // Stays false when attach gives up early, so a failed attach cannot pass as a successful call.
    bool called = false;
    QStringList output;
    runClient([&](Automation_Client& client) {
        if (!client.attach(Automation_BusNames::serviceName(AutomationTestFactory::applicationNameText(),
                                                            AutomationTestFactory::key()),
                           AutomationTestFactory::key(), attachError))
            return;
        called = client.callWithText(method, arguments, output, callError);
        client.release(releaseError);
    });
    QVERIFY2(attachError.isEmpty(), qPrintable(attachError));
    QVERIFY2(called, qPrintable(callError));
    QCOMPARE(output, lines);
    QVERIFY2(releaseError.isEmpty(), qPrintable(releaseError));
    // Releasing the client's object must leave the server with none, so nothing is carried into
    // the next row.
    QCOMPARE(m_server->objectCount(), 0);
}

void tst_Automation_Client::refusesWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown method") << "Subtract" << QStringList{"1", "2"};
    QTest::newRow("too few") << "Add" << QStringList{"1"};
    QTest::newRow("too many") << "Add" << QStringList{"1", "2", "3"};
    QTest::newRow("not a number") << "Add" << QStringList{"1", "two"};
    QTest::newRow("not in the method list") << "Unsupported" << QStringList{};
}

void tst_Automation_Client::refusesWhatDoesNotFit()
{
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    QVERIFY(m_server->start(QAxFactory::SingleInstance));
    // Starts as true and is overwritten only by the call, so a client that cannot attach fails the
    // test instead of looking like a refusal.
    bool called = true;
    QString error;
    // The old entry shows that a refused call empties the output list rather than leaving it as it
    // was.
    QStringList output{QStringLiteral("stale")};
    runClient([&](Automation_Client& client) {
        QString ignored;
        if (!client.attach(Automation_BusNames::serviceName(AutomationTestFactory::applicationNameText(),
                                                            AutomationTestFactory::key()),
                           AutomationTestFactory::key(), ignored))
            return;
        called = client.callWithText(method, arguments, output, error);
        client.release(ignored);
    });
    QVERIFY(!called);
    QVERIFY(!error.isEmpty());
    QVERIFY(output.isEmpty());
}

void tst_Automation_Client::attachToMissingServer()
{
    bool attached = true;
    QString error;
    runClient([&](Automation_Client& client) {
        attached = client.attach(QStringLiteral("zelvorintest.NoSuchClass"), QStringLiteral("NoSuchClass"), error);
    });
    QVERIFY(!attached);
    // The bus reports a name that has no owner and cannot be started as
    // org.freedesktop.DBus.Error.ServiceUnknown; just the last part of that name is looked for.
    QVERIFY(error.contains(QStringLiteral("ServiceUnknown")));
}

QTEST_GUILESS_MAIN(tst_Automation_Client)
#include "tst_Automation_Client.moc"

/*
 * Starts the real program as a separate process on a private session bus and checks when it offers
 * its service, which clients it serves and when it ends. Each test gets a fresh bus and program
 * handle, attaches clients through that handle and compares the replies of remote calls, then
 * releases or drops the clients and watches the process and its bus name. A server started for
 * automation has to end once no client holds it, while a stand-alone program has to go on and take
 * its next client. Servers that the bus starts are no children of the test, so they are followed
 * by process id.
 */
#include "Automation_Client.h"
#include "ProgramUnderTest.h"
#include "ResultPictureNames.h"

#include <QtTest>

// The program's life as the control software meets it, with the real program on a bus of
// the test's own.
class tst_ProgramLifetime : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again before each data row, so no name,
    // registration or client connection on the bus carries over from one row to the next.
    void init();
    void cleanup();

    void startedServerStaysHiddenAndEndsWithItsLastObject();
    void startedServerEndsWhenItsClientLeavesTheBus();
    void startedServerServesSeveralClients();
    void standAloneServesOneClientAtATimeAndGoesOn_data();
    void standAloneServesOneClientAtATimeAndGoesOn();
    void startedServerThatCannotServeEnds_data();
    void startedServerThatCannotServeEnds();
    void serverNoClientHoldsEndsByItself_data();
    void serverNoClientHoldsEndsByItself();

private:
    // Returns the reply's arguments as one list: the method's return code first, then its output
    // values, so {0, true} is code 0 with the value true. An error reply is logged with the method
    // name, and its arguments are still returned for the caller's comparison to fail on.
    QVariantList call(Automation_Client& client, const QString& method, const QVariantList& arguments = {});

    // Has to outlive m_program, which is built on a reference to it; keep this order of
    // declaration, since members are destroyed in reverse.
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<ProgramUnderTest> m_program;
};

void tst_ProgramLifetime::init()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
    m_program = std::make_unique<ProgramUnderTest>(*m_bus, QStringLiteral("watcher"));
}

void tst_ProgramLifetime::cleanup()
{
    // The program handle goes before the bus it was built on.
    m_program.reset();
    m_bus.reset();
}

QVariantList tst_ProgramLifetime::call(Automation_Client& client, const QString& method, const QVariantList& arguments)
{
    const QDBusMessage reply = client.call(method, arguments);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qWarning("%s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
    return reply.arguments();
}

void tst_ProgramLifetime::startedServerStaysHiddenAndEndsWithItsLastObject()
{
    m_program->start({QStringLiteral("-activex")});
    QVERIFY(m_program->waitForService());
    std::unique_ptr<Automation_Client> client = m_program->attach(QStringLiteral("client"));
    QVERIFY(client);

    QCOMPARE(call(*client, QStringLiteral("Application_IsRunning")), (QVariantList{0, true}));
    QCOMPARE(call(*client, QStringLiteral("Application_GetStartError")), (QVariantList{0, 0}));
    QCOMPARE(call(*client, QStringLiteral("GUI_IsVisible")), (QVariantList{0, false}));
    QCOMPARE(call(*client, QStringLiteral("GUI_Show"), {1}), QVariantList{0});
    QCOMPARE(call(*client, QStringLiteral("GUI_IsVisible")), (QVariantList{0, true}));
    // A server started for automation refuses the argument 7 with code 104, while the stand-alone
    // program accepts the same call with 0.
    QCOMPARE(call(*client, QStringLiteral("GUI_Show"), {7}), QVariantList{104});
    QCOMPARE(call(*client, QStringLiteral("GUI_Hide")), QVariantList{0});
    QCOMPARE(call(*client, QStringLiteral("GUI_IsVisible")), (QVariantList{0, false}));

    QString error;
    QVERIFY2(client->release(error), qPrintable(error));
    // The exit status and code below mean something only once the process has finished, so this
    // wait comes first.
    QVERIFY(m_program->waitForExit());
    QCOMPARE(m_program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->process().exitCode(), 0);
    QVERIFY(m_program->waitForServiceGone());
}

void tst_ProgramLifetime::startedServerEndsWhenItsClientLeavesTheBus()
{
    // The other switch that starts an automation server; the same life is expected as with
    // -activex.
    m_program->start({QStringLiteral("/Embedding")});
    QVERIFY(m_program->waitForService());
    std::unique_ptr<Automation_Client> client = m_program->attach(QStringLiteral("client"));
    QVERIFY(client);
    QCOMPARE(call(*client, QStringLiteral("Application_IsRunning")), (QVariantList{0, true}));

    // As a control program that crashed: no release, the connection just ends (with its
    // last handle).
    client.reset();
    // The name has to be the one given to attach(). The client object is reset first because a
    // QDBusConnection is reference counted: with a copy still alive, the connection would stay
    // open and the server would not see its client leave.
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QVERIFY(m_program->waitForExit());
    QCOMPARE(m_program->process().exitCode(), 0);
}

void tst_ProgramLifetime::startedServerServesSeveralClients()
{
    m_program->start({QStringLiteral("-activex")});
    QVERIFY(m_program->waitForService());
    std::unique_ptr<Automation_Client> first = m_program->attach(QStringLiteral("first"));
    std::unique_ptr<Automation_Client> second = m_program->attach(QStringLiteral("second"));
    QVERIFY(first && second);
    // Equal bus names show that both clients reached one process, unlike the stand-alone program,
    // which serves a single client.
    QCOMPARE(first->serverName(), second->serverName());

    QString error;
    QVERIFY(first->release(error));
    // The other client still has the server.
    QCOMPARE(call(*second, QStringLiteral("Application_GetVersion")), (QVariantList{0, QStringLiteral("1.1.0")}));
    QCOMPARE(m_program->process().state(), QProcess::Running);
    QVERIFY(second->release(error));
    QVERIFY(m_program->waitForExit());
}

void tst_ProgramLifetime::standAloneServesOneClientAtATimeAndGoesOn_data()
{
    QTest::addColumn<bool>("ownClientFirst");
    // False releases the second client and waits for its server to end before the first client
    // lets go; true releases the first while the second server is still running.
    QTest::newRow("the other program's client releases first") << false;
    QTest::newRow("its own client releases first") << true;
}

void tst_ProgramLifetime::standAloneServesOneClientAtATimeAndGoesOn()
{
    QFETCH(bool, ownClientFirst);
    m_program->start({});
    QVERIFY(m_program->waitForService());
    std::unique_ptr<Automation_Client> first = m_program->attach(QStringLiteral("first"));
    QVERIFY(first);
    // The unique bus name identifies this process even while the well-known name belongs to
    // another, so it is kept for the comparisons further down.
    const QString own = first->serverName();
    QCOMPARE(call(*first, QStringLiteral("GUI_IsVisible")), (QVariantList{0, true}));
    // Stand-alone the operator owns the window.
    QCOMPARE(call(*first, QStringLiteral("GUI_Hide")), QVariantList{0});
    QCOMPARE(call(*first, QStringLiteral("GUI_Show"), {7}), QVariantList{0});
    QCOMPARE(call(*first, QStringLiteral("GUI_IsVisible")), (QVariantList{0, true}));

    // Single use: the next client gets a server of its own, which the bus starts from the
    // registration the stand-alone start has written.
    std::unique_ptr<Automation_Client> second = m_program->attach(QStringLiteral("second"));
    QVERIFY(second);
    QVERIFY(second->serverName() != own);
    // The bus started this process, so there is no QProcess for it; the id found through its bus
    // name serves to read its command line and later to wait for its end.
    const qint64 startedByBus = m_program->rememberStartedByBus(second->serverName());
    QVERIFY(ProgramUnderTest::commandLineOf(startedByBus).endsWith(QLatin1String("-activex")));
    QCOMPARE(call(*second, QStringLiteral("GUI_IsVisible")), (QVariantList{0, false}));
    QString error;
    if (ownClientFirst) {
        QVERIFY(first->release(error));
        // Its name is the other program's now; by its unique name it takes a client meanwhile.
        const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("direct")); });
        // Declared after the scope guard and so destroyed before it runs: the client lets go of
        // its connection first, then the connection is closed by name.
        Automation_Client direct(m_bus->connect(QStringLiteral("direct")));
        QVERIFY2(direct.attach(own, QStringLiteral("COM_Class"), error), qPrintable(error));
        QCOMPARE(call(direct, QStringLiteral("GUI_IsVisible")), (QVariantList{0, true}));
        QVERIFY(direct.release(error));
    }
    QVERIFY(second->release(error));
    QVERIFY(ProgramUnderTest::waitForProcessEnd(startedByBus));
    if (!ownClientFirst)
        QVERIFY(first->release(error));

    // Released while the window is shown: the program goes on, owns the name again and takes
    // the next client by it.
    QCOMPARE(m_program->process().state(), QProcess::Running);
    // The name changes hands asynchronously after the other server has ended, so the owner is
    // polled until it is the first program again or the time runs out.
    QTRY_COMPARE_WITH_TIMEOUT(m_program->connection().interface()->serviceOwner(ProgramUnderTest::serviceName()).value(),
                              own, ProgramUnderTest::TimeoutMs);
    std::unique_ptr<Automation_Client> third = m_program->attach(QStringLiteral("third"));
    QVERIFY(third);
    QCOMPARE(third->serverName(), own);
    QCOMPARE(call(*third, QStringLiteral("Application_IsRunning")), (QVariantList{0, true}));
    QVERIFY(third->release(error));
    QCOMPARE(m_program->process().state(), QProcess::Running);
}

void tst_ProgramLifetime::startedServerThatCannotServeEnds_data()
{
    QTest::addColumn<bool>("busThere");
    QTest::newRow("name held by another server") << true;
    QTest::newRow("no bus") << false;
}

// Unreachable, such a server would wait hidden forever for a release that never comes.
void tst_ProgramLifetime::startedServerThatCannotServeEnds()
{
    QFETCH(bool, busThere);
    m_program->start({QStringLiteral("-activex")});
    // The first server has to own the name before the second process starts, otherwise the two
    // would race for it and either could be the one that fails.
    QVERIFY(m_program->waitForService());
    // Held meanwhile: a server no client holds ends by itself.
    std::unique_ptr<Automation_Client> client = m_program->attach(QStringLiteral("client"));
    QVERIFY(client);

    // Run by a QProcess of its own, so that m_program keeps following the first server.
    QProcess second;
    QProcessEnvironment environment = m_bus->environment();
    if (!busThere)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    second.setProcessEnvironment(environment);
    second.start(ProgramUnderTest::programPath(), {QStringLiteral("-activex")});
    QVERIFY(second.waitForFinished(ProgramUnderTest::TimeoutMs));
    // Exit code 1 together with the message on standard error tells this refusal from a normal
    // end, which gives 0.
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardError().contains("cannot offer its classes"));

    // The first server is untouched.
    QCOMPARE(call(*client, QStringLiteral("Application_IsRunning")), (QVariantList{0, true}));
    std::unique_ptr<Automation_Client> other = m_program->attach(QStringLiteral("other"));
    QVERIFY(other);
    // The name still leads to the first process: the bus reports the process id behind the new
    // client's server. The cast gives QCOMPARE the same type on both sides, as servicePid() yields
    // an unsigned int.
    QCOMPARE(qint64(m_program->connection().interface()->servicePid(other->serverName()).value()),
             m_program->process().processId());
}

void tst_ProgramLifetime::serverNoClientHoldsEndsByItself_data()
{
    QTest::addColumn<bool>("byTheBus");
    QTest::newRow("started with -activex, no client came") << false;
    QTest::newRow("started by the bus, its client went without an object") << true;
}

// Nobody could reach such a server any more, and it would hold its name and its database for
// good: every later client by the name would be served by it, unseen.
void tst_ProgramLifetime::serverNoClientHoldsEndsByItself()
{
    QFETCH(bool, byTheBus);
    qint64 server = -1;
    if (byTheBus) {
        // Without this registration run the bus would not know which program to start for the
        // name. It has to finish before the call below.
        QProcess registration;
        registration.setProcessEnvironment(m_bus->environment());
        registration.start(ProgramUnderTest::programPath(), {QStringLiteral("-regserver")});
        QVERIFY(registration.waitForFinished(ProgramUnderTest::TimeoutMs));
        QCOMPARE(registration.exitCode(), 0);
        // A client looks the factory up by the name, which starts the program, and goes.
        const QDBusMessage reply = m_program->connection().call(
            QDBusMessage::createMethodCall(ProgramUnderTest::serviceName(), Automation_BusNames::factoryPath(),
                                           QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                           QStringLiteral("Introspect")),
            QDBus::Block, ProgramUnderTest::TimeoutMs);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The reply's sender is the unique name of the server just started, from which its process
        // id is found. Introspecting creates no object, so nothing is ever released here.
        server = m_program->rememberStartedByBus(reply.service());
        QVERIFY(server > 0);
    } else {
        m_program->start({QStringLiteral("-activex")});
        QVERIFY(m_program->waitForService());
        server = m_program->process().processId();
    }

    QVERIFY(ProgramUnderTest::waitForProcessEnd(server));
    // Only the process started by the test itself has a QProcess to ask for its exit status; for
    // the one started by the bus, the end of its process id has to do.
    if (!byTheBus) {
        QVERIFY(m_program->waitForExit());
        QCOMPARE(m_program->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->process().exitCode(), 0);
    }
    QVERIFY(m_program->waitForServiceGone());
    const QString pictures = QFileInfo(ProgramUnderTest::programPath()).absolutePath() + QStringLiteral("/database/pictures");
    // The server has to leave nothing in its work folder, hidden and system entries included. A
    // folder that does not exist gives an empty list too and passes.
    QCOMPARE(QDir(ResultPictureNames::workFolder(pictures))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// The test needs an event loop for D-Bus and processes but shows no window itself, so a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_ProgramLifetime)
#include "tst_ProgramLifetime.moc"

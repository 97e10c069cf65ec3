// Two programs started by hand on one instrument, as the operator may start them: the control
// software keeps reaching the one started first, by the name, for as long as it runs, also while
// that program serves a client and has lent the name to a program the bus started; the second
// takes the name only once the first has ended. While the second's start box ("started more
// than one time") waits for its operator, a client that asks it directly is told that it starts.
// A second installation started while the first runs leaves the bus's registration with the first.
//
// This test program is the program too: started under the program's name from a program folder,
// it runs the program's own entry. Asked to, it holds the box of the second start ("start box"
// on its output, its event loop turning as under a real box) until told "answer"; told "exit",
// it chooses Exit in the main window's menu as the operator does.

#include "Automation_BusNames.h"
#include "Automation_Client.h"
#include "Automation_Registration.h"
#include "MainWindowGui.h"
#include "MessageBox_Helper.h"
#include "ProgramEntry.h"
#include "ProgramInputLines.h"
#include "ProgramUnderTest.h"
#include "TestFixtures.h"
#include "ui_MainWindowGui.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QtTest>

#include <unistd.h>

namespace {

const char* const kHoldBoxVariable = "ZELVORIN_TEST_HOLD_START_BOX";
bool g_asProgram = false;
bool g_answered = false;
QEventLoop* g_box = nullptr;

void tell(const char* line)
{
    const QByteArray text = QByteArray(line) + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        qWarning("the test was not told \"%s\"", line);
}

// In the program: the second start's box stays up, as long as the operator reads it.
QMessageBox::StandardButton holdStartBox(const MessageBox_Helper::Request& request)
{
    if (request.title == QLatin1String("Application error") && !g_answered) {
        tell("start box");
        QEventLoop box;
        g_box = &box;
        box.exec();
        g_box = nullptr;
    }
    return MessageBox_Helper::defaultAnswer(request);
}

void actWhenTold()
{
    if (!g_asProgram)
        return;
    MessageBox_Helper::setAnswerFunction(qEnvironmentVariableIsSet(kHoldBoxVariable)
                                             ? MessageBox_Helper::AnswerFunction(&holdStartBox)
                                             : MessageBox_Helper::AnswerFunction(&MessageBox_Helper::defaultAnswer));
    ProgramInputLines::onEachLine([](const QByteArray& line) {
        if (line == "answer") {
            g_answered = true;
            if (g_box)
                g_box->quit();
        } else if (line == "exit") {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<MainWindowGui*>(widget))
                    window->form()->m_QAction_Menubar_System_Exit->trigger();
        }
    });
}

Q_COREAPP_STARTUP_FUNCTION(actWhenTold)

QString busName()
{
    return ProgramUnderTest::serviceName();
}

QString ownerOf(const QDBusConnection& connection, const QString& name)
{
    return connection.interface()->serviceOwner(name).value();
}

// The unique bus name of the process's connection; empty while it has none.
QString uniqueNameOf(const QDBusConnection& connection, qint64 pid)
{
    const QStringList names = connection.interface()->registeredServiceNames().value();
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char(':')) && qint64(connection.interface()->servicePid(name).value()) == pid)
            return name;
    }
    return QString();
}

// A client's object at destination, released at once; the error's name, empty for an object.
QString objectError(PrivateSessionBus& bus, const QString& destination)
{
    const QString connectionName = QStringLiteral("direct");
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connectionName); });
    Automation_Client client(bus.connect(connectionName));
    QString error;
    if (!client.attach(destination, QStringLiteral("COM_Class"), error))
        return error.section(QLatin1Char(':'), 0, 0);
    client.release(error);
    return QString();
}

QVariantList call(Automation_Client& client, const QString& method)
{
    return client.call(method, {}).arguments();
}

} // namespace

class tst_ProgramsByHand : public QObject {
    Q_OBJECT
private slots:
    void nameStaysWithTheFirst_data();
    void nameStaysWithTheFirst();
    void secondInstallationLeavesTheRegistration_data();
    void secondInstallationLeavesTheRegistration();
};

void tst_ProgramsByHand::nameStaysWithTheFirst_data()
{
    QTest::addColumn<bool>("boxAnsweredFirst");
    QTest::newRow("second's box answered before the first takes a client") << true;
    QTest::newRow("second's box answered while the first serves a client") << false;
}

void tst_ProgramsByHand::nameStaysWithTheFirst()
{
    QFETCH(bool, boxAnsweredFirst);
    PrivateSessionBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    const PrivateProgramFolder folder(QCoreApplication::applicationFilePath());
    ProgramUnderTest first(bus, QStringLiteral("watcher-first"));
    ProgramUnderTest second(bus, QStringLiteral("watcher-second"));
    QProcessEnvironment environment = bus.environment();
    environment.insert(QString::fromLatin1(kHoldBoxVariable), QStringLiteral("1"));
    second.process().setProcessEnvironment(environment);
    const QDBusConnection connection = first.connection();
    const QString starting = Automation_BusNames::errorName(Automation_BusNames::Error::Starting);

    first.start({}, folder.programPath());
    QVERIFY(first.waitForService());
    const QString own = ownerOf(connection, busName());
    QCOMPARE(qint64(connection.interface()->servicePid(own).value()), first.process().processId());
    second.start({}, folder.programPath());
    QVERIFY(second.told("start box"));
    const QString other = uniqueNameOf(connection, second.process().processId());
    QVERIFY(!other.isEmpty());
    // Its window is not there yet: no object that could only answer errors.
    QCOMPARE(objectError(bus, other), starting);
    const auto answerBox = [&] {
        second.process().write("answer\n");
        QTRY_VERIFY_WITH_TIMEOUT(objectError(bus, other) != starting, ProgramUnderTest::TimeoutMs);
        QCOMPARE(objectError(bus, other), QString());
    };
    if (boxAnsweredFirst)
        answerBox();
    QCOMPARE(ownerOf(connection, busName()), own);

    // The first lends its name while it serves a client: the next client by the name gets a
    // hidden program from the bus, never the second operator's window.
    const std::unique_ptr<Automation_Client> served = first.attach(QStringLiteral("served"));
    QVERIFY(served);
    QCOMPARE(served->serverName(), own);
    const std::unique_ptr<Automation_Client> lent = first.attach(QStringLiteral("lent"));
    QVERIFY(lent);
    QVERIFY(lent->serverName() != other);
    const qint64 startedByBus = first.rememberStartedByBus(lent->serverName());
    QVERIFY(ProgramUnderTest::commandLineOf(startedByBus).endsWith(QLatin1String("-activex")));
    QCOMPARE(call(*lent, QStringLiteral("GUI_IsVisible")), (QVariantList{0, false}));
    if (!boxAnsweredFirst)
        answerBox();
    QString error;
    QVERIFY2(served->release(error), qPrintable(error));
    QVERIFY2(lent->release(error), qPrintable(error));
    QVERIFY(ProgramUnderTest::waitForProcessEnd(startedByBus));

    // The name is back with the first, and the second does not wait for it behind the first.
    QTRY_COMPARE_WITH_TIMEOUT(ownerOf(connection, busName()), own, ProgramUnderTest::TimeoutMs);
    const QDBusReply<QStringList> queue = connection.interface()->call(QStringLiteral("ListQueuedOwners"), busName());
    QCOMPARE(queue.value(), QStringList{own});
    const std::unique_ptr<Automation_Client> next = first.attach(QStringLiteral("next"));
    QVERIFY(next);
    QCOMPARE(next->serverName(), own);
    QVERIFY2(next->release(error), qPrintable(error));

    // Once the first has ended, the second takes the name: it never left for good.
    first.process().write("exit\n");
    QVERIFY(first.waitForExit());
    QCOMPARE(first.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ownerOf(connection, busName()), other, ProgramUnderTest::TimeoutMs);
    const std::unique_ptr<Automation_Client> later = second.attach(QStringLiteral("later"));
    QVERIFY(later);
    QCOMPARE(later->serverName(), other);
    QCOMPARE(call(*later, QStringLiteral("GUI_IsVisible")), (QVariantList{0, true}));
    QVERIFY2(later->release(error), qPrintable(error));
    second.process().write("exit\n");
    QVERIFY(second.waitForExit());
    QCOMPARE(second.process().exitCode(), 0);
}

void tst_ProgramsByHand::secondInstallationLeavesTheRegistration_data()
{
    QTest::addColumn<bool>("firstRuns");
    QTest::newRow("while the first runs") << true;
    QTest::newRow("once the first has ended") << false;
}

void tst_ProgramsByHand::secondInstallationLeavesTheRegistration()
{
    QFETCH(bool, firstRuns);
    PrivateSessionBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    // Where the programs on this bus register.
    bus.useInThisProcess();
    const QString file = Automation_Registration::activationFilePath(busName());
    // Two copies of the program, each with its own settings and database.
    const PrivateProgramFolder firstInstallation(QCoreApplication::applicationFilePath());
    const PrivateProgramFolder secondInstallation(QCoreApplication::applicationFilePath());
    ProgramUnderTest first(bus, QStringLiteral("watcher-first"));
    first.start({}, firstInstallation.programPath());
    QVERIFY(first.waitForService());
    QCOMPARE(Automation_Registration::state(busName(), firstInstallation.programPath()),
             Automation_Registration::Current);
    const QByteArray registered = TestFixtures::fileBytes(file);
    if (!firstRuns) {
        first.process().write("exit\n");
        QVERIFY(first.waitForExit());
        QVERIFY(first.waitForServiceGone());
    }

    // Watching from here on, it sees no news of the first's name as its own.
    ProgramUnderTest second(bus, QStringLiteral("watcher-second"));
    QProcessEnvironment environment = bus.environment();
    environment.insert(QString::fromLatin1(kHoldBoxVariable), QStringLiteral("1"));
    second.process().setProcessEnvironment(environment);
    second.start({}, secondInstallation.programPath());
    if (!firstRuns) {
        // Alone, it takes the registration as every start by hand does.
        QVERIFY(second.waitForService());
        QCOMPARE(Automation_Registration::state(busName(), secondInstallation.programPath()),
                 Automation_Registration::Current);
    } else {
        // The registration is decided before the window, whose box says that another one runs.
        QVERIFY(second.told("start box"));
        QCOMPARE(TestFixtures::fileBytes(file), registered);
        second.process().write("answer\n");
        const QString other = uniqueNameOf(first.connection(), second.process().processId());
        QVERIFY(!other.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(objectError(bus, other), QString(), ProgramUnderTest::TimeoutMs);
    }
    second.process().write("exit\n");
    QVERIFY(second.waitForExit());
    QCOMPARE(second.process().exitCode(), 0);
    if (firstRuns) {
        QCOMPARE(TestFixtures::fileBytes(file), registered);
        first.process().write("exit\n");
        QVERIFY(first.waitForExit());
        QCOMPARE(first.process().exitCode(), 0);
    }
}

int main(int argc, char** argv)
{
    return ProgramEntry::testMain<tst_ProgramsByHand, QApplication>(argc, argv, g_asProgram);
}

#include "tst_ProgramsByHand.moc"

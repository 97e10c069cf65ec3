// The program started as a process saves racks and a stitcher result, in the background and at
// once, and ends as soon as the saves have answered, with pictures still waiting for their
// turn: by its last client's release (started as a server), or by the operator's Exit (started
// on its own). Once it has ended, every stored result has its pictures, and nothing of its
// work is left: no claim, no lock file, no plan row. With a second program on another database
// saving into the same picture folder, the first's end leaves the second's work alone, and
// after both nothing is left.
//
// Until its last picture is written, a program that ends keeps its names and its event loop:
// a client that comes after the last release is served by it and calls the end off; after the
// operator's Exit, a client's call is answered at once. Its names stay until its process has
// ended, on every road, and a client that asks it meanwhile is told that it ends.
//
// This test program is the program too: started under the program's name from a program
// folder, it runs the program's own entry and, told "exit" on its input, chooses Exit in the
// main window's menu as the operator does ("window closed" on its output once the window
// went). Asked to by the test, it holds its first picture once encoded ("held" on its output)
// until told "release", holds the end it decided ("end decided") until told "quit", holds its
// very last instant ("last instant") until told "leave", or waits longer for its first client
// than a server does.

#include "AppSettings.h"
#include "AutomationState.h"
#include "ClientSession.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "HeldLatch.h"
#include "MainWindowGui.h"
#include "MessageBox_Helper.h"
#include "Process_LifeLock.h"
#include "ProgramEntry.h"
#include "ProgramUnderTest.h"
#include "ResultPictureClaims.h"
#include "ResultPictureNames.h"
#include "../database/DatabaseTestSupport.h"
#include "ui_MainWindowGui.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <memory>

#include <unistd.h>

using namespace ClientSessions;

namespace {

const char* const kHoldVariable = "ZELVORIN_TEST_HOLD_PICTURE";
const char* const kUnheldBoundVariable = "ZELVORIN_TEST_UNHELD_SERVER_MS";
const char* const kHoldEndVariable = "ZELVORIN_TEST_HOLD_LAST_INSTANT";
const char* const kHoldDecisionVariable = "ZELVORIN_TEST_HOLD_END_DECISION";
bool g_asProgram = false;

// A client's answer within this is at once; a call that waited for the held pictures would wait
// out the hold, which lasts as long as the test lets it. Room for a sanitizer build on a busy
// machine.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 AnswerBoundMs = 10000;
#else
constexpr qint64 AnswerBoundMs = 1000;
#endif

void tell(const char* line)
{
    const QByteArray text = QByteArray(line) + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        qWarning("the test was not told \"%s\"", line);
}

// In the program: the first picture the background writer turns from its spool into its file.
struct HeldPicture : HeldLatch<HeldPicture> {
    static void hook(const char* step)
    {
        static std::atomic<bool> armed{true};
        if (qstrcmp(step, "encoded") != 0 || !armed.exchange(false))
            return;
        tell("held");
        hold(ProgramUnderTest::TimeoutMs);
    }
};

// In the program: tells the test once the main window went.
struct ClosedWindowWatch : QObject {
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            tell("window closed");

        return QObject::eventFilter(watched, event);
    }
};

// In the program: waits for word on its input, its event loop held.
void waitUntilTold(const char* word)
{
    QByteArray told;
    char text[64];
    ssize_t length = 0;
    while (!told.contains(word) && (length = ::read(STDIN_FILENO, text, sizeof text)) > 0)
        told.append(text, int(length));
}

// In the program: its very last instant, whichever way the process leaves, until "leave" on its
// input: registered before the program made anything, as an exit handler it runs after every
// other one.
void holdTheLastInstant()
{
    tell("last instant");
    waitUntilTold("leave");
}

// Whether this process runs the program, not a step of its command line such as its registration.
bool runsTheProgram(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return ProgramEntry::isStartedAsProgram(argv[0])
        && Automation_CommandLine::parse(arguments).action == Automation_CommandLine::Run;
}

// In the program: the end is decided (it tells clients that it ends), and its event loop has not
// ended yet.
void holdTheEndDecided()
{
    tell("end decided");
    waitUntilTold("quit");
    QCoreApplication::quit();
}

// In the program: "exit" on the input is the operator's Exit, "release" lets the held picture go.
void chooseExitWhenTold()
{
    if (!g_asProgram)
        return;
    if (qEnvironmentVariableIsSet(kHoldDecisionVariable))
        setApplicationQuitFunction(&holdTheEndDecided);
    if (qEnvironmentVariableIsSet(kHoldVariable))
        Halcon_PictureSpool::setStepHook(&HeldPicture::hook);
    if (qEnvironmentVariableIsSet(kUnheldBoundVariable))
        setUnheldServerBound(qEnvironmentVariableIntValue(kUnheldBoundVariable));
    // Whatever the end asks is answered as nobody answering would: no box ever waits.
    MessageBox_Helper::setAnswerFunction(&MessageBox_Helper::defaultAnswer);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(input, &QSocketNotifier::activated, input, [input] {
        char text[64];
        const ssize_t length = ::read(STDIN_FILENO, text, sizeof text);
        if (length <= 0) {
            input->setEnabled(false);
            return;
        }
        const QByteArray told(text, int(length));
        if (told.contains("release"))
            HeldPicture::released().release();
        if (!told.contains("exit"))
            return;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<MainWindowGui*>(widget)) {
                window->installEventFilter(new ClosedWindowWatch(window));
                window->form()->m_QAction_Menubar_System_Exit->trigger();
            }
    });
}

Q_COREAPP_STARTUP_FUNCTION(chooseExitWhenTold)

// One program in a program folder of its own, its database there, its pictures in pictures.
struct Program {
    // holdPicture: the program holds its first picture (HeldPicture).
    Program(const QString& pictures, const QString& busName, bool holdPicture = false)
        : folder(QCoreApplication::applicationFilePath())
        , database(folder.path() + QStringLiteral("/database/results.db3"))
    {
        ok = bus.start();
        AppSettings settings;
        const QString file = folder.path() + QStringLiteral("/settings/default.AppSettings");
        settings.setChangedBlocked(true);
        ok = ok && settings.load(file);
        settings.database.Type = AppSettings::TypeSQLite3;
        settings.database.SQLite3.Filename = database;
        settings.database.PicturePath = pictures;
        ok = ok && settings.save(file);
        process = std::make_unique<ProgramUnderTest>(bus, busName);
        if (holdPicture)
            ask(kHoldVariable);
    }

    bool told(const QByteArray& line) { return process->told(line); }

    // Asks the program for a hold or a bound through its environment, before its start.
    void ask(const char* variable, const QString& value = QStringLiteral("1"))
    {
        QProcessEnvironment environment = process->process().processEnvironment();
        environment.insert(QString::fromLatin1(variable), value);
        process->process().setProcessEnvironment(environment);
    }

    qint64 pidOf(const QString& busName) const
    {
        const QDBusReply<uint> pid = process->connection().interface()->servicePid(busName);
        return pid.isValid() ? qint64(pid.value()) : -1;
    }

    QString databaseKey() const
    {
        const QVariantList keys = DatabaseTestSupport::valuesWithoutOpen(
            database, QStringLiteral("SELECT DatabaseKey FROM ZelvorinDatabaseIdentity ORDER BY DatabaseKey"));
        return keys.isEmpty() ? QString() : keys.first().toString();
    }

    PrivateSessionBus bus;
    PrivateProgramFolder folder;
    QString database;
    std::unique_ptr<ProgramUnderTest> process;
    bool ok = false;
};

QString answered(ClientSession& client, const QString& line, int outputs, const QString& value = QStringLiteral("result"))
{
    return client.call(line, outputs).value(value);
}

QString programFolder(ClientSession& client)
{
    return answered(client, QStringLiteral("Application_Get_ProgrammPath"), 1, QStringLiteral("oProgrammPath"));
}

// Racks in the background and at once; true when every save answered 0.
bool saveRacks(ClientSession& client)
{
    const QString folder = programFolder(client);
    const QString plate = folder + QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif");
    if (answered(client, QStringLiteral("Camera_LoadPicture \"%1\"").arg(plate), 0) != QLatin1String("0")
        || answered(client, QStringLiteral("AnalyseColonies_Start Demo_Plate_gray"), 0) != QLatin1String("0")
        || pollWhile(client, QStringLiteral("AnalyseColonies_CheckRunning"), QStringLiteral("oRunning"),
                     QStringLiteral("true"))
                .value(QStringLiteral("oRunning"))
            != QLatin1String("false"))
        return false;
    for (int save = 0; save < 4; ++save)
        if (answered(client,
                     QStringLiteral("AnalyseColonies_SaveResult %1 END-%2 \"ended\"")
                         .arg(save == 1 ? QStringLiteral("false") : QStringLiteral("true"))
                         .arg(save),
                     1)
            != QLatin1String("0"))
            return false;
    return true;
}

// Racks in the background and at once, and one stitched tray in the background; true when
// every save answered 0.
bool saveResults(ClientSession& client)
{
    if (!saveRacks(client))
        return false;
    const QString views = programFolder(client) + QStringLiteral("settings/ImageStitcherDemo/");
    for (int position = 0; position < 6; ++position)
        if (answered(client,
                     QStringLiteral("Camera_LoadPicture \"%1QTray-Plate-0%2.png\"").arg(views).arg(position + 1), 0)
                != QLatin1String("0")
            || answered(client, QStringLiteral("ImageStitcher_AssignPicturePosition %1").arg(position), 0)
                != QLatin1String("0"))
            return false;
    if (answered(client, QStringLiteral("ImageStitcher_Start Demo_QTray-Plate"), 0) != QLatin1String("0")
        || pollWhile(client, QStringLiteral("ImageStitcher_CheckRunning"), QStringLiteral("oRunning"),
                     QStringLiteral("true"))
                .value(QStringLiteral("oRunning"))
            != QLatin1String("false"))
        return false;
    return answered(client, QStringLiteral("ImageStitcher_SaveResult true TRAY-END \"ended\" true true"), 1)
        == QLatin1String("0");
}

// The entries of the work folder that are not the work of the database of that key.
QStringList workNotOf(const QString& pictures, const QString& key)
{
    const QDir work(ResultPictureNames::workFolder(pictures));
    QStringList others;
    for (const QString& name : DatabaseTestSupport::workFolderEntries(pictures)) {
        const QString file = ResultPictureClaims::isClaimFileName(name)
            ? ResultPictureClaims::privateFileNameOf(work.filePath(name))
            : name;
        const ResultPictureNames::Entry entry = ResultPictureNames::classify(file);
        const bool its = Process_LifeLock::isFileOfScope(name, key)
            || (entry.type == ResultPictureNames::Entry::PrivateFile && entry.databaseKey == key);
        if (!its)
            others.append(name);
    }
    return others;
}

// Every picture the database's rows name is there, whole.
QStringList picturesMissing(const Program& program)
{
    QStringList missing;
    for (const char* table : {"ZelvorinRack", "ZelvorinImageStitcher", "ZelvorinImageStitcherPicture"})
        for (const QVariant& file : DatabaseTestSupport::valuesWithoutOpen(
                 program.database, QStringLiteral("SELECT PictureFilePath FROM %1").arg(QLatin1String(table)))) {
            Halcon::Hobject picture;
            if (Halcon_Helper::LoadImageFile(file.toString(), picture) != 0)
                missing.append(file.toString());
        }
    return missing;
}

QDBusMessage createObjectCall(const QString& destination)
{
    QDBusMessage message = QDBusMessage::createMethodCall(destination, Automation_BusNames::factoryPath(),
                                                          Automation_BusNames::factoryInterface(),
                                                          QStringLiteral("CreateObject"));
    message << QStringLiteral("COM_Class");
    return message;
}

// A client's call of CreateObject; the error's name, empty for an object.
QString createObjectError(const QDBusConnection& connection, const QString& destination)
{
    const QDBusMessage reply
        = connection.call(createObjectCall(destination), QDBus::Block, ProgramUnderTest::TimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorName();
}

int resultOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toInt()
        : -1;
}

} // namespace

class tst_ProgramEndLeavesNoPictureWork : public QObject {
    Q_OBJECT
private slots:
    void nothingLeftAfterTheEnd_data();
    void nothingLeftAfterTheEnd();
    void clientServedWhileTheLastPicturesAreWritten();
    void callAnsweredAfterExitWhilePicturesAreWritten_data();
    void callAnsweredAfterExitWhilePicturesAreWritten();
    void nameComesBackToTheProgramThatEnds();
    void nameHeldUntilTheProcessEnds();
    void endOfTheBus_data();
    void endOfTheBus();

private:
    void start(Program& program, bool byRelease);
    void end(Program& program, ClientSession& client, bool byRelease);
    // The program ended normally, with every stored picture whole and no plan left.
    void ended(Program& program);
};

void tst_ProgramEndLeavesNoPictureWork::start(Program& program, bool byRelease)
{
    QVERIFY(program.ok);
    program.process->start(byRelease ? QStringList{QStringLiteral("-activex")} : QStringList(),
                           program.folder.programPath());
    QVERIFY(program.process->waitForService());
}

void tst_ProgramEndLeavesNoPictureWork::end(Program& program, ClientSession& client, bool byRelease)
{
    client.finish();
    QCOMPARE(client.exitCode(), 0);
    if (!byRelease) {
        // Released while its window is shown, the program goes on until the operator ends it.
        QCOMPARE(program.process->process().state(), QProcess::Running);
        program.process->process().write("exit\n");
    }
    ended(program);
}

void tst_ProgramEndLeavesNoPictureWork::ended(Program& program)
{
    QVERIFY(program.process->waitForExit());
    QCOMPARE(program.process->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process->process().exitCode(), 0);
    QCOMPARE(picturesMissing(program), QStringList());
    QCOMPARE(DatabaseTestSupport::planRowsLeft(program.database), 0);
}

void tst_ProgramEndLeavesNoPictureWork::nothingLeftAfterTheEnd_data()
{
    QTest::addColumn<bool>("byRelease");
    QTest::addColumn<bool>("second");
    QTest::newRow("last release") << true << false;
    QTest::newRow("operator's Exit") << false << false;
    QTest::newRow("last release, a second program beside") << true << true;
    QTest::newRow("operator's Exit, a second program beside") << false << true;
}

void tst_ProgramEndLeavesNoPictureWork::nothingLeftAfterTheEnd()
{
    QFETCH(bool, byRelease);
    QFETCH(bool, second);
    QTemporaryDir shared;
    const QString pictures = shared.filePath(QStringLiteral("pictures"));
    Program first(pictures, QStringLiteral("watcher-first"));
    start(first, byRelease);
    std::unique_ptr<Program> other;
    if (second) {
        other = std::make_unique<Program>(pictures, QStringLiteral("watcher-second"));
        start(*other, byRelease);
    }
    if (QTest::currentTestFailed())
        return;

    ClientSession client(first.bus.environment());
    QVERIFY(client.started());
    std::unique_ptr<ClientSession> otherClient;
    if (other) {
        otherClient = std::make_unique<ClientSession>(other->bus.environment());
        QVERIFY(otherClient->started());
        QVERIFY(saveResults(*otherClient));
    }
    QVERIFY(saveResults(client));
    end(first, client, byRelease);
    if (QTest::currentTestFailed())
        return;
    if (other) {
        // Of the second program's work, whatever it still has to do.
        QCOMPARE(workNotOf(pictures, other->databaseKey()), QStringList());
        end(*other, *otherClient, byRelease);
    }
    QCOMPARE(DatabaseTestSupport::workFolderEntries(pictures), QStringList());
}

// The last client releases its object with pictures still queued: while they are written the
// program keeps its name, and a client that comes then gets its object from it. The program
// ends with that client's release, once every picture is written.
void tst_ProgramEndLeavesNoPictureWork::clientServedWhileTheLastPicturesAreWritten()
{
    QTemporaryDir shared;
    const QString pictures = shared.filePath(QStringLiteral("pictures"));
    Program program(pictures, QStringLiteral("watcher-served"), true);
    start(program, true);
    if (QTest::currentTestFailed())
        return;
    const qint64 pid = program.process->process().processId();
    {
        ClientSession last(program.bus.environment());
        QVERIFY(last.started());
        QVERIFY(saveResults(last));
        last.finish();
        QCOMPARE(last.exitCode(), 0);
    }
    QVERIFY(program.told("held"));
    QVERIFY(program.process->isServiceRegistered());
    QCOMPARE(program.pidOf(ProgramUnderTest::serviceName()), pid);

    const std::unique_ptr<Automation_Client> next = program.process->attach(QStringLiteral("next client"));
    QVERIFY(next);
    QCOMPARE(program.pidOf(next->serverName()), pid);
    QCOMPARE(resultOf(next->call(QStringLiteral("GUI_IsVisible"))), 0);
    program.process->process().write("release\n");
    for (const char* check :
         {"AnalyseColonies_SaveResult_CheckAsynchronSaveFinish", "ImageStitcher_SaveResult_CheckAsynchronSaveFinish"}) {
        QDBusMessage finished;
        QTRY_VERIFY_WITH_TIMEOUT((finished = next->call(QLatin1String(check)), resultOf(finished) != 0
                                  || finished.arguments().value(1).toBool()),
                                 ProgramUnderTest::TimeoutMs);
        QCOMPARE(resultOf(finished), 0);
    }
    // Every picture written, the end stays called off while the client holds its object.
    QCOMPARE(program.process->process().state(), QProcess::Running);
    QVERIFY(program.process->isServiceRegistered());
    QCOMPARE(resultOf(next->call(QStringLiteral("GUI_IsVisible"))), 0);

    QString error;
    QVERIFY2(next->release(error), qPrintable(error));
    ended(program);
    QCOMPARE(DatabaseTestSupport::workFolderEntries(pictures), QStringList());
}

void tst_ProgramEndLeavesNoPictureWork::callAnsweredAfterExitWhilePicturesAreWritten_data()
{
    QTest::addColumn<bool>("clientAttached");
    QTest::newRow("no client") << false;
    QTest::newRow("a client attached, released after the Exit") << true;
}

// The operator's Exit with pictures still queued: while they are written, a client that asks
// the program for an object, by its name or by its unique name, is told at once that it ends,
// never left waiting for the pictures. The program holds its name until then, also where the
// client attached at the Exit had taken the single-use name and ends the program with its
// release: no second program is started for a client on the same database meanwhile.
void tst_ProgramEndLeavesNoPictureWork::callAnsweredAfterExitWhilePicturesAreWritten()
{
    QFETCH(bool, clientAttached);
    QTemporaryDir shared;
    const QString pictures = shared.filePath(QStringLiteral("pictures"));
    Program program(pictures, QStringLiteral("watcher-exit"), true);
    start(program, false);
    if (QTest::currentTestFailed())
        return;
    const QString server = program.process->connection().interface()->serviceOwner(ProgramUnderTest::serviceName());
    QVERIFY(!server.isEmpty());
    ClientSession client(program.bus.environment());
    QVERIFY(client.started());
    QVERIFY(saveResults(client));
    if (!clientAttached) {
        client.finish();
        QCOMPARE(client.exitCode(), 0);
    }
    program.process->process().write("exit\n");
    QVERIFY(program.told("window closed"));
    if (clientAttached) {
        // Still served with its window gone; its release ends the program.
        QCOMPARE(answered(client, QStringLiteral("GUI_IsVisible"), 1), QStringLiteral("0"));
        client.finish();
        QCOMPARE(client.exitCode(), 0);
    }
    QVERIFY(program.told("held"));

    const QDBusConnection connection = program.process->connection();
    const QString ending = Automation_BusNames::errorName(Automation_BusNames::Error::Ending);
    QElapsedTimer answer;
    answer.start();
    QCOMPARE(createObjectError(connection, server), ending);
    qint64 longestMs = answer.restart();
    // By name the bus would start the program registered for it, had this one not held it.
    QCOMPARE(createObjectError(connection, ProgramUnderTest::serviceName()), ending);
    longestMs = std::max(longestMs, answer.elapsed());
    QCOMPARE(connection.interface()->serviceOwner(ProgramUnderTest::serviceName()).value(), server);
    QVERIFY2(longestMs < AnswerBoundMs, qPrintable(QStringLiteral("answered after %1 ms").arg(longestMs)));
    // The pictures were held all the while.
    QCOMPARE(program.process->process().state(), QProcess::Running);

    program.process->process().write("release\n");
    ended(program);
    QCOMPARE(DatabaseTestSupport::workFolderEntries(pictures), QStringList());
}

// After the operator's Exit, his program's last client releases while a program the bus started
// for another client holds the name; that program ends first. The name passes to the program
// that still writes its pictures, which tells a client that it ends: the bus starts no program
// beside it on the same database. So it stays until the process has ended: in its very last
// instant, every picture written, a client by the name or at the program is told that it ends.
void tst_ProgramEndLeavesNoPictureWork::nameComesBackToTheProgramThatEnds()
{
    QTemporaryDir shared;
    const QString pictures = shared.filePath(QStringLiteral("pictures"));
    Program program(pictures, QStringLiteral("watcher-queue"), true);
    program.ask(kHoldEndVariable);
    start(program, false);
    if (QTest::currentTestFailed())
        return;
    const QDBusConnection connection = program.process->connection();
    const QString name = ProgramUnderTest::serviceName();
    const QString server = connection.interface()->serviceOwner(name);
    ClientSession client(program.bus.environment());
    QVERIFY(client.started());
    QVERIFY(saveRacks(client));
    // The program by hand gave its name to its client: another client gets a program of its own.
    const std::unique_ptr<Automation_Client> other = program.process->attach(QStringLiteral("other client"));
    QVERIFY(other);
    const qint64 started = program.process->rememberStartedByBus(other->serverName());
    QVERIFY(started > 0 && started != program.process->process().processId());

    program.process->process().write("exit\n");
    QVERIFY(program.told("window closed"));
    client.finish();
    QCOMPARE(client.exitCode(), 0);
    QVERIFY(program.told("held"));
    const QDBusReply<QStringList> queue = connection.interface()->call(QStringLiteral("ListQueuedOwners"), name);
    QCOMPARE(queue.value(), (QStringList{other->serverName(), server}));

    QString error;
    QVERIFY2(other->release(error), qPrintable(error));
    QVERIFY(ProgramUnderTest::waitForProcessEnd(started));
    const QString ending = Automation_BusNames::errorName(Automation_BusNames::Error::Ending);
    QCOMPARE(connection.interface()->serviceOwner(name).value(), server);
    QCOMPARE(createObjectError(connection, name), ending);
    QCOMPARE(connection.interface()->serviceOwner(name).value(), server);

    program.process->process().write("release\n");
    QVERIFY(program.told("last instant"));
    QCOMPARE(picturesMissing(program), QStringList());
    QCOMPARE(createObjectError(connection, name), ending);
    QCOMPARE(createObjectError(connection, server), ending);
    QCOMPARE(connection.interface()->serviceOwner(name).value(), server);
    QCOMPARE(program.process->process().state(), QProcess::Running);

    program.process->process().write("leave\n");
    ended(program);
    QVERIFY(!program.process->isServiceRegistered());
    QCOMPARE(DatabaseTestSupport::workFolderEntries(pictures), QStringList());
}

// A server that ended with its last client's release holds its name until its process has ended.
// A client that asks it for an object, by the name or at the program, is told that it ends from
// the moment the end is decided, with the call already on its way then, until the program's very
// last instant, its database closed; the bus starts no program beside it. Once the process has
// ended, the bus tells of no such program.
void tst_ProgramEndLeavesNoPictureWork::nameHeldUntilTheProcessEnds()
{
    QTemporaryDir shared;
    Program program(shared.filePath(QStringLiteral("pictures")), QStringLiteral("watcher-last-instant"));
    program.ask(kHoldDecisionVariable);
    program.ask(kHoldEndVariable);
    QProcess& process = program.process->process();
    start(program, true);
    if (QTest::currentTestFailed())
        return;
    const QDBusConnection connection = program.process->connection();
    const QString name = ProgramUnderTest::serviceName();
    const QString server = connection.interface()->serviceOwner(name);
    const std::unique_ptr<Automation_Client> last = program.process->attach(QStringLiteral("last client"));
    QVERIFY(last);
    // Answered once the end that it decides goes on.
    QDBusMessage release = QDBusMessage::createMethodCall(
        server, Automation_BusNames::factoryPath(), Automation_BusNames::factoryInterface(), QStringLiteral("Release"));
    release << QVariant::fromValue(QDBusObjectPath(last->objectPath()));
    QDBusPendingCall released = last->connection().asyncCall(release, ProgramUnderTest::TimeoutMs);
    last->detach();
    QVERIFY(program.told("end decided"));
    const QDBusConnection second = program.bus.connect(QStringLiteral("second client"));
    const auto leaveTheBus = qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("second client")); });
    const QList<QDBusPendingCall> asked{second.asyncCall(createObjectCall(name), ProgramUnderTest::TimeoutMs),
                                        second.asyncCall(createObjectCall(server), ProgramUnderTest::TimeoutMs)};
    // The calls before it on the same connection are in the program's hands once it answered.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        server, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    QCOMPARE(second.call(ping, QDBus::Block, ProgramUnderTest::TimeoutMs).type(), QDBusMessage::ReplyMessage);
    process.write("quit\n");
    QVERIFY(process.waitForBytesWritten(ProgramUnderTest::TimeoutMs));
    released.waitForFinished();
    QCOMPARE(released.reply().type(), QDBusMessage::ReplyMessage);
    const QString ending = Automation_BusNames::errorName(Automation_BusNames::Error::Ending);
    for (QDBusPendingCall call : asked) {
        call.waitForFinished();
        QCOMPARE(call.reply().errorName(), ending);
    }

    QVERIFY(program.told("last instant"));
    QCOMPARE(createObjectError(connection, name), ending);
    QCOMPARE(createObjectError(connection, server), ending);
    QCOMPARE(connection.interface()->serviceOwner(name).value(), server);
    QCOMPARE(process.state(), QProcess::Running);

    process.write("leave\n");
    ended(program);
    QVERIFY(program.process->waitForServiceGone());
    const QString unknown = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    QCOMPARE(createObjectError(connection, name), unknown);
    QCOMPARE(createObjectError(connection, server), unknown);
}

void tst_ProgramEndLeavesNoPictureWork::endOfTheBus_data()
{
    QTest::addColumn<bool>("asServer");
    QTest::addColumn<bool>("clientHolds");
    QTest::newRow("started as server, a client holds it") << true << true;
    QTest::newRow("started as server, no client came yet") << true << false;
    QTest::newRow("started by hand, its window open") << false << true;
}

// The session bus ends, as at the end of a login, while a client holds the program and its
// pictures are still to be written. A server ends as after its last client: once the pictures
// are written, with its database closed; so does one that no client came to yet, long before it
// would end for that. The program started by hand stays with its window, until the operator
// ends it.
void tst_ProgramEndLeavesNoPictureWork::endOfTheBus()
{
    QFETCH(bool, asServer);
    QFETCH(bool, clientHolds);
    QTemporaryDir shared;
    const QString pictures = shared.filePath(QStringLiteral("pictures"));
    Program program(pictures, QStringLiteral("watcher-bus-end"), clientHolds);
    QProcess& process = program.process->process();
    program.ask(kUnheldBoundVariable, QString::number(10 * ProgramUnderTest::TimeoutMs));
    // Its console line that it learnt of the end.
    process.setProcessChannelMode(QProcess::MergedChannels);
    start(program, asServer);
    if (QTest::currentTestFailed())
        return;
    std::unique_ptr<ClientSession> client;
    if (clientHolds) {
        client = std::make_unique<ClientSession>(program.bus.environment());
        QVERIFY(client->started());
        QVERIFY(saveRacks(*client));
        QVERIFY(program.told("held"));
    }

    QVERIFY(program.bus.stop());
    QVERIFY(program.told("The session bus has ended: no automation client can reach the program any more"));
    // The pictures are held: nothing has ended yet.
    if (clientHolds) {
        QCOMPARE(process.state(), QProcess::Running);
        process.write("release\n");
    }
    if (!asServer) {
        process.write("exit\n");
        QVERIFY(program.told("window closed"));
    }
    ended(program);
    QCOMPARE(DatabaseTestSupport::workFolderEntries(pictures), QStringList());
}

int main(int argc, char** argv)
{
    // Not in the registration the program starts for itself: nobody tells it to leave.
    if (qEnvironmentVariableIsSet(kHoldEndVariable) && runsTheProgram(argc, argv)) {
        std::atexit(&holdTheLastInstant);
        std::at_quick_exit(&holdTheLastInstant);
    }
    return ProgramEntry::testMain<tst_ProgramEndLeavesNoPictureWork, QApplication>(argc, argv, g_asProgram);
}

#include "tst_ProgramEndLeavesNoPictureWork.moc"

// Two programs on one database, as the manual has it: one started by hand serves a client, and
// a second one, started as a server in the same program folder, serves another client on the
// same settings, database and picture folder. Their saves come at the same moments, one
// program's write held while the other saves, in turns and both ways, at once and in the
// background: every save waits for the other's write and is answered 0, its program answers
// its client's other calls meanwhile, and every rack reads back whole. So do the exports of a
// stored rack's picture, at once and in the background, its ZIP archive and its hand-out: each
// waits for the other's write and is answered 0 with the whole picture. So does every call
// that waits for the database, one after the other, without a busy wait of SQLite's that would
// hold its program; held longer than the wait, each is answered 85 and leaves no file. A plan
// row that the other's write kept from going goes before its program ends, and only its own.
//
// This test program is the program too: started under the program's name from a program
// folder, it runs the program's own entry with the controls below, told on its input:
// "hold commit" holds its next commit inside SQLite's commit, the file locked for the write,
// so that no other connection reads or writes it ("held commit" on its output, "ran out, held
// commit" should the test not let it go in time); "hold named" holds its next direct save once
// its picture has its name, before its plan row goes ("held named"); "hold written" holds its next picture once
// written ("held written"); "release <what>" lets a hold go; "watch lock" tells "locked" once
// its connection next finds the database locked, "watch refusal" tells "refused" once a
// statement next gives up its busy wait for it; "count busy waits" counts from now on the
// statements that sleep in SQLite's busy wait, told by "busy waits?" as "busy waits <count>";
// "short wait" makes the wait for the other's write ShortWaitMs, "long wait" the usual one
// again; "exit" is the operator's Exit. It tells "identity <text>" at its start, the owner its
// plan rows carry, and "done <control>" once it took a control: its client's next call may come
// sooner than the thread that reads the controls on a busy machine.

#include "ClientSession.h"
#include "Database.h"
#include "DatabaseLockWait.h"
#include "Database_SQLite3Watch.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "HeldLatch.h"
#include "MainWindowGui.h"
#include "MessageBox_Helper.h"
#include "Process_Identity.h"
#include "ProgramEntry.h"
#include "ProgramUnderTest.h"
#include "ZipArchiveEntries.h"
#include "../database/DatabaseTestSupport.h"
#include "ui_MainWindowGui.h"

#include <QApplication>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QMutex>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

bool g_asProgram = false;

// The waiting program's answer to another call of its client. A sanitizer build on a busy
// machine answers far slower than the program does.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 AnswerBoundMs = 2000;
#else
constexpr qint64 AnswerBoundMs = 200;
#endif
constexpr int kRounds = 60;
// Long enough for a call to meet the other's write and try again a few times.
constexpr int ShortWaitMs = 300;

void tell(const QByteArray& line)
{
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        qWarning("the test was not told \"%s\"", line.constData());
}

// In the program: a step held where the test asked for it, once per "hold".
template <typename Tag>
struct HeldOnce : HeldLatch<Tag> {
    static std::atomic<bool>& armed()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
    // A release counts only while the step is held: one that comes after its hold ran out must
    // not let the next hold pass at once.
    static QMutex& holdingLock()
    {
        static QMutex mutex;
        return mutex;
    }
    static bool& holding()
    {
        static bool held = false;
        return held;
    }
    static void holdIfArmed(const char* told)
    {
        if (!armed().exchange(false))
            return;
        {
            const QMutexLocker locker(&holdingLock());
            holding() = true;
        }
        tell(told);
        if (!HeldLatch<Tag>::hold(ProgramUnderTest::TimeoutMs))
            tell(QByteArray("ran out, ") + told);
        const QMutexLocker locker(&holdingLock());
        holding() = false;
        QSemaphore& released = HeldLatch<Tag>::released();
        released.tryAcquire(released.available());
    }
    static void release()
    {
        const QMutexLocker locker(&holdingLock());
        if (holding())
            HeldLatch<Tag>::released().release();
    }
};

struct HeldCommit : HeldOnce<HeldCommit> {
    static void observe(const QString&) { holdIfArmed("held commit"); }
};
struct HeldNamed : HeldOnce<HeldNamed> {};
struct HeldWritten : HeldOnce<HeldWritten> {};

void heldSteps(const char* step)
{
    if (qstrcmp(step, "named") == 0)
        HeldNamed::holdIfArmed("held named");
    else if (qstrcmp(step, "written") == 0)
        HeldWritten::holdIfArmed("held written");
}

std::atomic<bool> g_watchLock{false};
std::atomic<bool> g_watchRefusal{false};
std::atomic<bool> g_countBusyWaits{false};
std::atomic<int> g_busyWaits{0};

void lockMet(const QString&, int waitedMs, bool gaveUp)
{
    if (!gaveUp && waitedMs == 0 && g_watchLock.exchange(false))
        tell("locked");
    if (gaveUp && g_watchRefusal.exchange(false))
        tell("refused");
    if (!gaveUp && g_countBusyWaits)
        ++g_busyWaits;
}

void chooseExit()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindowGui*>(widget))
            window->form()->m_QAction_Menubar_System_Exit->trigger();
}

// Holds may stop the window's thread: the input is read on a thread of its own.
void readControls()
{
    QByteArray pending;
    char text[256];
    ssize_t length = 0;
    while ((length = ::read(STDIN_FILENO, text, sizeof text)) > 0) {
        pending.append(text, int(length));
        qsizetype end = -1;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "hold commit")
                HeldCommit::armed() = true;
            else if (line == "hold named")
                HeldNamed::armed() = true;
            else if (line == "hold written")
                HeldWritten::armed() = true;
            else if (line == "release commit")
                HeldCommit::release();
            else if (line == "release named")
                HeldNamed::release();
            else if (line == "release written")
                HeldWritten::release();
            else if (line == "watch lock")
                g_watchLock = true;
            else if (line == "watch refusal")
                g_watchRefusal = true;
            else if (line == "count busy waits") {
                g_busyWaits = 0;
                g_countBusyWaits = true;
            } else if (line == "busy waits?")
                tell("busy waits " + QByteArray::number(g_busyWaits.load()));
            else if (line == "short wait")
                DatabaseLockWait::setTimeoutInForce(ShortWaitMs);
            else if (line == "long wait")
                DatabaseLockWait::setTimeoutInForce(0);
            else if (line == "exit")
                QMetaObject::invokeMethod(QCoreApplication::instance(), &chooseExit, Qt::QueuedConnection);
            tell("done " + line);
        }
    }
}

void installControls()
{
    if (!g_asProgram)
        return;
    // Whatever the program asks is answered as nobody answering would: no box ever waits.
    MessageBox_Helper::setAnswerFunction(&MessageBox_Helper::defaultAnswer);
    Database_SQLite3Watch::setCommitObserver(&HeldCommit::observe);
    Database::setLockObserver(&lockMet);
    Halcon_PictureSpool::setStepHook(&heldSteps);
    tell("identity " + Process_Identity::current().toUtf8());
    std::thread(&readControls).detach();
}

Q_COREAPP_STARTUP_FUNCTION(installControls)

int resultOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toInt()
        : -1;
}

// A save answered 0: what its client sent and got.
struct Saved {
    QString barcode;
    QString description;
    int rackId = -1;
};

// One program with its client.
struct Side {
    std::unique_ptr<ProgramUnderTest> program;
    std::unique_ptr<Automation_Client> client;
    QString identity;

    // Taken by the program before the test goes on.
    bool control(const QByteArray& line)
    {
        program->process().write(line + '\n');
        return program->process().waitForBytesWritten(ProgramUnderTest::TimeoutMs) && told("done " + line);
    }

    bool told(const QByteArray& line) { return program->told(line); }

    // The line the program tells that begins with first and a space.
    QByteArray toldWith(const QByteArray& first)
    {
        return program->takeTold([&first](const QByteArray& told) { return told.startsWith(first + ' '); });
    }

    // The line the program tells to a control, by its first word.
    QByteArray answerTo(const QByteArray& line, const QByteArray& first)
    {
        return control(line) ? toldWith(first) : QByteArray();
    }

    bool toldIdentity()
    {
        identity = QString::fromUtf8(toldWith("identity").mid(9));
        return !identity.isEmpty();
    }

    QDBusPendingCall callLater(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(client->serverName(), client->objectPath(), QString(), method);
        message.setArguments(arguments);
        return client->connection().asyncCall(message, ProgramUnderTest::TimeoutMs);
    }

    QDBusPendingCall save(bool background, const QString& barcode, const QString& description)
    {
        return callLater(QStringLiteral("AnalyseColonies_SaveResult"), {background, barcode, description});
    }

    // The save's code; saved gets what was sent and the rack when it is 0.
    static int answer(QDBusPendingCall& call, const QString& barcode, const QString& description, QList<Saved>& saved)
    {
        call.waitForFinished();
        const QDBusMessage reply = call.reply();
        const int code = resultOf(reply);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("%s: %s", qPrintable(barcode), qPrintable(reply.errorMessage()));
        if (code == 0 && reply.arguments().size() >= 2)
            saved.append({barcode, description, reply.arguments().at(1).toInt()});
        return code;
    }

    bool analyse(const QString& folder)
    {
        const QString picture = folder + QStringLiteral("/settings/ColonyDemo/Demo_Plate_gray.tif");
        if (resultOf(client->call(QStringLiteral("Camera_LoadPicture"), {picture})) != 0
            || resultOf(client->call(QStringLiteral("AnalyseColonies_Start"), {QStringLiteral("Demo_Plate_gray")})) != 0)
            return false;
        QDBusMessage running;
        return QTest::qWaitFor([&] {
            running = client->call(QStringLiteral("AnalyseColonies_CheckRunning"));
            return resultOf(running) != 0 || !running.arguments().value(1).toBool();
        }, ProgramUnderTest::TimeoutMs) && resultOf(running) == 0;
    }

    // Every picture of its background saves written.
    bool picturesWritten()
    {
        QDBusMessage finished;
        return QTest::qWaitFor([&] {
            finished = client->call(QStringLiteral("AnalyseColonies_SaveResult_CheckAsynchronSaveFinish"));
            return resultOf(finished) != 0 || finished.arguments().value(1).toBool();
        }, ProgramUnderTest::TimeoutMs) && resultOf(finished) == 0;
    }
};

} // namespace

class tst_ProgramsShareDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void savesAtTheSameMoments();
    void readsAtTheSameMomentsAsTheOthersSave();
    void everyWaitingCallWaitsForTheOthersWrite_data();
    void everyWaitingCallWaitsForTheOthersWrite();
    void planRowGoesBeforeTheEndAndOnlyItsOwn();

private:
    // The arguments with the stored rack's numbers put in for their stand-ins.
    QVariantList bound(const QVariantList& arguments) const;

    QString databaseFile() const { return m_folder->path() + QStringLiteral("/database/zelvorin.db3"); }
    QString pictureFolder() const { return m_folder->path() + QStringLiteral("/database/pictures"); }
    // Every rack read back as its save sent it, with its picture and as many colonies as the
    // first rack, and the file sound.
    void readBack(const QList<Saved>& saved);
    // Owners of the plan rows, read without the open that would finish them.
    QStringList planOwners() const;

    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<PrivateProgramFolder> m_folder;
    Side m_byHand;
    Side m_byBus;
    QTemporaryDir m_exports;
    // A rack both programs read and write, its first container and that container's first colony.
    QHash<QString, QVariant> m_stored;
};

namespace {

// What a row's arguments name, put in by bound(): the stored rack's numbers, and files in the
// exports' folder.
const QString kRack = QStringLiteral("<rack>");
const QString kContainer = QStringLiteral("<container>");
const QString kContainerNumber = QStringLiteral("<container number>");
const QString kContainerName = QStringLiteral("<container name>");
const QString kColony = QStringLiteral("<colony>");
const QString kFile = QStringLiteral("<file>");

} // namespace

void tst_ProgramsShareDatabase::initTestCase()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
    m_folder = std::make_unique<PrivateProgramFolder>(QCoreApplication::applicationFilePath());

    // The operator's program, whose client makes it give up the name...
    m_byHand.program = std::make_unique<ProgramUnderTest>(*m_bus, QStringLiteral("watcher-by-hand"));
    m_byHand.program->start({}, m_folder->programPath());
    QVERIFY(m_byHand.program->waitForService());
    QVERIFY(m_byHand.toldIdentity());
    m_byHand.client = m_byHand.program->attach(QStringLiteral("client-by-hand"));
    QVERIFY(m_byHand.client);
    QVERIFY(m_byHand.program->waitForServiceGone());
    // ... and the server a second client gets, started on the same folder as the bus does.
    m_byBus.program = std::make_unique<ProgramUnderTest>(*m_bus, QStringLiteral("watcher-by-bus"));
    m_byBus.program->start({QStringLiteral("-activex")}, m_folder->programPath());
    QVERIFY(m_byBus.program->waitForService());
    QVERIFY(m_byBus.toldIdentity());
    m_byBus.client = m_byBus.program->attach(QStringLiteral("client-by-bus"));
    QVERIFY(m_byBus.client);
    QVERIFY(m_byBus.client->serverName() != m_byHand.client->serverName());
    QVERIFY(m_byHand.identity != m_byBus.identity);

    QVERIFY(m_byHand.analyse(m_folder->path()));
    QVERIFY(m_byBus.analyse(m_folder->path()));

    QVERIFY(m_exports.isValid());
    QList<Saved> saved;
    QDBusPendingCall stored = m_byHand.save(false, QStringLiteral("WAITED-FOR"), QStringLiteral("read meanwhile"));
    QCOMPARE(Side::answer(stored, QStringLiteral("WAITED-FOR"), QStringLiteral("read meanwhile"), saved), 0);
    const int rack = saved.constFirst().rackId;
    const auto first = [this](const QString& statement) {
        const QVariantList values = DatabaseTestSupport::valuesWithoutOpen(databaseFile(), statement);
        return values.value(0);
    };
    const QString container = QStringLiteral(" FROM ZelvorinContainer WHERE RackID = %1 ORDER BY ContainerNumber LIMIT 1").arg(rack);
    const QVariant containerId = first(QStringLiteral("SELECT ContainerID") + container);
    const QVariant colonyId = first(QStringLiteral("SELECT ColonyID FROM ZelvorinColony WHERE ContainerID = %1 "
                                                   "ORDER BY ColonyID LIMIT 1")
                                        .arg(containerId.toInt()));
    const QVariant number = first(QStringLiteral("SELECT ContainerNumber") + container);
    const QVariant name = first(QStringLiteral("SELECT ContainerName") + container);
    QVERIFY(containerId.isValid() && colonyId.isValid() && number.isValid() && name.isValid());
    m_stored.insert(kRack, rack);
    m_stored.insert(kContainer, containerId.toInt());
    m_stored.insert(kContainerNumber, number.toInt());
    m_stored.insert(kContainerName, name.toString());
    m_stored.insert(kColony, colonyId.toInt());
}

QVariantList tst_ProgramsShareDatabase::bound(const QVariantList& arguments) const
{
    QVariantList values;
    for (const QVariant& argument : arguments) {
        const QString text = argument.typeId() == QMetaType::QString ? argument.toString() : QString();
        if (m_stored.contains(text))
            values.append(m_stored.value(text));
        else if (text.startsWith(kFile))
            values.append(m_exports.filePath(text.mid(kFile.size())));
        else if (argument.typeId() == QMetaType::QVariantList)
            values.append(QVariant(bound(argument.toList())));
        else
            values.append(argument);
    }
    return values;
}

void tst_ProgramsShareDatabase::cleanupTestCase()
{
    for (Side* side : {&m_byHand, &m_byBus}) {
        side->client.reset();
        side->program.reset();
    }
    m_bus.reset();
}

QStringList tst_ProgramsShareDatabase::planOwners() const
{
    QStringList owners;
    for (const QVariant& owner :
         DatabaseTestSupport::valuesWithoutOpen(databaseFile(), QStringLiteral("SELECT Owner FROM ZelvorinPicturePlan")))
        owners.append(owner.toString());
    return owners;
}

void tst_ProgramsShareDatabase::readBack(const QList<Saved>& saved)
{
    const QString file = databaseFile();
    QCOMPARE(DatabaseTestSupport::valuesWithoutOpen(file, QStringLiteral("PRAGMA integrity_check")),
             QVariantList{QStringLiteral("ok")});
    const QVariantList colonies = DatabaseTestSupport::valuesWithoutOpen(
        file, QStringLiteral("SELECT COUNT(c.ColonyID) FROM ZelvorinContainer k JOIN ZelvorinColony c "
                             "ON c.ContainerID = k.ContainerID WHERE k.RackID = %1")
                  .arg(saved.first().rackId));
    QCOMPARE(colonies.size(), 1);
    QVERIFY(colonies.first().toInt() > 0);
    for (const Saved& rack : saved) {
        const QString where = QStringLiteral(" WHERE RackID = %1").arg(rack.rackId);
        QCOMPARE(DatabaseTestSupport::valuesWithoutOpen(
                     file, QStringLiteral("SELECT RackBarcode || '|' || Description FROM ZelvorinRack") + where),
                 QVariantList{QString(rack.barcode + QLatin1Char('|') + rack.description)});
        QCOMPARE(DatabaseTestSupport::valuesWithoutOpen(
                     file, QStringLiteral("SELECT COUNT(c.ColonyID) FROM ZelvorinContainer k JOIN ZelvorinColony c "
                                          "ON c.ContainerID = k.ContainerID WHERE k.RackID = %1")
                               .arg(rack.rackId)),
                 colonies);
        const QVariantList picture = DatabaseTestSupport::valuesWithoutOpen(
            file, QStringLiteral("SELECT PictureFilePath FROM ZelvorinRack") + where);
        QCOMPARE(picture.size(), 1);
        Halcon::Hobject loaded;
        QCOMPARE(Halcon_Helper::LoadImageFile(QDir(m_folder->path()).absoluteFilePath(picture.first().toString()), loaded),
                 Errors::Type_Error(0));
    }
}

// In each round one program holds its write lock inside its save's commit; the other program's
// save meets it and waits, answering its client's other calls meanwhile. Then the holder goes
// on: both saves are stored, one at once and one in the background.
void tst_ProgramsShareDatabase::savesAtTheSameMoments()
{
    QList<Saved> saved;
    qint64 slowest = 0;
    for (int round = 0; round < kRounds; ++round) {
        Side& holder = round % 2 == 0 ? m_byHand : m_byBus;
        Side& waiter = round % 2 == 0 ? m_byBus : m_byHand;
        const bool holderInBackground = (round / 2) % 2 == 1;
        const QString holderBarcode = QStringLiteral("HOLDER-%1").arg(round);
        const QString waiterBarcode = QStringLiteral("WAITER-%1").arg(round);
        const QString holderText = QStringLiteral("round %1, written first").arg(round);
        const QString waiterText = QStringLiteral("round %1, waited").arg(round);

        QVERIFY(holder.control("hold commit"));
        QVERIFY(waiter.control("watch refusal"));
        QDBusPendingCall held = holder.save(holderInBackground, holderBarcode, holderText);
        QVERIFY2(holder.told("held commit"), qPrintable(QStringLiteral("round %1").arg(round)));
        QDBusPendingCall waiting = waiter.save(!holderInBackground, waiterBarcode, waiterText);
        QVERIFY2(waiter.told("refused"), qPrintable(QStringLiteral("round %1").arg(round)));
        for (int call = 0; call < 3; ++call) {
            QElapsedTimer answer;
            answer.start();
            QCOMPARE(resultOf(waiter.client->call(QStringLiteral("AnalyseColonies_CheckRunning"))), 0);
            slowest = std::max(slowest, answer.elapsed());
        }
        QVERIFY(!waiting.isFinished());

        QVERIFY(holder.control("release commit"));
        QCOMPARE(Side::answer(held, holderBarcode, holderText, saved), 0);
        QCOMPARE(Side::answer(waiting, waiterBarcode, waiterText, saved), 0);
    }
    QVERIFY2(slowest <= AnswerBoundMs, QByteArray::number(slowest));
    QCOMPARE(saved.size(), 2 * kRounds);
    QVERIFY(m_byHand.picturesWritten());
    QVERIFY(m_byBus.picturesWritten());
    readBack(saved);
}

// In each round one program holds its write lock inside its save's commit while the other's
// client exports a stored rack's picture at once and in the background, its ZIP archive, and
// hands it out anew: each meets the lock and waits, the program answering other calls
// meanwhile, and once the holder goes on each is answered 0, every picture whole.
void tst_ProgramsShareDatabase::readsAtTheSameMomentsAsTheOthersSave()
{
    QList<Saved> saved;
    // A program exports the rack on its page from the page, without reading the database: the
    // rack is saved by the program that holds first, whose next save puts another on its page.
    QDBusPendingCall stored = m_byBus.save(false, QStringLiteral("EXPORTED"), QStringLiteral("exported meanwhile"));
    QCOMPARE(Side::answer(stored, QStringLiteral("EXPORTED"), QStringLiteral("exported meanwhile"), saved), 0);
    const int rack = saved.takeFirst().rackId;
    const QVariantList picturePath = DatabaseTestSupport::valuesWithoutOpen(
        databaseFile(), QStringLiteral("SELECT PictureFilePath FROM ZelvorinRack WHERE RackID = %1").arg(rack));
    QCOMPARE(picturePath.size(), 1);
    const QString pictureFile = QDir(m_folder->path()).absoluteFilePath(picturePath.first().toString());
    Halcon::Hobject picture;
    QCOMPARE(Halcon_Helper::LoadImageFile(pictureFile, picture), Errors::Type_Error(0));
    int width = 0;
    int height = 0;
    QCOMPARE(Halcon_Helper::GetImageSize(picture, width, height), Errors::Type_Error(0));
    // Each hand-out asks for other maxima than the last one of its program: it reads the rack.
    const QList<QVariantList> maxima{QVariantList(96, QVariant(1)), QVariantList(96, QVariant(2))};
    const QString pattern = QStringLiteral("11111111");
    // The code, the channels used, how many and the total: the hand-out's plain outputs.
    const auto handOutOf = [](const QDBusMessage& reply) { return reply.arguments().mid(0, 4); };
    QList<QVariantList> handedOut;
    for (const QVariantList& maximum : maxima) {
        const QVariantList first =
            handOutOf(m_byHand.client->call(QStringLiteral("Database_RetrieveColonyPositions"), {rack, maximum, pattern}));
        QCOMPARE(first.value(0).toInt(), 0);
        QVERIFY(first.value(2).toInt() > 0);
        QCOMPARE(handOutOf(m_byBus.client->call(QStringLiteral("Database_RetrieveColonyPositions"),
                                                {rack, maximum, pattern})),
                 first);
        handedOut.append(first);
    }

    QTemporaryDir exports;
    QVERIFY(exports.isValid());
    qint64 slowest = 0;
    for (int round = 0; round < 40; ++round) {
        const QByteArray label = "round " + QByteArray::number(round);
        Side& holder = round % 2 == 0 ? m_byBus : m_byHand;
        Side& waiter = round % 2 == 0 ? m_byHand : m_byBus;
        const QString barcode = QStringLiteral("HOLDER-%1").arg(round);
        const QString text = QStringLiteral("round %1, written while read").arg(round);
        const QString atOnce = exports.filePath(QStringLiteral("at-once-%1.png").arg(round));
        const QString inBackground = exports.filePath(QStringLiteral("in-background-%1.png").arg(round));
        const QString archive = exports.filePath(QStringLiteral("racks-%1.zip").arg(round));
        const qsizetype chosen = (round / 2) % 2;

        QVERIFY(holder.control("hold commit"));
        QVERIFY(waiter.control("watch refusal"));
        QDBusPendingCall held = holder.save((round / 4) % 2 == 1, barcode, text);
        QVERIFY2(holder.told("held commit"), label);
        const QString png = QStringLiteral("png");
        QList<QDBusPendingCall> reads{
            waiter.callLater(QStringLiteral("AnalyseColonies_ExportRackPicture"),
                             {rack, false, atOnce, png, false, 100, false}),
            waiter.callLater(QStringLiteral("AnalyseColonies_ExportRackPicture"),
                             {rack, true, inBackground, png, false, 100, false}),
            waiter.callLater(QStringLiteral("AnalyseColonies_ExportToZipArchive"), {QVariantList{rack}, archive, false}),
            waiter.callLater(QStringLiteral("Database_RetrieveColonyPositions"), {rack, maxima.at(chosen), pattern})};
        QVERIFY2(waiter.told("refused"), label);
        // Answered after the four began, each of which reads the locked file.
        QElapsedTimer answer;
        answer.start();
        QCOMPARE(resultOf(waiter.client->call(QStringLiteral("AnalyseColonies_CheckRunning"))), 0);
        slowest = std::max(slowest, answer.elapsed());
        for (qsizetype i = 0; i < reads.size(); ++i)
            QVERIFY2(!reads.at(i).isFinished(), label + ", read " + QByteArray::number(i) + " answered "
                                                    + QByteArray::number(resultOf(reads.at(i).reply())));

        QVERIFY(holder.control("release commit"));
        QCOMPARE(Side::answer(held, barcode, text, saved), 0);
        for (QDBusPendingCall& read : reads) {
            read.waitForFinished();
            QVERIFY2(resultOf(read.reply()) == 0, label + ' ' + read.reply().errorMessage().toUtf8());
        }
        QCOMPARE(handOutOf(reads.last().reply()), handedOut.at(chosen));
        QVERIFY(waiter.picturesWritten());
        for (const QString& exported : {atOnce, inBackground}) {
            Halcon::Hobject read;
            QCOMPARE(Halcon_Helper::LoadImageFile(exported, read), Errors::Type_Error(0));
            int readWidth = 0;
            int readHeight = 0;
            QCOMPARE(Halcon_Helper::GetImageSize(read, readWidth, readHeight), Errors::Type_Error(0));
            QCOMPARE(readWidth, width);
            QCOMPARE(readHeight, height);
        }
        bool readable = false;
        const QMap<QString, QByteArray> entries = ZipArchiveEntries::readArchive(archive, &readable);
        QVERIFY2(readable, label);
        QVERIFY(std::find(entries.cbegin(), entries.cend(), ZipArchiveEntries::fileBytes(pictureFile)) != entries.cend());
    }
    QVERIFY2(slowest <= AnswerBoundMs, QByteArray::number(slowest));
    readBack(saved);
}

void tst_ProgramsShareDatabase::everyWaitingCallWaitsForTheOthersWrite_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("pastTheWait");
    QTest::addColumn<bool>("byHandHolds");
    const QString text = QStringLiteral("written meanwhile");
    const QString png = QStringLiteral("png");
    const QString pattern = QStringLiteral("11111111");
    struct Call {
        const char* method;
        QVariantList arguments;
    };
    // Every call that reads or writes the database, but the stitcher's save (which needs a
    // stitched plate) and Database_SelectZelvorinRack (the operator's list). A hand-out reads
    // the rack only when asked for other maxima than its program's last one: each row asks
    // for its own.
    const auto calls = [&](bool pastTheWait) {
        const QString file = kFile + (pastTheWait ? QStringLiteral("past-") : QStringLiteral("waited-"));
        const int maximum = pastTheWait ? 5 : 3;
        return QList<Call>{
            {"AnalyseColonies_SaveResult", {false, QStringLiteral("WAITER"), text}},
            {"AnalyseColonies_SaveResultWithImageStitcher", {false, QStringLiteral("WAITER"), text, 0}},
            {"AnalyseColonies_ExportRackPicture", {kRack, false, file + QStringLiteral("at-once.png"), png, false, 100, false}},
            {"AnalyseColonies_ExportRackPicture", {kRack, true, file + QStringLiteral("background.png"), png, false, 100, false}},
            {"AnalyseColonies_ExportColonyResults", {kRack, file + QStringLiteral("results.csv"), QString()}},
            {"AnalyseColonies_ExportToZipArchive", {QVariant(QVariantList{kRack}), file + QStringLiteral("racks.zip"), false}},
            {"Database_GetZelvorinRack", {kRack}},
            {"Database_SetZelvorinRack_Field_Description", {kRack, text}},
            {"Database_GetZelvorinRackID_By_RackBarcode", {QStringLiteral("WAITED-FOR")}},
            {"Database_SetZelvorinRack_Field_ImageStitcherID", {kRack, 0}},
            {"Database_GetZelvorinContainerID_By_ContainerNumber", {kRack, kContainerNumber}},
            {"Database_GetZelvorinContainer", {kContainer}},
            {"Database_GetZelvorinContainer2", {kContainer}},
            {"Database_SetZelvorinContainer_Field_Description", {kContainer, text}},
            {"Database_GetZelvorinContainerID_By_ContainerName", {kRack, kContainerName}},
            {"Database_GetZelvorinColonyCount", {kRack, kContainerNumber}},
            {"Database_GetZelvorinColonyPosition_By_ColonyNumber", {kRack, 1, kContainerNumber, 1}},
            {"Database_GetZelvorinContainerIDs", {kRack}},
            {"Database_GetZelvorinColonyIDs_IsGoodColony", {kContainer}},
            {"Database_GetZelvorinColonyIDs_IsExcludedColony", {kContainer}},
            {"Database_RetrieveColonyPositions", {kRack, QVariantList(96, QVariant(maximum)), pattern}},
            {"Database_RetrieveColonyPositions2", {kRack, QVariantList(96, QVariant(maximum + 1)), 0, pattern}},
            {"Database_GetZelvorinColonyProperties", {kColony}},
            {"Database_GetZelvorinColonyProperties2", {kColony}},
            {"Database_SetZelvorinColonyPickingState", {kColony, 1}},
            {"Database_SetZelvorinColony_Field_Description", {kColony, text}}};
    };
    for (const bool pastTheWait : {false, true}) {
        bool byHandHolds = pastTheWait;
        for (const Call& call : calls(pastTheWait)) {
            const bool inBackground = QByteArray(call.method).contains("Picture") && call.arguments.value(1).toBool();
            QTest::addRow("%s%s, %s holds%s", call.method, inBackground ? " in the background" : "",
                          byHandHolds ? "by hand" : "by bus", pastTheWait ? ", past the wait" : "")
                << QString::fromLatin1(call.method) << call.arguments << pastTheWait << byHandHolds;
            byHandHolds = !byHandHolds;
        }
    }
}

// One program holds its write lock inside its save's commit while the other's client calls a
// method that reads or writes the database: the call meets the lock and waits, its program
// answering other calls meanwhile and never sleeping in SQLite's busy wait, and is answered
// once the holder goes on. Held for longer than the wait, the call is answered 85 and the file
// it names is not there.
void tst_ProgramsShareDatabase::everyWaitingCallWaitsForTheOthersWrite()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, pastTheWait);
    QFETCH(bool, byHandHolds);
    Side& holder = byHandHolds ? m_byHand : m_byBus;
    Side& waiter = byHandHolds ? m_byBus : m_byHand;
    const QVariantList values = bound(arguments);
    QStringList files;
    for (const QVariant& value : values)
        if (value.typeId() == QMetaType::QString && value.toString().startsWith(m_exports.path()))
            files.append(value.toString());

    QVERIFY(waiter.control(pastTheWait ? "short wait" : "long wait"));
    QVERIFY(holder.control("hold commit"));
    QVERIFY(waiter.control("watch refusal"));
    QVERIFY(waiter.control("count busy waits"));
    QList<Saved> saved;
    QDBusPendingCall held = holder.save(false, QStringLiteral("HOLDER"), QStringLiteral("held"));
    std::optional<QDBusPendingCall> waiting;
    bool holding = false;
    // A row that fails leaves the next ones the programs as they were: nothing held, nothing
    // left running, the usual wait.
    const auto letGo = qScopeGuard([&] {
        if (holding)
            holder.control("release commit");
        held.waitForFinished();
        if (waiting)
            waiting->waitForFinished();
        waiter.control("long wait");
    });
    QVERIFY(holder.told("held commit"));
    holding = true;
    waiting = waiter.callLater(method, values);
    QVERIFY(waiter.told("refused"));
    if (pastTheWait) {
        waiting->waitForFinished();
        QCOMPARE(resultOf(waiting->reply()), 85);
        QVERIFY(!held.isFinished());
    } else {
        QCOMPARE(resultOf(waiter.client->call(QStringLiteral("AnalyseColonies_CheckRunning"))), 0);
        QVERIFY(!waiting->isFinished());
    }
    QVERIFY(holder.control("release commit"));
    holding = false;
    QCOMPARE(Side::answer(held, QStringLiteral("HOLDER"), QStringLiteral("held"), saved), 0);
    waiting->waitForFinished();
    QVERIFY2(waiting->reply().type() == QDBusMessage::ReplyMessage, qPrintable(waiting->reply().errorMessage()));
    QCOMPARE(resultOf(waiting->reply()), pastTheWait ? 85 : 0);
    QCOMPARE(waiter.answerTo("busy waits?", "busy waits"), QByteArray("busy waits 0"));
    QVERIFY(waiter.picturesWritten());
    for (const QString& file : std::as_const(files))
        QVERIFY2(QFileInfo::exists(file) != pastTheWait, qPrintable(file));
}

// The by-hand program's direct save has its picture named when the other program takes the
// write lock: its plan row cannot go then. It goes before that program ends, whose close waits
// for the other's write, and the other program's plan row stays while that program lives.
void tst_ProgramsShareDatabase::planRowGoesBeforeTheEndAndOnlyItsOwn()
{
    QList<Saved> saved;
    QVERIFY(m_byHand.control("hold named"));
    QDBusPendingCall ownRow = m_byHand.save(false, QStringLiteral("ROW"), QStringLiteral("cleanup kept out"));
    QVERIFY(m_byHand.told("held named"));
    QVERIFY(m_byBus.control("hold commit"));
    QDBusPendingCall other = m_byBus.save(true, QStringLiteral("OTHER"), QStringLiteral("writing meanwhile"));
    QVERIFY(m_byBus.told("held commit"));
    QVERIFY(m_byHand.control("watch refusal"));
    QVERIFY(m_byHand.control("release named"));
    QVERIFY(m_byHand.told("refused"));
    QVERIFY(m_byBus.control("release commit"));
    QCOMPARE(Side::answer(ownRow, QStringLiteral("ROW"), QStringLiteral("cleanup kept out"), saved), 0);
    QCOMPARE(Side::answer(other, QStringLiteral("OTHER"), QStringLiteral("writing meanwhile"), saved), 0);
    QVERIFY(planOwners().contains(m_byHand.identity));

    // The other program holds its write lock when the operator ends his program, then goes on
    // to hold its next picture, its plan row recorded.
    QVERIFY(m_byBus.control("hold commit"));
    QVERIFY(m_byBus.control("hold written"));
    QDBusPendingCall next = m_byBus.save(false, QStringLiteral("NEXT"), QStringLiteral("while the other ends"));
    QVERIFY(m_byBus.told("held commit"));
    QString error;
    QVERIFY2(m_byHand.client->release(error), qPrintable(error));
    m_byHand.client.reset();
    QVERIFY(m_byHand.control("watch lock"));
    QVERIFY(m_byHand.control("exit"));
    QVERIFY(m_byHand.told("locked"));
    QVERIFY(m_byBus.control("release commit"));
    QVERIFY(m_byHand.program->waitForExit());
    QCOMPARE(m_byHand.program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_byHand.program->process().exitCode(), 0);
    QVERIFY(m_byBus.told("held written"));
    const QStringList owners = planOwners();
    QVERIFY2(!owners.contains(m_byHand.identity), qPrintable(owners.join(QLatin1Char('\n'))));
    QVERIFY2(owners.contains(m_byBus.identity), qPrintable(owners.join(QLatin1Char('\n'))));

    QVERIFY(m_byBus.control("release written"));
    QCOMPARE(Side::answer(next, QStringLiteral("NEXT"), QStringLiteral("while the other ends"), saved), 0);
    QVERIFY(m_byBus.picturesWritten());
    QVERIFY2(m_byBus.client->release(error), qPrintable(error));
    m_byBus.client.reset();
    QVERIFY(m_byBus.program->waitForExit());
    QCOMPARE(m_byBus.program->process().exitCode(), 0);
    QCOMPARE(planOwners(), QStringList());
    QCOMPARE(DatabaseTestSupport::workFolderEntries(pictureFolder()), QStringList());
    readBack(saved);
}

int main(int argc, char** argv)
{
    return ProgramEntry::testMain<tst_ProgramsShareDatabase>(argc, argv, g_asProgram);
}

#include "tst_ProgramsShareDatabase.moc"

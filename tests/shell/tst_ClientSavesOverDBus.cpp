#include "ApplicationDatabase.h"
#include "Automation_BusNames.h"
#include "Automation_Client.h"
#include "ColonySettings.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "DatabaseTableZelvorinRack.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "HeldPictureWriting.h"
#include "StepWorker_Thread.h"
#include "ServedWindow.h"
#include "ui_MainWindowGui.h"

#include <PlateSceneSettings.h>
#include <PlateScenes.h>

#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QImageReader>
#include <QInputDialog>
#include <QMutex>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>
#include <TestThread.h>

namespace {

// How long a save's picture writing is held at most: longer than any cycle of another client
// meanwhile, even under a sanitizer on a busy machine.
constexpr int kHoldMs = 120000;

// A plate of the test: its picture file and the colony settings that fit it, named for it.
struct Plate {
    QString picture;
    QString settingsName;
    QSize size;
};

// What one whole analysis of a picture with some settings stores: clients load their pictures
// and start their analyses apart, so a start may find another client's picture.
struct Outcome {
    int error = 0;
    QList<QPointF> colonies; // picture positions, sorted
    int containers = 0;

    bool operator==(const Outcome& other) const
    {
        return error == other.error && colonies == other.colonies && containers == other.containers;
    }
};

// A save answered 0: what its client sent and got.
struct Saved {
    QString barcode;
    QString description;
    int rackId = -1;
    bool background = false;
};

int resultOf(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toInt()
        : -1;
}

// A control program of its own, on a thread of its own (the window's thread serves the bus).
class Client {
public:
    Client(ServedWindow& served, const QString& name)
        : m_connection(served.bus().connect(name))
    {
    }

    // Attaches on the thread that then makes the calls.
    bool attach()
    {
        m_client = std::make_unique<Automation_Client>(m_connection, 120000);
        QString error;
        return m_client->attach(
            Automation_BusNames::serviceName(QStringLiteral("zelvorin"), QStringLiteral("COM_Class")),
            QStringLiteral("COM_Class"), error);
    }
    void release()
    {
        QString error;
        if (m_client)
            m_client->release(error);
        m_client.reset();
    }

    QDBusMessage call(const QString& method, const QVariantList& arguments = {}) const
    {
        return m_client->call(method, arguments);
    }

    // Load, start and poll until the page no longer runs: 0, or the first code that is not
    // (the run's error when it failed).
    int analyse(const Plate& plate) const { return analyse(plate.picture, plate.settingsName); }
    int analyse(const QString& picture, const QString& settingsName) const
    {
        if (const int code = resultOf(call(QStringLiteral("Camera_LoadPicture"), {picture})))
            return code;
        if (const int code = resultOf(call(QStringLiteral("AnalyseColonies_Start"), {settingsName})))
            return code;
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            const QDBusMessage running = call(QStringLiteral("AnalyseColonies_CheckRunning"));
            if (resultOf(running) != 0 || running.arguments().size() < 2)
                return resultOf(running);
            if (!running.arguments().at(1).toBool())
                return 0;
            // The client's own pace between polls.
            QThread::msleep(5);
        }
        return -1;
    }

    // The save's code; saved gets what was sent and the rack when it is 0.
    int save(bool background, const QString& barcode, const QString& description, Saved& saved) const
    {
        const QDBusMessage reply = call(QStringLiteral("AnalyseColonies_SaveResult"), {background, barcode, description});
        const int code = resultOf(reply);
        if (code == 0 && reply.arguments().size() >= 2)
            saved = Saved{barcode, description, reply.arguments().at(1).toInt(), background};
        return code;
    }

private:
    QDBusConnection m_connection;
    std::unique_ptr<Automation_Client> m_client;
};

// Runs work on a thread of its own with the client attached, while this thread serves the bus.
bool runClients(std::vector<std::unique_ptr<Client>>& clients,
                const std::function<void(int index, Client& client)>& work)
{
    std::atomic<int> attached{0};
    std::vector<std::unique_ptr<TestThread>> threads;
    for (size_t i = 0; i < clients.size(); ++i) {
        Client* client = clients[i].get();
        threads.push_back(std::unique_ptr<TestThread>(new TestThread([client, i, &work, &attached] {
            if (!client->attach())
                return;
            ++attached;
            work(int(i), *client);
            client->release();
        })));
        threads.back()->start();
    }
    for (const auto& thread : threads) {
        while (!thread->wait(10))
            QCoreApplication::processEvents();
    }
    return attached == int(clients.size());
}

QList<QPointF> sortedPositions(const QList<DatabaseTableZelvorinColony::Dataset>& rows)
{
    QList<QPointF> positions;
    for (const DatabaseTableZelvorinColony::Dataset& row : rows)
        positions.append(QPointF(row.PosX_px, row.PosY_px));
    std::sort(positions.begin(), positions.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    });
    return positions;
}

} // namespace

// Control programs saving colony results at once on one served window, as programs written
// apart from this one do: each runs plate cycles with a plate, colony settings, barcodes and
// descriptions of its own, saving at once or in the background. A save answered 0 stores one
// whole analysis, the one current when it took it, with its own caller's barcode and
// description, whatever the page does after that; the operator's save the same.
class tst_ClientSavesOverDBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void saveKeepsWhatItTookWhileAnotherClientCycles_data();
    void saveKeepsWhatItTookWhileAnotherClientCycles();
    void operatorSaveKeepsWhatItTookWhileAClientCycles();
    void threeClientsCyclingAtOnce();

private:
    // Plates of different sizes and colonies, with their settings files in the program folder.
    bool makePlates();
    // What one whole analysis of each picture with each plate's settings stores, from a client
    // alone on the page.
    bool learnPlates();
    // The plate whose whole analysis the stored rack is, or -1; why not in reason. A picture
    // written in the background may not be there yet: withPicture false leaves it out.
    int plateOfRack(int rackId, QString& reason, bool withPicture = true);
    // The stored rows of a rack.
    bool readOutcome(int rackId, Outcome& outcome);
    // Every rack row is one whole analysis (plateOfRack).
    bool noRackEmpty(QString& reason, bool withPictures = true);

    ServedWindow m_served;
    std::vector<Plate> m_plates;
    // By picture, then by settings.
    std::vector<std::vector<Outcome>> m_outcomes;
};

void tst_ClientSavesOverDBus::initTestCase()
{
    QVERIFY2(m_served.startServer(), qPrintable(m_served.busError()));
    Halcon_PictureSpool::setStepHook(&HeldPictureWriting::hook);
}

void tst_ClientSavesOverDBus::cleanupTestCase()
{
    Halcon_PictureSpool::setStepHook(nullptr);
    m_served.endServer();
}

void tst_ClientSavesOverDBus::init()
{
    QVERIFY(m_served.makeWindow(false));
    HeldPictureWriting::holdMilliseconds() = kHoldMs;
    QVERIFY(makePlates());
    QVERIFY(learnPlates());
}

void tst_ClientSavesOverDBus::cleanup()
{
    HeldPictureWriting::reset();
    m_served.endWindow();
    m_plates.clear();
    m_outcomes.clear();
}

bool tst_ClientSavesOverDBus::makePlates()
{
    const QSize sizes[] = {QSize(320, 240), QSize(352, 264), QSize(384, 288)};
    QDir().mkpath(ColonySettings::settingsFolder());
    for (int i = 0; i < 3; ++i) {
        PlateScenes::Options options;
        options.labware = PlateScenes::Labware::PetriDish;
        options.seed = unsigned(11 + i);
        options.width = sizes[i].width();
        options.height = sizes[i].height();
        options.dishColonies = 6 + 3 * i;
        const PlateScenes::Scene scene = PlateScenes::generate(options);
        Plate plate;
        plate.size = sizes[i];
        plate.settingsName = QStringLiteral("ClientPlate%1").arg(i + 1);
        plate.picture = QDir(m_served.folder()).filePath(plate.settingsName + QStringLiteral(".png"));
        if (Halcon_Helper::SaveImageFile(plate.picture, scene.image, QStringLiteral("png"), 0, 0) != 0)
            return false;
        ColonySettings settings;
        settings.data() = PlateSceneSettings::settingsFor(scene);
        settings.name = plate.settingsName;
        if (!settings.saveToFile(ColonySettings::settingsFolder() + QLatin1Char('/') + plate.settingsName
                                 + ColonySettings::fileExtension()))
            return false;
        m_plates.push_back(plate);
    }
    return true;
}

bool tst_ClientSavesOverDBus::learnPlates()
{
    const size_t count = m_plates.size();
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>(m_served, QStringLiteral("learner")));
    std::vector<Saved> saved(count * count);
    std::atomic<bool> failed{false};
    if (!runClients(clients, [&](int, Client& client) {
            for (size_t i = 0; i < count * count; ++i) {
                // A run that fails is stored too, with its error.
                client.analyse(m_plates[i / count].picture, m_plates[i % count].settingsName);
                if (client.save(false, QStringLiteral("LEARN-%1").arg(i), QString(), saved[i]) != 0)
                    failed = true;
            }
        }))
        return false;
    if (failed)
        return false;
    m_outcomes.assign(count, std::vector<Outcome>(count));
    for (size_t i = 0; i < count * count; ++i) {
        if (!readOutcome(saved[i].rackId, m_outcomes[i / count][i % count]))
            return false;
    }
    // Plates that show no colony with their own settings would prove nothing.
    for (size_t i = 0; i < count; ++i) {
        if (m_outcomes[i][i].error != 0 || m_outcomes[i][i].colonies.isEmpty())
            return false;
    }
    return true;
}

bool tst_ClientSavesOverDBus::readOutcome(int rackId, Outcome& outcome)
{
    ApplicationDatabase* database = m_served.window->database();
    DatabaseTableZelvorinRack::ShortDataset row;
    QList<DatabaseTableZelvorinColony::Dataset> colonies;
    QList<Database::ID> containers;
    if (database->tableRack()->SelectShort(rackId, row) != 0 || database->tableColony()->SelectByRack(rackId, colonies) != 0
        || database->tableContainer()->SelectIdsByRack(rackId, containers) != 0)
        return false;
    outcome.error = row.ErrorCode;
    outcome.colonies = sortedPositions(colonies);
    outcome.containers = int(containers.size());
    return true;
}

int tst_ClientSavesOverDBus::plateOfRack(int rackId, QString& reason, bool withPicture)
{
    DatabaseTableZelvorinRack::Dataset row;
    ColonySettings settings;
    Outcome stored;
    if (m_served.window->database()->tableRack()->Select(rackId, row) != 0 || !readOutcome(rackId, stored)) {
        reason = QStringLiteral("rack %1 not read").arg(rackId);
        return -1;
    }
    if (!settings.fromXmlString(row.XMLColonySettings)) {
        reason = QStringLiteral("rack %1 has no colony settings").arg(rackId);
        return -1;
    }
    const auto byName = [&](const Plate& plate) { return plate.settingsName == settings.name; };
    const int settingsOf = int(std::find_if(m_plates.cbegin(), m_plates.cend(), byName) - m_plates.cbegin());
    const QSize size = QImageReader(row.PictureFilePath).size();
    const auto bySize = [&](const Plate& plate) { return plate.size == size; };
    const int pictureOf = int(std::find_if(m_plates.cbegin(), m_plates.cend(), bySize) - m_plates.cbegin());
    const int plates = int(m_plates.size());
    if (settingsOf == plates || (withPicture && pictureOf == plates)) {
        reason = QStringLiteral("rack %1 has the settings \"%2\" and a picture of %3x%4")
                     .arg(rackId)
                     .arg(settings.name)
                     .arg(size.width())
                     .arg(size.height());
        return -1;
    }
    // A run that another client's start stopped ends wherever it was.
    if (stored.error == StepWorker_Thread::ErrorAborted)
        return settingsOf;
    for (int picture = 0; picture < plates; ++picture) {
        if ((!withPicture || picture == pictureOf) && m_outcomes[size_t(picture)][size_t(settingsOf)] == stored)
            return settingsOf;
    }
    reason = QStringLiteral("rack %1 with the settings of %2 (error %3, %4 colonies, %5 containers) is no whole "
                            "analysis of a plate")
                 .arg(rackId)
                 .arg(settings.name)
                 .arg(stored.error)
                 .arg(stored.colonies.size())
                 .arg(stored.containers);
    return -1;
}

bool tst_ClientSavesOverDBus::noRackEmpty(QString& reason, bool withPictures)
{
    DatabaseTableZelvorinRack* racks = m_served.window->database()->tableRack();
    for (Database::ID id = 1, missing = 0; missing < 20; ++id) {
        DatabaseTableZelvorinRack::Dataset row;
        if (racks->Select(id, row) != 0 || !row.isValid()) {
            ++missing;
            continue;
        }
        missing = 0;
        if (plateOfRack(int(id), reason, withPictures) < 0)
            return false;
    }
    return true;
}

void tst_ClientSavesOverDBus::saveKeepsWhatItTookWhileAnotherClientCycles_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("written at once") << false;
    QTest::newRow("written in the background") << true;
}

// The first client's save is held while its picture is written; meanwhile the second client
// analyses and stores its own plate and leaves a third one on the page. Then the first save
// goes on: it stores the plate it took, with its own texts.
void tst_ClientSavesOverDBus::saveKeepsWhatItTookWhileAnotherClientCycles()
{
    QFETCH(bool, background);
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>(m_served, QStringLiteral("first")));
    clients.push_back(std::make_unique<Client>(m_served, QStringLiteral("second")));
    std::vector<Saved> saved(2);
    int firstCode = -1;
    int secondCode = -1;
    int thirdPlate = -1;
    QVERIFY(runClients(clients, [&](int index, Client& client) {
        if (index == 0) {
            if (client.analyse(m_plates[0]) != 0)
                return;
            HeldPictureWriting::armed() = true;
            firstCode = client.save(background, QStringLiteral("FIRST"), QStringLiteral("first plate"), saved[0]);
            return;
        }
        if (!HeldPictureWriting::begun().tryAcquire(1, kHoldMs))
            return;
        if (client.analyse(m_plates[1]) == 0)
            secondCode = client.save(background, QStringLiteral("SECOND"), QStringLiteral("second plate"), saved[1]);
        thirdPlate = client.analyse(m_plates[2]);
        HeldPictureWriting::released().release();
    }));
    QCOMPARE(secondCode, 0);
    QCOMPARE(thirdPlate, 0);
    QVERIFY2(!HeldPictureWriting::ranOut(), "the second client waited for the first client's picture");
    QCOMPARE(firstCode, 0);
    bool finished = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        (m_served.window->AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(finished), finished), 60000);

    ApplicationDatabase* database = m_served.window->database();
    for (int i = 0; i < 2; ++i) {
        DatabaseTableZelvorinRack::Dataset row;
        QCOMPARE(database->tableRack()->Select(saved[i].rackId, row), Errors::Type_Error(0));
        QCOMPARE(row.RackBarcode, i == 0 ? QStringLiteral("FIRST") : QStringLiteral("SECOND"));
        QCOMPARE(row.Description, saved[i].description);
        QString reason;
        QVERIFY2(plateOfRack(saved[i].rackId, reason) == i, qPrintable(reason));
    }
    QString reason;
    QVERIFY2(noRackEmpty(reason), qPrintable(reason));
}

// The operator's Save Results to Database is held while its picture is written; meanwhile a
// client analyses and stores its own plate and leaves another on the page.
void tst_ClientSavesOverDBus::operatorSaveKeepsWhatItTookWhileAClientCycles()
{
    std::vector<std::unique_ptr<Client>> clients;
    clients.push_back(std::make_unique<Client>(m_served, QStringLiteral("analyser")));
    QVERIFY(runClients(clients, [&](int, Client& client) { client.analyse(m_plates[0]); }));

    MainWindowFixture::Answers& answers = m_served.answers;
    answers.boxes.clear();
    answers.dialog = [](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(QStringLiteral("operator plate"));
        return int(QDialog::Accepted);
    };
    HeldPictureWriting::armed() = true;
    m_served.window->form()->m_QAction_Menubar_Analyse_Database_Save->trigger();

    Saved second;
    int secondCode = -1;
    int thirdPlate = -1;
    QVERIFY(runClients(clients, [&](int, Client& client) {
        if (!HeldPictureWriting::begun().tryAcquire(1, kHoldMs))
            return;
        if (client.analyse(m_plates[1]) == 0)
            secondCode = client.save(false, QStringLiteral("SECOND"), QStringLiteral("second plate"), second);
        thirdPlate = client.analyse(m_plates[2]);
        HeldPictureWriting::released().release();
    }));
    QCOMPARE(secondCode, 0);
    QCOMPARE(thirdPlate, 0);
    QVERIFY2(!HeldPictureWriting::ranOut(), "the client waited for the operator's picture");
    QTRY_VERIFY_WITH_TIMEOUT(!answers.boxes.isEmpty(), kHoldMs);
    const QString told = answers.boxes.constLast().text;
    const QString savedTo = QStringLiteral("The result of analysing is saved to RackID=");
    QVERIFY2(told.startsWith(savedTo), qPrintable(told));
    bool number = false;
    const int operatorRack = told.mid(savedTo.size()).toInt(&number);
    QVERIFY(number);

    DatabaseTableZelvorinRack::Dataset row;
    ApplicationDatabase* database = m_served.window->database();
    QCOMPARE(database->tableRack()->Select(operatorRack, row), Errors::Type_Error(0));
    QCOMPARE(row.RackBarcode, QString());
    QCOMPARE(row.Description, QStringLiteral("operator plate"));
    QString reason;
    QVERIFY2(plateOfRack(operatorRack, reason) == 0, qPrintable(reason));
    QCOMPARE(database->tableRack()->Select(second.rackId, row), Errors::Type_Error(0));
    QCOMPARE(row.RackBarcode, QStringLiteral("SECOND"));
    QCOMPARE(row.Description, QStringLiteral("second plate"));
    QVERIFY2(plateOfRack(second.rackId, reason) == 1, qPrintable(reason));
    QVERIFY2(noRackEmpty(reason), qPrintable(reason));
}

// Three clients, each with its plate, cycling at once until 300 saves were answered 0, every
// other save of a client written in the background.
void tst_ClientSavesOverDBus::threeClientsCyclingAtOnce()
{
    constexpr int kSaves = 300;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<Client>(m_served, QStringLiteral("cycler%1").arg(i)));
    std::atomic<int> answeredZero{0};
    // Refusals since the last save answered 0, of all clients: a client's analysis is aborted by
    // another's start, the more often the slower the machine, so only a page that stopped storing
    // anything ends the test early.
    std::atomic<int> refusedSinceLastSave{0};
    constexpr int kRefusalsWithoutSave = 300;
    QMutex savedLock;
    QList<Saved> saved;
    // Codes of the cycles that stored nothing, by step: a start that another client's start
    // replaced, a save of a page another client had just reset.
    QMap<QString, int> refusals;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runClients(clients, [&](int index, Client& client) {
        for (int cycle = 0; answeredZero < kSaves && refusedSinceLastSave < kRefusalsWithoutSave; ++cycle) {
            Saved one;
            QString refused;
            if (const int code = client.analyse(m_plates[size_t(index)]); code != 0)
                refused = QStringLiteral("analyse %1").arg(code);
            else if (const int code = client.save(cycle % 20 == 19, QStringLiteral("C%1-%2").arg(index).arg(cycle),
                                                  QStringLiteral("client %1, cycle %2").arg(index).arg(cycle), one);
                     code != 0)
                refused = QStringLiteral("save %1").arg(code);
            const QMutexLocker lock(&savedLock);
            if (refused.isEmpty()) {
                ++answeredZero;
                refusedSinceLastSave = 0;
                saved.append(one);
            } else {
                ++refusedSinceLastSave;
                ++refusals[refused];
            }
        }
    }));
    QStringList counts;
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
        counts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    qInfo("%d saves answered 0 in %lld ms; refused: %s", int(saved.size()), clock.elapsed(),
          qPrintable(counts.join(QStringLiteral(", "))));
    QVERIFY(saved.size() >= kSaves);

    DatabaseTableZelvorinRack* racks = m_served.window->database()->tableRack();
    for (const Saved& one : saved) {
        DatabaseTableZelvorinRack::Dataset row;
        QCOMPARE(racks->Select(one.rackId, row), Errors::Type_Error(0));
        QCOMPARE(row.RackBarcode, one.barcode);
        QCOMPARE(row.Description, one.description);
        QList<Database::ID> withBarcode;
        bool more = false;
        QCOMPARE(racks->SelectIdsByBarcode(one.barcode, 10, withBarcode, more), Errors::Type_Error(0));
        QCOMPARE(withBarcode, QList<Database::ID>{one.rackId});
        QString reason;
        QVERIFY2(plateOfRack(one.rackId, reason, !one.background) >= 0, qPrintable(reason));
    }
    QString reason;
    QVERIFY2(noRackEmpty(reason, false), qPrintable(reason));
}

QTEST_MAIN(tst_ClientSavesOverDBus)
#include "tst_ClientSavesOverDBus.moc"

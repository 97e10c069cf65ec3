// The rack save without a page: the keys a failed save leaves in a record that was stored
// before, what stays on disk, a picture folder shared with another database, and another
// program writing the same database.

#include "ColonyRackRecord.h"
#include "ColonyResultSave.h"
#include "RackDatabaseFixture.h"
#include "../database/OtherProgramConnection.h"

#include <Halcon_AsynchronImageSave.h>
#include <Halcon_Helper.h>
#include <Halcon_PictureSpool.h>
#include <HalconTestPictures.h>
#include <Process_Identity.h>
#include <ResultPictureKeys.h>
#include <ResultPictureNames.h>
#include <TestFixtures.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace {

ColonyRackRecord record()
{
    ColonyRackRecord rack;
    rack.picture = HalconTestPictures::gradientRgb(64, 48);
    for (int c = 0; c < 2; ++c) {
        rack.containers.push_back(std::make_unique<ColonyRackRecord::Container>());
        rack.containers.back()->row.ContainerNumber = qint16(c + 1);
        for (int k = 0; k <= c; ++k) {
            auto colony = std::make_unique<ColonyRackRecord::Colony>();
            colony->row.PosX_px = 10.0 * (k + 1);
            rack.containers.back()->colonies.push_back(std::move(colony));
        }
    }
    return rack;
}

// RackID, then per container its ContainerID and RackID, per colony its ColonyID and
// ContainerID.
QList<Database::ID> keys(const ColonyRackRecord& rack)
{
    QList<Database::ID> result{rack.row.RackID};
    for (const auto& container : rack.containers) {
        result << container->row.ContainerID << container->row.RackID;
        for (const auto& colony : container->colonies)
            result << colony->row.ColonyID << colony->row.ContainerID;
    }
    return result;
}

// A new database with its picture folder.
struct Saving {
    QTemporaryDir dir;
    std::unique_ptr<DatabaseTestSupport::OpenDatabase> db = DatabaseTestSupport::createDatabase(dir);
    QString folder = dir.filePath(QStringLiteral("pictures"));

    bool ready() const { return db->createResult == 0 && QDir().mkpath(folder); }
};

} // namespace

class tst_ColonyResultSave : public QObject {
    Q_OBJECT
private slots:
    void failedSaveKeepsTheKeysOfTheLastOne_data();
    void failedSaveKeepsTheKeysOfTheLastOne();
    void withoutDatabase();
    void keysWhosePictureNameIsTakenStayUnused_data();
    void keysWhosePictureNameIsTakenStayUnused();
    void manyPicturesOfAnotherDatabasePassedAtOnce_data();
    void manyPicturesOfAnotherDatabasePassedAtOnce();
    void keyRaiseWhoseCopyIsNotOneRowStoresNothing_data();
    void keyRaiseWhoseCopyIsNotOneRowStoresNothing();
    void saveWaitsForAnotherProgram_data();
    void saveWaitsForAnotherProgram();
    void ownPlanRowGoesByTheCloseAndNoOther_data();
    void ownPlanRowGoesByTheCloseAndNoOther();
};

void tst_ColonyResultSave::failedSaveKeepsTheKeysOfTheLastOne_data()
{
    QTest::addColumn<QString>("refusedTable");
    QTest::newRow("container refused") << QStringLiteral("ZelvorinContainer");
    QTest::newRow("colony refused") << QStringLiteral("ZelvorinColony");
}

void tst_ColonyResultSave::failedSaveKeepsTheKeysOfTheLastOne()
{
    QFETCH(QString, refusedTable);
    Saving saving;
    QVERIFY(saving.ready());
    ApplicationDatabase& database = *saving.db->holder;
    const QString folder = saving.folder;

    ColonyRackRecord rack = record();
    QCOMPARE(ColonyResultSave::save(rack, &database, nullptr, folder), Errors::Type_Error(0));
    const QList<Database::ID> stored = keys(rack);
    QVERIFY(!stored.contains(-1));
    QCOMPARE(rack.row.PictureFilePath, ResultPictureNames::path(folder, ResultPictureNames::Rack, rack.row.RackID));

    QVERIFY(DatabaseTestSupport::execute(database, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 "
                                                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                                       .arg(refusedTable)));
    QVERIFY(ColonyResultSave::save(rack, &database, nullptr, folder) != 0);
    QCOMPARE(keys(rack), stored);
    QVERIFY(rack.row.PictureFilePath.isEmpty());
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinRack")), 1);
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinColony")), 3);
    QCOMPARE(DatabaseTestSupport::savedFiles(folder),
             QStringList{ResultPictureNames::fileName(ResultPictureNames::Rack, stored.first())});
}

void tst_ColonyResultSave::withoutDatabase()
{
    QTemporaryDir dir;
    ColonyRackRecord rack = record();
    QCOMPARE(ColonyResultSave::save(rack, nullptr, nullptr, dir.path()), ColonyResultSave::ErrorNoDatabase);
    QCOMPARE(rack.row.RackID, Database::ID(-1));
    QCOMPARE(DatabaseTestSupport::savedFiles(dir.path()), QStringList());
}

void tst_ColonyResultSave::keysWhosePictureNameIsTakenStayUnused_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("picture written at once") << false;
    QTest::newRow("picture written in the background") << true;
}

void tst_ColonyResultSave::keysWhosePictureNameIsTakenStayUnused()
{
    // Another database's racks 1 and 2 in the folder both share: their pictures stay theirs.
    QFETCH(bool, background);
    Saving saving;
    QVERIFY(saving.ready());
    ApplicationDatabase& database = *saving.db->holder;
    const QString folder = saving.folder;
    const QString taken1 = ResultPictureNames::path(folder, ResultPictureNames::Rack, 1);
    const QString taken2 = ResultPictureNames::path(folder, ResultPictureNames::Rack, 2);
    QVERIFY(TestFixtures::writeFileBytes(taken1, "rack 1 of another database"));
    QVERIFY(QFile::link(taken1, taken2)); // a link holds its name too

    Halcon_AsynchronImageSave writer;
    ColonyRackRecord rack = record();
    QCOMPARE(ColonyResultSave::save(rack, &database, background ? &writer : nullptr, folder), Errors::Type_Error(0));
    QCOMPARE(rack.row.RackID, Database::ID(3));
    QVERIFY(QTest::qWaitFor([&] {
        bool idle = false;
        writer.isIdle(idle);
        return idle;
    }, 30000));
    QCOMPARE(TestFixtures::fileBytes(taken1), QByteArray("rack 1 of another database"));
    QVERIFY(QFileInfo(taken2).isSymLink());
    Halcon::Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(rack.row.PictureFilePath, loaded), Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, rack.picture), 0);
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinRack")), 1);
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinContainer")), 2);
    // The next key is free: no key is skipped for nothing.
    ColonyRackRecord next = record();
    QCOMPARE(ColonyResultSave::save(next, &database, nullptr, folder), Errors::Type_Error(0));
    QCOMPARE(next.row.RackID, Database::ID(4));
    // Nothing planned is left once the pictures have their names.
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinPicturePlan")), 0);
}

void tst_ColonyResultSave::manyPicturesOfAnotherDatabasePassedAtOnce_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("raise");
    QTest::newRow("at once") << false << true;
    QTest::newRow("in the background") << true << true;
    // A database that refuses an inserted key (a SQL Server login without the right).
    QTest::newRow("keys passed one by one") << false << false;
}

void tst_ColonyResultSave::manyPicturesOfAnotherDatabasePassedAtOnce()
{
    // The first save into a folder that holds the pictures of another database's racks 1 to
    // 3000: its rack takes a free name at once, not one key taken and given back per picture,
    // unless the database refuses it.
    QFETCH(bool, background);
    QFETCH(bool, raise);
    constexpr int kTaken = 3000;
    ResultPictureKeys::setRaiseAllowed(raise);
    const auto allowAgain = qScopeGuard([] { ResultPictureKeys::setRaiseAllowed(true); });
    Saving saving;
    QVERIFY(saving.ready());
    ApplicationDatabase& database = *saving.db->holder;
    for (int rack = 1; rack <= kTaken; ++rack)
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), ResultPictureNames::path(saving.folder, ResultPictureNames::Rack, rack)));
    // Every rack row the save inserts, also those it takes away again.
    QVERIFY(DatabaseTestSupport::execute(database, QStringLiteral("CREATE TABLE Inserted (RackID INTEGER)")));
    QVERIFY(DatabaseTestSupport::execute(database, QStringLiteral("CREATE TRIGGER CountInserts AFTER INSERT ON ZelvorinRack "
                                                                  "BEGIN INSERT INTO Inserted VALUES (NEW.RackID); END")));

    Halcon_AsynchronImageSave writer;
    ColonyRackRecord rack = record();
    QCOMPARE(ColonyResultSave::save(rack, &database, background ? &writer : nullptr, saving.folder), Errors::Type_Error(0));
    const int inserted = DatabaseTestSupport::rowCount(database, QStringLiteral("Inserted"));
    QVERIFY2(raise ? inserted <= 3 : inserted == kTaken + 1, QByteArray::number(inserted));
    // The first free name, right after the other database's last picture.
    QCOMPARE(rack.row.RackID, Database::ID(kTaken + 1));
    QVERIFY(QTest::qWaitFor([&] {
        bool idle = false;
        writer.isIdle(idle);
        return idle;
    }, 30000));
    Halcon::Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(rack.row.PictureFilePath, loaded), Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, rack.picture), 0);
    QCOMPARE(QDir(saving.folder).entryList(QDir::Files | QDir::System).size(), kTaken + 1);
    // The next rack goes on from there with one key.
    QVERIFY(DatabaseTestSupport::execute(database, QStringLiteral("DELETE FROM Inserted")));
    ColonyRackRecord next = record();
    QCOMPARE(ColonyResultSave::save(next, &database, nullptr, saving.folder), Errors::Type_Error(0));
    QCOMPARE(next.row.RackID, Database::ID(kTaken + 2));
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("Inserted")), 1);
}

namespace {

int g_reportedCopyRows = 1;

} // namespace

void tst_ColonyResultSave::keyRaiseWhoseCopyIsNotOneRowStoresNothing_data()
{
    QTest::addColumn<int>("reported");
    QTest::newRow("copy reported as no row") << 0;
    QTest::newRow("copy reported as two rows") << 2;
}

void tst_ColonyResultSave::keyRaiseWhoseCopyIsNotOneRowStoresNothing()
{
    // The copy that raises the keys may be there whatever its insert reports: unless it was
    // taken away again, the save stores nothing.
    QFETCH(int, reported);
    g_reportedCopyRows = reported;
    DatabaseTable::setCopyRowsSeam([](int) { return g_reportedCopyRows; });
    const auto asReported = qScopeGuard([] { DatabaseTable::setCopyRowsSeam(nullptr); });
    Saving saving;
    QVERIFY(saving.ready());
    ApplicationDatabase& database = *saving.db->holder;
    QStringList taken;
    for (int rack = 1; rack <= 3; ++rack) {
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), ResultPictureNames::path(saving.folder, ResultPictureNames::Rack, rack)));
        taken << ResultPictureNames::fileName(ResultPictureNames::Rack, rack);
    }

    ColonyRackRecord rack = record();
    QVERIFY(ColonyResultSave::save(rack, &database, nullptr, saving.folder) != 0);
    for (const char* table : {"ZelvorinRack", "ZelvorinContainer", "ZelvorinColony", "ZelvorinPicturePlan"})
        QCOMPARE(DatabaseTestSupport::rowCount(database, QLatin1String(table)), 0);
    taken.sort();
    QCOMPARE(DatabaseTestSupport::savedFiles(saving.folder), taken);
}

namespace {

// Another program on the save's database, and where it comes in.
OtherProgramConnection* g_other = nullptr;
QByteArray g_otherAt;
bool g_otherReads = false;
bool g_otherIn = false;

bool otherComesIn()
{
    g_otherIn = g_otherReads ? g_other->beginRead() : g_other->beginWrite();
    return g_otherIn;
}

// At its step the other program begins; it ends once events flow, which only a wait does.
void otherProgramAtStep(const char* step)
{
    if (g_otherAt != step || g_otherIn)
        return;
    if (otherComesIn())
        QTimer::singleShot(0, [] { g_other->end(); });
}

// The other program comes in at its step and stays until the test ends it.
void otherProgramStaysFromStep(const char* step)
{
    if (g_otherAt == step && !g_otherIn)
        otherComesIn();
}

// The other program's write ends once this process's connection has waited for it longer
// than its usual busy wait.
void otherEndsWhenWaitedFor(const QString&, int waitedMs, bool gaveUp)
{
    if (g_otherIn && !gaveUp && waitedMs > Database::BusyWaitMs) {
        g_otherIn = false;
        g_other->end();
    }
}

} // namespace

void tst_ColonyResultSave::saveWaitsForAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("otherAt");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("background");
    for (const bool background : {false, true}) {
        const char* how = background ? "in the background" : "at once";
        // Empty: the other program writes when the save begins.
        QTest::addRow("writing before the plan, %s", how) << QByteArray() << false << background;
        QTest::addRow("writing before the rows, %s", how) << QByteArray("written") << false << background;
        // Its read keeps the commit of the rows out: they are undone and stored again.
        QTest::addRow("reading at the commit, %s", how) << QByteArray("written") << true << background;
    }
}

// The save meets the other program's transaction, waits for it to end and stores its rack
// whole; the other's own rack stays.
void tst_ColonyResultSave::saveWaitsForAnotherProgram()
{
    QFETCH(QByteArray, otherAt);
    QFETCH(bool, reads);
    QFETCH(bool, background);
    Saving saving;
    QVERIFY(saving.ready());
    ApplicationDatabase& database = *saving.db->holder;
    OtherProgramConnection other(saving.db->filePath);
    g_other = &other;
    g_otherAt = otherAt;
    g_otherReads = reads;
    g_otherIn = false;
    Halcon_PictureSpool::setStepHook(&otherProgramAtStep);
    const auto unhook = qScopeGuard([] {
        Halcon_PictureSpool::setStepHook(nullptr);
        g_other = nullptr;
    });
    if (otherAt.isEmpty()) {
        QVERIFY(otherComesIn());
        QTimer::singleShot(0, [] { g_other->end(); });
    }

    Halcon_AsynchronImageSave writer;
    ColonyRackRecord rack = record();
    QCOMPARE(ColonyResultSave::save(rack, &database, background ? &writer : nullptr, saving.folder), Errors::Type_Error(0));
    QVERIFY(g_otherIn);
    QVERIFY(database.database()->lockRefusals() > 0);
    writer.waitUntilWritten();

    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinRack")), reads ? 1 : 2);
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinContainer")), 2);
    QCOMPARE(DatabaseTestSupport::rowCount(database, QStringLiteral("ZelvorinColony")), 3);
    QCOMPARE(rack.row.PictureFilePath, ResultPictureNames::path(saving.folder, ResultPictureNames::Rack, rack.row.RackID));
    Halcon::Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(rack.row.PictureFilePath, loaded), Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, rack.picture), 0);
    QCOMPARE(DatabaseTestSupport::savedFiles(saving.folder),
             QStringList{ResultPictureNames::fileName(ResultPictureNames::Rack, rack.row.RackID)});
    database.close();
    QCOMPARE(DatabaseTestSupport::planRowsLeft(saving.db->filePath), 0);
    QCOMPARE(DatabaseTestSupport::workFolderEntries(saving.folder), QStringList());
    QVERIFY(saving.db->handler.reports.isEmpty());
}

void tst_ColonyResultSave::ownPlanRowGoesByTheCloseAndNoOther_data()
{
    QTest::addColumn<bool>("writingAtTheClose");
    QTest::newRow("the other's write ended before the close") << false;
    QTest::newRow("the other still writes at the close") << true;
}

// The other program's write keeps a save from deleting its plan row once its picture has its
// name: the save is stored all the same, and its row goes by the close, which waits for the
// other's write where it must. The row the other program wrote stays.
void tst_ColonyResultSave::ownPlanRowGoesByTheCloseAndNoOther()
{
    QFETCH(bool, writingAtTheClose);
    Saving saving;
    QVERIFY(saving.ready());
    ApplicationDatabase& database = *saving.db->holder;
    OtherProgramConnection other(saving.db->filePath);
    g_other = &other;
    g_otherAt = "named";
    g_otherReads = false;
    g_otherIn = false;
    Halcon_PictureSpool::setStepHook(&otherProgramStaysFromStep);
    const auto unhook = qScopeGuard([] {
        Halcon_PictureSpool::setStepHook(nullptr);
        Database::setLockObserver(nullptr);
        g_other = nullptr;
    });

    ColonyRackRecord rack = record();
    QCOMPARE(ColonyResultSave::save(rack, &database, nullptr, saving.folder), Errors::Type_Error(0));
    QVERIFY(g_otherIn);
    QVERIFY(other.addPlanRow(QStringLiteral("another program")));
    const QString planOwners = QStringLiteral("SELECT Owner FROM ZelvorinPicturePlan ORDER BY Owner");
    // What the other program wrote is not on disk yet.
    QCOMPARE(DatabaseTestSupport::valuesWithoutOpen(saving.db->filePath, planOwners),
             QVariantList{Process_Identity::current()});
    if (writingAtTheClose)
        Database::setLockObserver(&otherEndsWhenWaitedFor);
    else
        QVERIFY(other.end());
    database.close();
    QVERIFY(!g_otherIn || !writingAtTheClose);
    QCOMPARE(DatabaseTestSupport::valuesWithoutOpen(saving.db->filePath, planOwners),
             QVariantList{QStringLiteral("another program")});
    QCOMPARE(DatabaseTestSupport::valuesWithoutOpen(saving.db->filePath,
                                                    QStringLiteral("SELECT RackBarcode FROM ZelvorinRack ORDER BY RackID")),
             (QVariantList{QString(), QStringLiteral("OTHER")}));
    QCOMPARE(DatabaseTestSupport::savedFiles(saving.folder),
             QStringList{ResultPictureNames::fileName(ResultPictureNames::Rack, rack.row.RackID)});
}

QTEST_GUILESS_MAIN(tst_ColonyResultSave)
#include "tst_ColonyResultSave.moc"

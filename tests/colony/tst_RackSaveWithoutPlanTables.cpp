// A database that cannot take the picture plan's tables (a login without the right to create
// tables, shown by SQLite's authorizer) still stores racks with their pictures, at once and in
// the background; its open says once which table is missing and what is lost, and no save
// says it again.

#include "ColonyRackRecord.h"
#include "ColonyResultSave.h"
#include "RackDatabaseFixture.h"
#include "RackRecordFixture.h"

#include <ApplicationDatabase.h>
#include <DatabaseTableZelvorinRack.h>
#include <Halcon_AsynchronImageSave.h>
#include <Halcon_Helper.h>
#include <HalconTestPictures.h>
#include <ResultPictureNames.h>

#include <QDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// SQLite asks this while it prepares a statement, so a refused CREATE TABLE fails before it runs.
// Temporary tables come under another action code and pass, as do reads, inserts and drops.
int refuseNewTables(void*, int action, const char*, const char*, const char*, const char*)
{
    return action == SQLITE_CREATE_TABLE ? SQLITE_DENY : SQLITE_OK;
}

// An authorizer belongs to one connection, so it is set anew on each one as it opens. A result
// other than SQLITE_OK would make the opening itself fail.
int withoutRightToCreateTables(sqlite3* connection, const char**, const sqlite3_api_routines*)
{
    sqlite3_set_authorizer(connection, &refuseNewTables, nullptr);
    return SQLITE_OK;
}

// Every connection opened while it lives may not create tables.
class NoRightToCreateTables {
public:
    // The registration holds for the whole process and acts only on connections opened after it.
    // The destructor must cancel it with the same pointer, or later test rows could not create
    // their tables.
    NoRightToCreateTables() { sqlite3_auto_extension(entry()); }
    ~NoRightToCreateTables() { sqlite3_cancel_auto_extension(entry()); }

private:
    static void (*entry())()
    {
        // SQLite takes the entry point as a function without parameters but calls it with the
        // three of an extension's entry point, hence the cast.
        return reinterpret_cast<void (*)()>(&withoutRightToCreateTables);
    }
};

// The number shifts every gray value, so one rack's picture cannot pass for another's: the pixel
// at row 0, column 0 is 29 for rack 1 and 58 for rack 2.
ColonyRackRecord rackOf(int number)
{
    return RackRecordFixture::numberedRack(HalconTestPictures::grayImage(64, 48, [number](int row, int column) {
        return (row * 5 + column * 3 + number * 29) % 256;
    }), number);
}

} // namespace

class tst_RackSaveWithoutPlanTables : public QObject {
    Q_OBJECT
private slots:
    void racksAreStored_data();
    void racksAreStored();
};

void tst_RackSaveWithoutPlanTables::racksAreStored_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("both tables") << QStringList{QStringLiteral("ZelvorinPicturePlan"), QStringLiteral("ZelvorinDatabaseIdentity")};
    QTest::newRow("the plan") << QStringList{QStringLiteral("ZelvorinPicturePlan")};
    QTest::newRow("the key") << QStringList{QStringLiteral("ZelvorinDatabaseIdentity")};
}

void tst_RackSaveWithoutPlanTables::racksAreStored()
{
    QFETCH(QStringList, missing);
    QTemporaryDir dir;
    const AppSettings::DatabaseSettings settings = DatabaseTestSupport::sqliteSettingsIn(dir.path());
    QVERIFY(QDir().mkpath(settings.PicturePath));
    {
        // A database of an earlier program, without the tables.
        const auto made = DatabaseTestSupport::createDatabase(dir, QFileInfo(settings.SQLite3.Filename).fileName());
        QCOMPARE(made->createResult, Errors::Type_Error(0));
        for (const QString& table : std::as_const(missing))
            QVERIFY(DatabaseTestSupport::execute(*made->holder, QStringLiteral("DROP TABLE [%1]").arg(table)));
    }
    // Made after the block above, whose database needs its tables created, and before the open
    // under test. Declared ahead of the database, it also outlives its connections.
    const NoRightToCreateTables refused;
    DatabaseTestSupport::RecordingErrorHandler handler;
    ApplicationDatabase database(&handler, QStringLiteral("login"));
    QCOMPARE(database.openDatabase(settings), Errors::Type_Error(0));
    for (const QString& table : std::as_const(missing))
        QCOMPARE(DatabaseTestSupport::rowCount(database, table), -1);
    // One report covers the open, also when both tables are missing.
    QCOMPARE(handler.reports.size(), 1);
    QCOMPARE(handler.reports.first().second, ApplicationDatabase::missingPictureTablesText(missing));
    // One missing table is enough: in the row "the key" the plan's own table is still there.
    QVERIFY(!database.isPicturePlanRecorded());

    Halcon_AsynchronImageSave writer;
    QStringList names;
    // Racks 1 and 3 are written at once, 2 and 4 through the writer.
    for (int number = 1; number <= 4; ++number) {
        ColonyRackRecord rack = rackOf(number);
        QCOMPARE(ColonyResultSave::save(rack, &database, number % 2 == 0 ? &writer : nullptr, settings.PicturePath),
                 Errors::Type_Error(0));
        names.append(QFileInfo(rack.row.PictureFilePath).fileName());
    }
    // A background save may return before its picture is in place, so the files are compared only
    // once the writer is idle.
    QVERIFY(QTest::qWaitFor([&] {
        bool idle = false;
        writer.isIdle(idle);
        return idle;
    }, 30000));
    QList<Database::ID> ids;
    bool more = false;
    QCOMPARE(database.tableRack()->SelectIdsByBarcode(QString(), -1, ids, more), Errors::Type_Error(0));
    QCOMPARE(ids.size(), 4);
    for (const Database::ID id : std::as_const(ids)) {
        DatabaseTableZelvorinRack::Dataset row;
        QCOMPARE(database.tableRack()->Select(id, row), Errors::Type_Error(0));
        Halcon::Hobject loaded;
        QCOMPARE(Halcon_Helper::LoadImageFile(row.PictureFilePath, loaded), Errors::Type_Error(0));
        // The expected picture comes from the row's own barcode, so the order of the ids does not
        // matter and a swapped picture is noticed.
        QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, rackOf(RackRecordFixture::numberOf(row.RackBarcode)).picture), 0);
    }
    // The names were gathered in the order of saving. Equal lists also show that no further file
    // was left beside the four pictures.
    names.sort();
    QCOMPARE(DatabaseTestSupport::savedFiles(settings.PicturePath), names);
    // Said once, at the open.
    QCOMPARE(handler.reports.size(), 1);
}

QTEST_MAIN(tst_RackSaveWithoutPlanTables)
#include "tst_RackSaveWithoutPlanTables.moc"

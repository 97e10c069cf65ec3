// The picture files at open: the recovery looks only at the database's own picture plan. A
// private file of a gone process whose picture name a committed row holds becomes that
// picture; one that no row names goes, with its writes cut off half way; a file the plan does
// not name, a plan of a living or unknown process, a private file of another database and a
// name another file already holds are never touched.

#include "DatabaseTestSupport.h"

#include "DatabaseTableZelvorinImageStitcher.h"
#include "DatabaseTableZelvorinImageStitcherPicture.h"
#include "DatabaseTableZelvorinPicturePlan.h"
#include "DatabaseTableZelvorinRack.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"
#include "HalconTestPictures.h"
#include "KernelCallTrace.h"
#include "Process_Identity.h"
#include "PrivateFileRecords.h"
#include "Process_LifeLock.h"
#include "ResultPictureClaims.h"
#include "ResultPictureNames.h"
#include "ResultPictureRecovery.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

using namespace DatabaseTestSupport;
using Names = ResultPictureNames;
using Plan = DatabaseTableZelvorinPicturePlan;

namespace {

const QString kFormat = QStringLiteral("png fastest");
const QString kOtherKey = QStringLiteral("fedcba9876543210fedcba9876543210");

bool touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a write of the file named name left as it was killed.
QString cutOffWriteOf(const QString& name)
{
    return QFile::decodeName(PrivateFileRecords::privateStem(QFile::encodeName(name))) + QStringLiteral("k2J9xQ");
}

// This process's identity with its start time replaced: a process that is gone.
QString goneOwner()
{
    return Process_Identity::current().section(QLatin1Char('/'), 0, 3) + QStringLiteral("/1");
}

QString unknownOwner()
{
    return QStringLiteral("0123456789abcdef0123456789abcdef/") + Process_Identity::current().section(QLatin1Char('/'), 1);
}

QString privateName(Names::Kind kind, const QString& key, int number, const char* suffix)
{
    return Names::privatePrefix(kind, key) + QStringLiteral("%1").arg(number, 32, 10, QLatin1Char('0'))
        + QLatin1String(suffix);
}

// A new database with its key, and the folder of its pictures.
struct Planned {
    QTemporaryDir dir;
    std::unique_ptr<OpenDatabase> made = createDatabase(dir);
    QString key;
    QString folder = dir.filePath(QStringLiteral("pictures"));

    bool ready() { return made->createResult == 0 && made->holder->pictureKey(key) == 0 && QDir().mkpath(folder); }
    ApplicationDatabase& db() { return *made->holder; }
};

} // namespace

class tst_ResultPictureRecovery : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void onlyPlannedWorkOfGoneProcessesIsTouched();
    void unreadablePlanTouchesNothing();
    void prunedPicturesAndClaimsOfGoneProcesses();
    void planTablesAreMadeInAnOlderDatabase();
    void newDatabaseHasItsKey();
    void openFinishesWhatAnEarlierBootLeft_data();
    void openFinishesWhatAnEarlierBootLeft();
    void livePruningOfACopyKeepsItsNames();
    void claimTakesItsNameSynced_data();
    void claimTakesItsNameSynced();

private:
    // A rack row that names its picture in folder; its key.
    static Database::ID addRack(ApplicationDatabase& db, const QString& folder);
    static Database::ID addPlan(ApplicationDatabase& db, const QString& owner, const QString& privateFile,
                                const QString& pictureFile = QString());
    static QStringList planFiles(ApplicationDatabase& db);
};

void tst_ResultPictureRecovery::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("key");
    using E = ResultPictureNames::Entry;
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("rack picture") << "zelvorin_00000042_Rack.png" << int(E::Picture) << int(Names::Rack) << 42 << QString();
    QTest::newRow("stitched picture") << "zelvorin_00000007_Stitcher.png" << int(E::Picture) << int(Names::Stitcher) << 7
                                      << QString();
    QTest::newRow("key of ten digits") << "zelvorin_2147483647_StitcherPicture.png" << int(E::Picture)
                                       << int(Names::StitcherPicture) << 2147483647 << QString();
    QTest::newRow("private picture") << privateName(Names::Rack, key, 1, ".png") << int(E::PrivateFile)
                                     << int(Names::Rack) << -1 << key;
    QTest::newRow("private spool") << privateName(Names::Stitcher, kOtherKey, 2, ".spool") << int(E::PrivateFile)
                                   << int(Names::Stitcher) << -1 << kOtherKey;
    QTest::newRow("private picture cut off") << cutOffWriteOf(privateName(Names::Rack, key, 3, ".png")) << int(E::PrivateFile)
                                             << int(Names::Rack) << -1 << key;
    // Anything else is somebody else's.
    QTest::newRow("key not as the program writes it") << "zelvorin_42_Rack.png" << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("key beyond the identifier") << "zelvorin_2147483648_Rack.png" << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("other format") << "zelvorin_00000042_Rack.jpg" << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("other application") << "Zelvorin_00000042_Rack.png" << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("hidden picture") << ".zelvorin_00000042_Rack.png" << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("picture cut off") << cutOffWriteOf("zelvorin_00000042_Rack.png") << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("private without a database key") << ".zelvorin_Rack_0123456789abcdef0123456789abcdef.png"
                                                    << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("private of no kind") << privateName(Names::Rack, key, 4, ".png").replace("Rack", "Colony")
                                        << int(E::Other) << 0 << -1 << QString();
    QTest::newRow("private, key in capitals") << privateName(Names::Rack, key.toUpper(), 5, ".png") << int(E::Other) << 0
                                              << -1 << QString();
}

void tst_ResultPictureRecovery::names()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(QString, key);
    const ResultPictureNames::Entry entry = ResultPictureNames::classify(name);
    QCOMPARE(int(entry.type), type);
    QCOMPARE(entry.id, Database::ID(id));
    QCOMPARE(entry.databaseKey, key);
    if (entry.type != ResultPictureNames::Entry::Other)
        QCOMPARE(int(entry.kind), kind);
    if (entry.type == ResultPictureNames::Entry::Picture)
        QCOMPARE(name, ResultPictureNames::fileName(entry.kind, entry.id));
}

Database::ID tst_ResultPictureRecovery::addRack(ApplicationDatabase& db, const QString& folder)
{
    DatabaseTableZelvorinRack::Dataset rack = rackRow(QStringLiteral("R"), baseTime());
    if (db.tableRack()->Insert(rack) != 0)
        return -1;
    rack.PictureFilePath = Names::path(folder, Names::Rack, rack.RackID);
    return db.tableRack()->Update(rack) == 0 ? rack.RackID : -1;
}

Database::ID tst_ResultPictureRecovery::addPlan(ApplicationDatabase& db, const QString& owner, const QString& privateFile,
                                                const QString& pictureFile)
{
    Plan::Dataset row;
    row.Owner = owner;
    row.PrivateFile = privateFile;
    row.PictureFile = pictureFile;
    return db.tablePicturePlan()->Insert(row) == 0 ? row.PlanID : -1;
}

QStringList tst_ResultPictureRecovery::planFiles(ApplicationDatabase& db)
{
    QList<Plan::Dataset> rows;
    if (db.tablePicturePlan()->SelectAll(rows) != 0)
        return {QStringLiteral("unreadable")};
    QStringList files;
    for (const Plan::Dataset& row : std::as_const(rows))
        files.append(QFileInfo(row.PrivateFile).fileName());
    return files;
}

void tst_ResultPictureRecovery::onlyPlannedWorkOfGoneProcessesIsTouched()
{
    Planned planned;
    QVERIFY(planned.ready());
    ApplicationDatabase& db = planned.db();
    const QString& key = planned.key;
    QVERIFY(Names::isDatabaseKey(key));
    QVERIFY(key != kOtherKey);
    const QString& folder = planned.folder;
    const QDir pictures(folder);
    const Halcon::Hobject picture = HalconTestPictures::gradientRgb(30, 20);
    const auto file = [&](const QString& name) { return pictures.filePath(name); };
    const auto spool = [&](const QString& name) { return Halcon_PictureSpool::write(file(name), picture, kFormat) == 0; };
    const auto encoded = [&](const QString& name) {
        return Halcon_Helper::SaveImageFile(file(name), picture, kFormat, false, false) == 0;
    };
    const QString gone = goneOwner();

    // Committed racks of a killed process: one still spooled, one written at once, one whose
    // spool is damaged, one whose picture already had its name.
    const Database::ID spooled = addRack(db, folder);
    const Database::ID direct = addRack(db, folder);
    const Database::ID damaged = addRack(db, folder);
    const Database::ID named = addRack(db, folder);
    const Database::ID taken = addRack(db, folder);
    QVERIFY(spooled > 0 && direct > 0 && damaged > 0 && named > 0 && taken > 0);
    const QString spooledPrivate = privateName(Names::Rack, key, 1, ".spool");
    QVERIFY(spool(spooledPrivate));
    QVERIFY(touch(file(cutOffWriteOf(privateName(Names::Rack, key, 1, ".png")))));
    QVERIFY(addPlan(db, gone, file(spooledPrivate), Names::path(folder, Names::Rack, spooled)) > 0);
    const QString directPrivate = privateName(Names::Rack, key, 2, ".png");
    QVERIFY(encoded(directPrivate));
    QVERIFY(addPlan(db, gone, file(directPrivate), Names::path(folder, Names::Rack, direct)) > 0);
    const QString damagedPrivate = privateName(Names::Rack, key, 3, ".spool");
    QVERIFY(spool(damagedPrivate));
    {
        QFile torn(file(damagedPrivate));
        QVERIFY(torn.resize(torn.size() - 1));
    }
    QVERIFY(addPlan(db, gone, file(damagedPrivate), Names::path(folder, Names::Rack, damaged)) > 0);
    QVERIFY(encoded(Names::fileName(Names::Rack, named)));
    QVERIFY(addPlan(db, gone, file(privateName(Names::Rack, key, 4, ".png")), Names::path(folder, Names::Rack, named)) > 0);
    // Another database that shares the folder gave the name first: both files stay.
    const QString takenPrivate = privateName(Names::Rack, key, 5, ".png");
    QVERIFY(encoded(takenPrivate));
    QVERIFY(touch(file(Names::fileName(Names::Rack, taken)), "another database's"));
    QVERIFY(addPlan(db, gone, file(takenPrivate), Names::path(folder, Names::Rack, taken)) > 0);

    // Saves killed before their rows were committed, and a stitched picture whose row was
    // deleted before the writer came to it.
    const QString uncommitted = privateName(Names::Stitcher, key, 6, ".png");
    QVERIFY(touch(file(uncommitted)));
    QVERIFY(touch(file(cutOffWriteOf(uncommitted))));
    QVERIFY(addPlan(db, gone, file(uncommitted)) > 0);
    QVERIFY(addPlan(db, gone, file(privateName(Names::Rack, key, 7, ".spool"))) > 0); // never written
    const QString pruned = privateName(Names::Stitcher, key, 8, ".spool");
    QVERIFY(spool(pruned));
    QVERIFY(addPlan(db, gone, file(pruned), Names::path(folder, Names::Stitcher, 900)) > 0);

    // Work that is not this recovery's: of this process (a save on its way), of a process it
    // cannot judge, a private file of another database, a path that is no private file.
    const QStringList untouchedPlans{privateName(Names::Rack, key, 9, ".spool"), privateName(Names::Rack, key, 10, ".spool"),
                                     privateName(Names::Rack, kOtherKey, 11, ".spool"), QStringLiteral("notes.txt")};
    QVERIFY(addPlan(db, Process_Identity::current(), file(untouchedPlans[0])) > 0);
    QVERIFY(addPlan(db, unknownOwner(), file(untouchedPlans[1])) > 0);
    QVERIFY(addPlan(db, gone, file(untouchedPlans[2])) > 0);
    QVERIFY(addPlan(db, gone, file(untouchedPlans[3])) > 0);
    for (const QString& name : untouchedPlans)
        QVERIFY(touch(file(name)));
    // Files no plan names: a stitched picture no row names, a private file of this database.
    const QStringList foreign{Names::fileName(Names::Stitcher, 901), privateName(Names::Rack, key, 12, ".spool"),
                              Names::fileName(Names::Rack, 903)};
    for (const QString& name : foreign)
        QVERIFY(touch(file(name)));

    ResultPictureRecovery::Report report;
    QCOMPARE(ResultPictureRecovery::run(db, QString(), &report), Errors::Type_Error(0));

    QStringList expected = foreign + untouchedPlans;
    expected << Names::fileName(Names::Rack, spooled) << Names::fileName(Names::Rack, direct)
             << Names::fileName(Names::Rack, named) << Names::fileName(Names::Rack, taken) << takenPrivate;
    expected.sort();
    QCOMPARE(pictures.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    for (const Database::ID rack : {spooled, direct, named}) {
        Halcon::Hobject loaded;
        QCOMPARE(Halcon_Helper::LoadImageFile(Names::path(folder, Names::Rack, rack), loaded), Errors::Type_Error(0));
        QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, picture), 0);
    }
    QCOMPARE(TestFixtures::fileBytes(file(Names::fileName(Names::Rack, taken))), QByteArray("another database's"));
    QCOMPARE(report.named, 2);
    QCOMPARE(report.removed, 4);
    QCOMPARE(report.kept, 5);
    // The plans of what was finished or removed are gone; the others wait.
    QStringList plans = planFiles(db);
    plans.sort();
    QStringList waiting = untouchedPlans + QStringList{takenPrivate};
    waiting.sort();
    QCOMPARE(plans, waiting);
    QVERIFY(planned.made->handler.reports.isEmpty());
}

void tst_ResultPictureRecovery::unreadablePlanTouchesNothing()
{
    QTemporaryDir dir;
    std::unique_ptr<OpenDatabase> made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    QString key;
    QCOMPARE(made->holder->pictureKey(key), Errors::Type_Error(0));
    const QString leftOver = dir.filePath(privateName(Names::Rack, key, 1, ".png"));
    QVERIFY(touch(leftOver));
    QVERIFY(addPlan(*made->holder, goneOwner(), leftOver) > 0);
    QVERIFY(touch(dir.filePath(Names::fileName(Names::Stitcher, 5))));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    made->holder->database()->close();
    QCOMPARE(ResultPictureRecovery::run(*made->holder), Errors::Type_Error(84));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
}

void tst_ResultPictureRecovery::prunedPicturesAndClaimsOfGoneProcesses()
{
    Planned planned;
    QVERIFY(planned.ready());
    ApplicationDatabase& db = planned.db();
    const QString& key = planned.key;
    const QString& folder = planned.folder;
    const QString work = Names::workFolder(folder);
    QVERIFY(QDir().mkpath(work));
    const QString gone = goneOwner();

    // A pruning killed after its commit: the pictures whose rows went are removed, one that a
    // row names (stored again) stays, and a record that names no picture of ours removes nothing.
    const QString pruned = Names::path(folder, Names::Rack, 40);
    const Database::ID named = addRack(db, folder);
    QVERIFY(named > 0);
    const QString stillNamed = Names::path(folder, Names::Rack, named);
    const QString notOurs = QDir(folder).filePath(QStringLiteral("notes.txt"));
    const QString ofLiving = Names::path(folder, Names::Stitcher, 41);
    for (const QString& file : {pruned, stillNamed, notOurs, ofLiving})
        QVERIFY(touch(file));
    for (const QString& file : {pruned, stillNamed, notOurs})
        QVERIFY(addPlan(db, gone, QString(), file) > 0);
    const Database::ID livingRemoval = addPlan(db, Process_Identity::current(), QString(), ofLiving);
    QVERIFY(livingRemoval > 0);
    // A pruned name that another database's save holds is that save's now: nothing goes.
    const QString claimedElsewhere = Names::path(folder, Names::Rack, 44);
    QVERIFY(touch(claimedElsewhere));
    QVERIFY(addPlan(db, gone, QString(), claimedElsewhere) > 0);
    QCOMPARE(ResultPictureClaims::claim(claimedElsewhere, QDir(work).filePath(privateName(Names::Rack, kOtherKey, 3, ".png"))),
             ResultPictureClaims::Claimed);
    // The names a pruning holds until its record ends: of a record that ended (killed before it
    // gave them up), of a record that goes on, of another database.
    const QString ended = Names::path(folder, Names::Rack, 45);
    QCOMPARE(ResultPictureClaims::claim(ended, ResultPictureClaims::removalOwner(key, 9999)), ResultPictureClaims::Claimed);
    QCOMPARE(ResultPictureClaims::claim(ofLiving, ResultPictureClaims::removalOwner(key, livingRemoval)),
             ResultPictureClaims::Claimed);
    const QString othersRemoval = Names::path(folder, Names::Rack, 46);
    QCOMPARE(ResultPictureClaims::claim(othersRemoval, ResultPictureClaims::removalOwner(kOtherKey, 9999)),
             ResultPictureClaims::Claimed);

    // A save killed before its commit, with its claim on a name; another save's claim stays.
    const QString uncommitted = QDir(work).filePath(privateName(Names::Rack, key, 1, ".png"));
    QVERIFY(touch(uncommitted));
    QVERIFY(addPlan(db, gone, uncommitted) > 0);
    const QString claimed = Names::path(folder, Names::Rack, 42);
    QCOMPARE(ResultPictureClaims::claim(claimed, uncommitted), ResultPictureClaims::Claimed);
    const QString othersClaim = Names::path(folder, Names::Rack, 43);
    QCOMPARE(ResultPictureClaims::claim(othersClaim, QDir(work).filePath(privateName(Names::Rack, key, 2, ".png"))),
             ResultPictureClaims::Claimed);
    QCOMPARE(ResultPictureClaims::claim(claimed, QDir(work).filePath(QStringLiteral("x"))), ResultPictureClaims::Taken);

    ResultPictureRecovery::Report report;
    QCOMPARE(ResultPictureRecovery::run(db, folder, &report), Errors::Type_Error(0));
    QVERIFY(!QFile::exists(pruned));
    QVERIFY(QFile::exists(stillNamed));
    QVERIFY(QFile::exists(notOurs));
    QVERIFY(QFile::exists(ofLiving));
    QVERIFY(!QFile::exists(uncommitted));
    QVERIFY(!ResultPictureClaims::isClaimed(claimed));
    QVERIFY(ResultPictureClaims::isClaimed(othersClaim));
    QVERIFY(QFile::exists(claimedElsewhere));
    QVERIFY(!ResultPictureClaims::isClaimed(pruned));
    QVERIFY(!ResultPictureClaims::isClaimed(ended));
    QVERIFY(ResultPictureClaims::isClaimed(ofLiving));
    QVERIFY(ResultPictureClaims::isClaimed(othersRemoval));
    QCOMPARE(report.removed, 2);
    QCOMPARE(report.kept, 1);
    QCOMPARE(rowCount(db, QStringLiteral("ZelvorinPicturePlan")), 1);
}

void tst_ResultPictureRecovery::planTablesAreMadeInAnOlderDatabase()
{
    // A version-4 database of an earlier program has neither table; the open makes them and
    // gives the database its key, the same at every open.
    QTemporaryDir dir;
    std::unique_ptr<OpenDatabase> made = createDatabase(dir);
    QCOMPARE(made->createResult, Errors::Type_Error(0));
    const QString path = made->filePath;
    QVERIFY(execute(*made->holder, QStringLiteral("DROP TABLE [ZelvorinPicturePlan]")));
    QVERIFY(execute(*made->holder, QStringLiteral("DROP TABLE [ZelvorinDatabaseIdentity]")));
    QCOMPARE(rowCount(*made->holder, QStringLiteral("ZelvorinPicturePlan")), -1);
    made.reset();

    QStringList keys;
    for (int open = 0; open < 2; ++open) {
        RecordingErrorHandler handler;
        ApplicationDatabase db(&handler, QStringLiteral("older"));
        AppSettings::DatabaseSettings settings = sqliteSettingsIn(dir.path());
        settings.SQLite3.Filename = path;
        QCOMPARE(db.openDatabase(settings), Errors::Type_Error(0));
        QCOMPARE(rowCount(db, QStringLiteral("ZelvorinPicturePlan")), 0);
        QCOMPARE(rowCount(db, QStringLiteral("ZelvorinDatabaseIdentity")), 1);
        QString key;
        QCOMPARE(db.pictureKey(key), Errors::Type_Error(0));
        QVERIFY(db.isPicturePlanRecorded());
        keys.append(key);
        QVERIFY(handler.reports.isEmpty());
    }
    QCOMPARE(keys.at(0), keys.at(1));
    QVERIFY(Names::isDatabaseKey(keys.at(0)));
}

void tst_ResultPictureRecovery::newDatabaseHasItsKey()
{
    // A database made from the template comes with both tables and a key of its own.
    QTemporaryDir dir;
    QStringList keys;
    for (const QString& name : {QStringLiteral("first.db3"), QStringLiteral("second.db3")}) {
        std::unique_ptr<OpenDatabase> made = createDatabase(dir, name);
        QCOMPARE(made->createResult, Errors::Type_Error(0));
        QCOMPARE(rowCount(*made->holder, QStringLiteral("ZelvorinPicturePlan")), 0);
        QCOMPARE(rowCount(*made->holder, QStringLiteral("ZelvorinDatabaseIdentity")), 1);
        QString key;
        QCOMPARE(made->holder->pictureKey(key), Errors::Type_Error(0));
        QVERIFY(Names::isDatabaseKey(key));
        keys.append(key);
    }
    QVERIFY(keys.at(0) != keys.at(1));
}

void tst_ResultPictureRecovery::openFinishesWhatAnEarlierBootLeft_data()
{
    QTest::addColumn<bool>("lockLeft");
    // A disk's lock file stays through a reboot; a share's lock looks free from here whoever
    // held it, and a folder of the boot loses it.
    QTest::newRow("lock file left free") << true;
    QTest::newRow("no lock file") << false;
}

void tst_ResultPictureRecovery::openFinishesWhatAnEarlierBootLeft()
{
    // A background save killed by a power cut after its commit: its spool waits in the work
    // folder and its rack names a picture that is not there. The open after the reboot gives
    // the picture its name; work of another machine it cannot judge stays, and the open says so.
    QFETCH(bool, lockLeft);
    QTemporaryDir dir;
    const AppSettings::DatabaseSettings settings = sqliteSettingsIn(dir.path());
    const QString& folder = settings.PicturePath;
    const QString work = Names::workFolder(folder);
    QVERIFY(QDir().mkpath(work));
    QString key;
    Database::ID rack = -1;
    const QString earlierBoot = Process_Identity::current().section(QLatin1Char('/'), 0, 0)
        + QStringLiteral("/00000000-0000-0000-0000-000000000000/") + Process_Identity::current().section(QLatin1Char('/'), 2);
    const Halcon::Hobject picture = HalconTestPictures::gradientRgb(30, 20);
    {
        std::unique_ptr<OpenDatabase> made = createDatabase(dir, QFileInfo(settings.SQLite3.Filename).fileName());
        QCOMPARE(made->createResult, Errors::Type_Error(0));
        ApplicationDatabase& db = *made->holder;
        QCOMPARE(db.pictureKey(key), Errors::Type_Error(0));
        rack = addRack(db, folder);
        QVERIFY(rack > 0);
        const QString spool = QDir(work).filePath(privateName(Names::Rack, key, 1, ".spool"));
        QCOMPARE(Halcon_PictureSpool::write(spool, picture, kFormat), Errors::Type_Error(0));
        QVERIFY(addPlan(db, earlierBoot, spool, Names::path(folder, Names::Rack, rack)) > 0);
        QCOMPARE(ResultPictureClaims::claim(Names::path(folder, Names::Rack, rack), spool), ResultPictureClaims::Claimed);
        if (lockLeft)
            QVERIFY(touch(Process_LifeLock::fileOf(work, earlierBoot, key), earlierBoot.toLatin1()));
        QVERIFY(addPlan(db, unknownOwner(), QDir(work).filePath(privateName(Names::Rack, key, 2, ".spool"))) > 0);
    }

    RecordingErrorHandler handler;
    ApplicationDatabase db(&handler, QStringLiteral("after reboot"));
    QCOMPARE(db.openDatabase(settings), Errors::Type_Error(0));
    Halcon::Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(Names::path(folder, Names::Rack, rack), loaded), Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, picture), 0);
    QCOMPARE(planFiles(db), QStringList{privateName(Names::Rack, key, 2, ".spool")});
    QCOMPARE(DatabaseTestSupport::workFolderEntries(folder), QStringList());
    QCOMPARE(handler.reports.size(), 1);
    QCOMPARE(handler.reports.at(0).second, ApplicationDatabase::unfinishedPicturesText(1));
}

void tst_ResultPictureRecovery::livePruningOfACopyKeepsItsNames()
{
    // A copy of the database carries the same key and a plan of its own. Its pruning goes on
    // in the shared folder (its lock held, its names claimed, its record in the copy only): an
    // open of the original gives none of those names up.
    Planned planned;
    QVERIFY(planned.ready());
    const QString work = Names::workFolder(planned.folder);
    QVERIFY(QDir().mkpath(work));
    const auto pruning = Process_LifeLock::hold(work, planned.key);
    QVERIFY(pruning->isLocked());
    const QString pruned = Names::path(planned.folder, Names::Rack, 7);
    QCOMPARE(ResultPictureClaims::claim(pruned, ResultPictureClaims::removalOwner(planned.key, 12)),
             ResultPictureClaims::Claimed);
    QCOMPARE(ResultPictureRecovery::run(planned.db(), planned.folder), Errors::Type_Error(0));
    QVERIFY(ResultPictureClaims::isClaimed(pruned));
}

void tst_ResultPictureRecovery::claimTakesItsNameSynced_data()
{
    QTest::addColumn<bool>("links");
    QTest::newRow("link") << true;
    QTest::newRow("file where links are refused") << false;
}

// A claim names its owner from the moment it has its name, through a power cut too, and never
// takes a name another program's claim holds, as the kernel receives the calls.
void tst_ResultPictureRecovery::claimTakesItsNameSynced()
{
    QFETCH(bool, links);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(Names::workFolder(dir.path())));
    ResultPictureClaims::setLinksAllowed(links);
    const auto allowAgain = qScopeGuard([] { ResultPictureClaims::setLinksAllowed(true); });
    const QString picture = Names::path(dir.path(), Names::Rack, 7);
    const QString owner = dir.filePath(QStringLiteral(".owner_private"));
    KernelCallTrace trace;
    QVERIFY2(trace.watch(), qPrintable(trace.failure()));
    QCOMPARE(ResultPictureClaims::claim(picture, owner), ResultPictureClaims::Claimed);
    QCOMPARE(ResultPictureClaims::claim(picture, dir.filePath(QStringLiteral(".other_private"))), ResultPictureClaims::Taken);
    const QString claimFile = ResultPictureClaims::claimFileOf(picture);
    QCOMPARE(ResultPictureClaims::privateFileNameOf(claimFile), QStringLiteral(".owner_private"));
    QCOMPARE(QDir(Names::workFolder(dir.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(claimFile).fileName()});
    if (trace.tell(claimFile))
        return;
    QVERIFY2(trace.faultPlacing().isEmpty(), qPrintable(trace.faultPlacing()));
    QVERIFY2(trace.faultNotReplacing().isEmpty(), qPrintable(trace.faultNotReplacing()));
}

QTEST_GUILESS_MAIN(tst_ResultPictureRecovery)
#include "tst_ResultPictureRecovery.moc"

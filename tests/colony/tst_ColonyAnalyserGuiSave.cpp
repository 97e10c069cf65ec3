// Saving a colony result: round trip through SQLite, the rack picture beside it, one
// transaction that leaves nothing behind on failure, pruning reported apart, busy answers
// while a save waits.

#include "ColonyAnalyserGui.h"
#include "ColonyAnalyserGuiFixture.h"
#include "CorrectionInfo.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "DatabaseTableZelvorinPicturePlan.h"
#include "DatabaseTableZelvorinRack.h"
#include "Errors.h"
#include "Halcon_AsynchronImageSave.h"
#include "Halcon_Helper.h"
#include "Halcon_PictureSpool.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace ColonyAnalyserGuiFixture;

namespace {

// Every report of the run is on screen.
bool allShown(ColonyAnalyserGui& page)
{
    // Both are needed: the worker can be done while reports still wait, and the display can still
    // show a run after the last one has been taken.
    return page.pendingUpdates().available() == 0 && !page.isRunningDisplayed();
}

} // namespace

// Tests that need a page build their own, with its own database and picture folder, so the row
// counts and file lists start from nothing in each data row.
class tst_ColonyAnalyserGuiSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void pictureName_data();
    void pictureName();
    void roundTrip_data();
    void roundTrip();
    void failedColonyInsertLeavesNothing_data();
    void failedColonyInsertLeavesNothing();
    void unwritableFolderLeavesNoRack();
    void pictureEncodedBeforeTheTransaction();
    void backgroundPictureIsOnDiskWhenAnswered();
    void pruningFailureIsReportedApart();
    void pruningKeepsNewest_data();
    void pruningKeepsNewest();
    void entryPointsBusyWhileSaving();
    void saveWaitIsBounded();
    void failedRunIsRunningUntilItsReportsAreShown();
    void resetTakesTheLastReportsFirst();
    void exportRackPictureScales();
};

void tst_ColonyAnalyserGuiSave::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_ColonyAnalyserGuiSave::cleanup()
{
    // The correction is shared by the whole process and roundTrip sets it. Qt calls this after
    // each test function and data row, also after a failure, so no later test inherits it.
    CorrectionInfo::resetCurrent();
}

// The key is padded with zeros to eight digits: 7 gives 00000007, while 12345678 fills the width.
// A separator at the end of the folder is not doubled, and a relative folder stays relative.
void tst_ColonyAnalyserGuiSave::pictureName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("rackId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("7") << QStringLiteral("/data/pictures") << 7 << QStringLiteral("/data/pictures/zelvorin_00000007_Rack.png");
    QTest::newRow("trailing separator") << QStringLiteral("/data/pictures/") << 42
                                        << QStringLiteral("/data/pictures/zelvorin_00000042_Rack.png");
    QTest::newRow("relative") << QStringLiteral("database/pictures") << 12345678
                              << QStringLiteral("database/pictures/zelvorin_12345678_Rack.png");
}

void tst_ColonyAnalyserGuiSave::pictureName()
{
    QFETCH(QString, folder);
    QFETCH(int, rackId);
    QFETCH(QString, expected);
    const QString path = ColonyAnalyserGui::rackPicturePath(folder, rackId);
    QCOMPARE(path, expected);
    QVERIFY(!path.contains(QLatin1Char('\\')));
}

void tst_ColonyAnalyserGuiSave::roundTrip_data()
{
    QTest::addColumn<bool>("asynchron");
    QTest::newRow("direct picture") << false;
    QTest::newRow("background picture") << true;
}

// Saves a rack, then reads rack, containers, colonies and picture back and compares them with the
// record the page still holds. The picture is written directly in one data row and in the
// background in the other.
void tst_ColonyAnalyserGuiSave::roundTrip()
{
    QFETCH(bool, asynchron);
    CorrectionInfo correction;
    correction.append({100.5, 200.25});
    correction.append({300.0, 400.0});
    // Has to be set before the save, which stores its text with the rack.
    CorrectionInfo::setCurrent(correction);

    Page p;
    QCOMPARE(p.createResult, Errors::Type_Error(0));
    ColonyAnalyserGui& page = *p.page;
    reportRack(page);
    // The point is built by a lambda called on the spot. Index counts from 0, so index 1 ends up
    // in ReferenzPos2X and ReferenzPos2Y.
    page.emitImageRefPointsAdd(QString(), [] {
        ImageRefPoint point;
        point.Index = 1;
        point.Found = true;
        point.PosX_px = 12.5;
        point.PosY_px = 34.75;
        return point;
    }());
    // No report may be waiting when the save starts, so that what is stored is what was just
    // reported.
    QCOMPARE(page.pendingUpdates().available(), 0);

    // Neither start value can be the result of a successful save, so the checks prove that both
    // outputs were written.
    int rackId = -2;
    Errors::Type_Error pruneError = -1;
    QCOMPARE(page.SaveResult(asynchron, QStringLiteral("BC-01"), QStringLiteral("saved"), -1, rackId, &pruneError),
             Errors::Type_Error(0));
    QVERIFY(rackId > 0);
    QCOMPARE(pruneError, Errors::Type_Error(0));
    if (asynchron) {
        bool finished = false;
        // A background save answers before its picture file has to exist; the file checks below
        // need the writer to be finished.
        QTRY_VERIFY_WITH_TIMEOUT((page.SaveResult_CheckAsynchronSaveFinish(finished), finished), 30000);
    }

    DatabaseTableZelvorinRack::Dataset rack;
    QCOMPARE(p.database->tableRack()->Select(rackId, rack), Errors::Type_Error(0));
    QCOMPARE(rack.RackBarcode, QStringLiteral("BC-01"));
    QCOMPARE(rack.Description, QStringLiteral("saved"));
    QCOMPARE(rack.ImageStitcherID, Database::ID(-1));
    QCOMPARE(rack.CreatedDate, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    QCOMPARE(rack.XMLCameraSettings, QStringLiteral("<camera/>"));
    QCOMPARE(rack.ReferencePointsCorrection, correction.toText());
    // The settings are stored as XML and read back by the same class, so values are compared and
    // not the text.
    AppSettings storedApp;
    QVERIFY(storedApp.fromXmlString(rack.XMLSettings));
    QCOMPARE(storedApp.database.Type, p.appSettings->database.Type);
    QCOMPARE(storedApp.database.PicturePath, p.appSettings->database.PicturePath);
    ColonySettings stored;
    QVERIFY(stored.fromXmlString(rack.XMLColonySettings));
    QCOMPARE(rack.ReferenzPos2X, 12.5);
    QCOMPARE(rack.ReferenzPos2Y, 34.75);
    QCOMPARE(rack.PictureFilePath, ColonyAnalyserGui::rackPicturePath(p.pictureFolder(), rackId));
    QVERIFY(QFileInfo::exists(rack.PictureFilePath));
    Halcon::Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(rack.PictureFilePath, loaded), Errors::Type_Error(0));
    // PNG is lossless, so not a single pixel value may differ.
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, page.rack().picture), 0);

    QList<Database::ID> containerIds;
    QCOMPARE(p.database->tableContainer()->SelectIdByNumber(rackId, 1, containerIds), Errors::Type_Error(0));
    QCOMPARE(containerIds.size(), 1);
    QCOMPARE(p.count(QStringLiteral("ZelvorinContainer")), 2);
    QCOMPARE(p.count(QStringLiteral("ZelvorinColony")), 4);
    // The save has put the new keys into the held rows, so each one leads straight to its stored
    // row. Below, c is the stored colony and e the held one.
    for (const auto& container : page.rack().containers) {
        DatabaseTableZelvorinContainer::Dataset row;
        QCOMPARE(p.database->tableContainer()->Select(container->row.ContainerID, row), Errors::Type_Error(0));
        QCOMPARE(row.RackID, Database::ID(rackId));
        QCOMPARE(row.ContainerNumber, container->row.ContainerNumber);
        QCOMPARE(row.ContainerName, container->row.ContainerName);
        QCOMPARE(row.PickingOrder, container->row.PickingOrder);
        QCOMPARE(row.Description, container->row.Description);
        for (const auto& colony : container->colonies) {
            DatabaseTableZelvorinColony::Dataset c;
            QCOMPARE(p.database->tableColony()->Select(colony->row.ColonyID, c), Errors::Type_Error(0));
            const DatabaseTableZelvorinColony::Dataset& e = colony->row;
            QCOMPARE(c.ContainerID, container->row.ContainerID);
            QCOMPARE(c.PosX_px, e.PosX_px);
            QCOMPARE(c.PosY_px, e.PosY_px);
            QCOMPARE(c.PosX_mm, e.PosX_mm);
            QCOMPARE(c.PosY_mm, e.PosY_mm);
            QCOMPARE(c.Area_mm2, e.Area_mm2);
            QCOMPARE(c.Circularity, e.Circularity);
            QCOMPARE(c.ClearanceNeighbor_mm, e.ClearanceNeighbor_mm);
            QCOMPARE(c.ClearanceMargin_mm, e.ClearanceMargin_mm);
            QCOMPARE(c.LoadingArea_pct, e.LoadingArea_pct);
            QCOMPARE(c.LoadingCircularity_pct, e.LoadingCircularity_pct);
            QCOMPARE(c.LoadingClearanceNeighbor_pct, e.LoadingClearanceNeighbor_pct);
            QCOMPARE(c.LoadingClearanceMargin_pct, e.LoadingClearanceMargin_pct);
            QCOMPARE(c.LoadingTotal_pct, e.LoadingTotal_pct);
            QCOMPARE(c.ColorHue, e.ColorHue);
            QCOMPARE(c.ColorSaturation, e.ColorSaturation);
            QCOMPARE(c.ColorIntensity, e.ColorIntensity);
            QCOMPARE(c.ColorArea_pct, e.ColorArea_pct);
            QCOMPARE(c.ColorRed, e.ColorRed);
            QCOMPARE(c.ColorGreen, e.ColorGreen);
            QCOMPARE(c.ColorBlue, e.ColorBlue);
            QCOMPARE(c.IsGoodColony, e.IsGoodColony);
            QCOMPARE(c.IsExcluded, e.IsExcluded);
            QCOMPARE(c.PickingOrder, e.PickingOrder);
            QCOMPARE(c.IsUserEdited, e.IsUserEdited);
            QCOMPARE(c.ErrorCode, e.ErrorCode);
        }
    }
    // Found only after the save gave the colonies their keys.
    const Database::ID firstColony = page.rack().containers.front()->colonies.front()->row.ColonyID;
    // The lookup goes by database key. Four colonies are stored, so a key 1000 higher belongs to
    // none of them.
    QCOMPARE(page.PictureView_DisplayColony(firstColony), Errors::Type_Error(0));
    QCOMPARE(page.PictureView_DisplayColony(firstColony + 1000), ColonyAnalyserGui::ErrorColonyNotFound);
}

void tst_ColonyAnalyserGuiSave::failedColonyInsertLeavesNothing_data()
{
    QTest::addColumn<bool>("asynchron");
    QTest::newRow("direct picture") << false;
    QTest::newRow("background picture") << true;
}

// A save that fails at its last row must leave neither rows nor files nor keys behind, whether the
// picture is written directly or in the background.
void tst_ColonyAnalyserGuiSave::failedColonyInsertLeavesNothing()
{
    QFETCH(bool, asynchron);
    Page p;
    ColonyAnalyserGui& page = *p.page;
    reportRack(page);
    // The last colony of the rack is refused by the database.
    QVERIFY(p.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ZelvorinColony WHEN NEW.PosX_px = 130.0 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    // A start value that looks like a key shows that the failed save sets it to -1.
    int rackId = 5;
    QVERIFY(page.SaveResult(asynchron, QStringLiteral("BC"), QString(), -1, rackId) != 0);
    QCOMPARE(rackId, -1);
    QCOMPARE(p.count(QStringLiteral("ZelvorinRack")), 0);
    QCOMPARE(p.count(QStringLiteral("ZelvorinContainer")), 0);
    QCOMPARE(p.count(QStringLiteral("ZelvorinColony")), 0);
    bool finished = false;
    // A background writer may still be busy with the picture of the failed save, so the folder is
    // inspected after it has finished.
    QTRY_VERIFY_WITH_TIMEOUT((page.SaveResult_CheckAsynchronSaveFinish(finished), finished), 30000);
    QCOMPARE(DatabaseTestSupport::savedFiles(p.pictureFolder()), QStringList());
    // The record is as it was before the save.
    QCOMPARE(page.rack().row.RackID, Database::ID(-1));
    QVERIFY(page.rack().row.PictureFilePath.isEmpty());
    for (const auto& container : page.rack().containers) {
        QCOMPARE(container->row.ContainerID, Database::ID(-1));
        for (const auto& colony : container->colonies)
            QCOMPARE(colony->row.ColonyID, Database::ID(-1));
    }

    // Once the database takes the rows again the same record saves whole.
    QVERIFY(p.exec(QStringLiteral("DROP TRIGGER refuse")));
    // Works just because the keys were put back: the same rows are inserted afresh.
    QCOMPARE(page.SaveResult(asynchron, QStringLiteral("BC"), QString(), -1, rackId), Errors::Type_Error(0));
    QVERIFY(rackId > 0);
    // Four and not more, so nothing of the first attempt came along.
    QCOMPARE(p.count(QStringLiteral("ZelvorinColony")), 4);
}

void tst_ColonyAnalyserGuiSave::unwritableFolderLeavesNoRack()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    reportRack(page);
    // Changed after the page was built; the save reads the folder from the settings when it is
    // called.
    p.appSettings->database.PicturePath = p.dir.filePath(QStringLiteral("missing"));
    // The background way must notice the missing folder before it answers as well, not later in
    // the writer, when the rack would already be stored.
    for (const bool asynchron : {false, true}) {
        int rackId = 0;
        QVERIFY(page.SaveResult(asynchron, QString(), QString(), -1, rackId) != 0);
        QCOMPARE(rackId, -1);
        QCOMPARE(p.count(QStringLiteral("ZelvorinRack")), 0);
    }
}

namespace {

// Whether the database was inside a transaction at each picture write the library logged.
QList<bool> g_transactionAtPictureWrite;
// A Qt message handler is a plain function and cannot capture, so it reaches the database through
// this pointer. While it is null, messages are ignored.
ApplicationDatabase* g_watchedDatabase = nullptr;

// Recognises a picture write by the function name in the log text. If that text changes, nothing
// is recorded, and the test's check for an empty list fails instead of passing unnoticed. Messages
// are not passed on to the previous handler.
void recordPictureWrites(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_watchedDatabase && message.contains(QStringLiteral("Halcon_Helper::SaveImageFile(")))
        g_transactionAtPictureWrite.append(g_watchedDatabase->inTransaction());
}

} // namespace

// Encoding a picture takes time, and a transaction open meanwhile would keep the database locked
// for other writers. The test notes the transaction state at each logged write and expects none to
// be open.
void tst_ColonyAnalyserGuiSave::pictureEncodedBeforeTheTransaction()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    reportRack(page, picture(640, 480));
    g_transactionAtPictureWrite.clear();
    g_watchedDatabase = p.database.get();
    const QtMessageHandler previous = qInstallMessageHandler(recordPictureWrites);
    int rackId = -1;
    // The result is kept and compared later. A failing QCOMPARE returns at once and would leave
    // the handler installed, with a pointer to a database that is about to go.
    const Errors::Type_Error result = page.SaveResult(false, QStringLiteral("BC"), QString(), -1, rackId);
    qInstallMessageHandler(previous);
    g_watchedDatabase = nullptr;
    QCOMPARE(result, Errors::Type_Error(0));
    // The picture was written (start and end of the write logged) with no transaction open.
    QVERIFY(!g_transactionAtPictureWrite.isEmpty());
    QVERIFY(!g_transactionAtPictureWrite.contains(true));
    // Under the rack's own name, and nothing else left in the folder.
    QCOMPARE(DatabaseTestSupport::savedFiles(p.pictureFolder()),
             QStringList{ColonyAnalyserGui::rackPictureFileName(rackId)});
    Halcon::Hobject loaded;
    QCOMPARE(Halcon_Helper::LoadImageFile(ColonyAnalyserGui::rackPicturePath(p.pictureFolder(), rackId), loaded),
             Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(loaded, page.rack().picture), 0);
}

void tst_ColonyAnalyserGuiSave::backgroundPictureIsOnDiskWhenAnswered()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    reportRack(page, picture(320, 240));
    int rackId = -1;
    QCOMPARE(page.SaveResult(true, QStringLiteral("BC"), QString(), -1, rackId), Errors::Type_Error(0));

    // Answered: whatever happens to the process now, the pixels are on disk, as the picture
    // or, while the writer waits, as the spool the database's plan names for it.
    const QString path = ColonyAnalyserGui::rackPicturePath(p.pictureFolder(), rackId);
    Halcon::Hobject onDisk;
    QList<DatabaseTableZelvorinPicturePlan::Dataset> plans;
    QCOMPARE(p.database->tablePicturePlan()->SelectAll(plans), Errors::Type_Error(0));
    // An empty list means that the writer has already finished, and the picture is then read from
    // its final path.
    if (!plans.isEmpty()) {
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans.first().PictureFile, QFileInfo(path).absoluteFilePath());
        QString format;
        // The writer may finish between the query and this read and take the spool away. That is
        // no failure: onDisk stays empty and the picture itself is loaded below.
        if (Halcon_PictureSpool::read(plans.first().PrivateFile, onDisk, format) == 0)
            QCOMPARE(format, QStringLiteral("png fastest"));
    }
    if (onDisk.IsEmpty())
        QCOMPARE(Halcon_Helper::LoadImageFile(path, onDisk), Errors::Type_Error(0));
    QCOMPARE(HalconTestPictures::maxPixelDifference(onDisk, page.rack().picture), 0);

    bool finished = false;
    // Once the writer is done the spool must be gone too, leaving the picture alone in the folder.
    QTRY_VERIFY_WITH_TIMEOUT((page.SaveResult_CheckAsynchronSaveFinish(finished), finished), 30000);
    QCOMPARE(DatabaseTestSupport::savedFiles(p.pictureFolder()),
             QStringList{ColonyAnalyserGui::rackPictureFileName(rackId)});
}

void tst_ColonyAnalyserGuiSave::pruningFailureIsReportedApart()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    reportRack(page);
    p.appSettings->database.AutoDelete = true;
    p.appSettings->database.AutoDeleteMaximum = 1;
    int storedRacks = -1;
    // Stands in for the real pruning and counts the racks when it is called. The start value of -1
    // would remain if it were never called.
    page.setPruneFunction([&](const AppSettings::DatabaseSettings&) {
        storedRacks = p.count(QStringLiteral("ZelvorinRack"));
        return Errors::Type_Error(85);
    });
    int rackId = -1;
    Errors::Type_Error pruneError = 0;
    // The rack is stored, so the save itself succeeds. The pruning error comes back unchanged
    // through the extra argument and lastPruneError(), and the caller still gets a valid key.
    QCOMPARE(page.SaveResult(false, QStringLiteral("BC"), QString(), -1, rackId, &pruneError), Errors::Type_Error(0));
    QCOMPARE(storedRacks, 1); // pruning ran after the commit
    QCOMPARE(pruneError, Errors::Type_Error(85));
    QCOMPARE(page.lastPruneError(), Errors::Type_Error(85));
    QVERIFY(rackId > 0);
    DatabaseTableZelvorinRack::ShortDataset rack;
    QCOMPARE(p.database->tableRack()->SelectShort(rackId, rack), Errors::Type_Error(0));
    QVERIFY(QFileInfo::exists(rack.PictureFilePath));
}

void tst_ColonyAnalyserGuiSave::pruningKeepsNewest_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("pictures written at once") << false;
    // The first picture still waits in the writer's queue when its rack is pruned.
    QTest::newRow("pictures in the background") << true;
}

// With a maximum of one rack, the second save pushes the first out, together with its colonies and
// its picture.
void tst_ColonyAnalyserGuiSave::pruningKeepsNewest()
{
    QFETCH(bool, background);
    Page p;
    ColonyAnalyserGui& page = *p.page;
    p.appSettings->database.AutoDelete = true;
    p.appSettings->database.AutoDeleteMaximum = 1;
    reportRack(page);
    int first = -1;
    QCOMPARE(page.SaveResult(background, QStringLiteral("first"), QString(), -1, first), Errors::Type_Error(0));
    const QString firstPicture = ColonyAnalyserGui::rackPicturePath(p.pictureFolder(), first);
    // Written directly, the file exists as soon as the save answers; in the background it does not
    // exist yet. This makes sure that the second data row really prunes a rack whose picture is
    // still waiting.
    QCOMPARE(QFileInfo::exists(firstPicture), !background);
    // Reported again, so the second save stores a new rack and not the one that already has keys.
    reportRack(page);
    int second = -1;
    QCOMPARE(page.SaveResult(background, QStringLiteral("second"), QString(), -1, second), Errors::Type_Error(0));
    QVERIFY(second > first);
    QCOMPARE(p.count(QStringLiteral("ZelvorinRack")), 1);
    // Four colonies and not eight: those of the first rack went with it.
    QCOMPARE(p.count(QStringLiteral("ZelvorinColony")), 4);
    bool finished = false;
    // A queued write of the pruned picture would show up by the end of this wait, so the folder is
    // compared after it.
    QTRY_VERIFY_WITH_TIMEOUT((page.SaveResult_CheckAsynchronSaveFinish(finished), finished), 30000);
    // Only the kept rack's picture: the pruned one was neither left nor written afterwards.
    QCOMPARE(DatabaseTestSupport::savedFiles(p.pictureFolder()),
             QStringList{ColonyAnalyserGui::rackPictureFileName(second)});
}

void tst_ColonyAnalyserGuiSave::entryPointsBusyWhileSaving()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    // A run in progress makes the save wait, keeping the event loop alive.
    QCOMPARE(page.Analyse(picture(400, 300)), Errors::Type_Error(0));
    QList<Errors::Type_Error> answers;
    bool sawSaving = false;
    // Fires as soon as an event loop turns, which first happens inside the waiting SaveResult
    // below. The calls in the lambda are therefore nested in the save. The test needs the run to
    // be still in progress then, or the save would not wait.
    QTimer::singleShot(0, &page, [&] {
        sawSaving = page.isSaving();
        int nested = 0;
        double x = 0.0;
        double y = 0.0;
        answers << page.Analyse(picture()) << page.Reanalyse() << page.Reset() << page.Stop()
                << page.SetAgarHeight(2.0) << page.SaveResult(false, QString(), QString(), -1, nested)
                << page.ExportColonyResults(-1, p.dir.filePath(QStringLiteral("x.csv")), QString())
                << page.GetLLDPosition(0, x, y);
    });
    int rackId = -1;
    QCOMPARE(page.SaveResult(false, QStringLiteral("BC"), QString(), -1, rackId), Errors::Type_Error(0));
    QVERIFY(sawSaving);
    // Checked before the answers, since a timer that never fired would leave an empty list and the
    // loop would pass.
    QCOMPARE(answers.size(), 8);
    for (const Errors::Type_Error answer : answers)
        QCOMPARE(answer, ColonyAnalyserGui::ErrorBusy);
    QVERIFY(!QFileInfo::exists(p.dir.filePath(QStringLiteral("x.csv"))));
    QVERIFY(rackId > 0);
    QCOMPARE(p.count(QStringLiteral("ZelvorinRack")), 1);
    // The save waited for the whole run: the stored rows are the rows on screen, and the
    // run's error (the plain picture has no reference marks) is the rack's.
    QVERIFY(allShown(page));
    bool running = true;
    const Errors::Type_Error runError = page.CheckRunning(running);
    QVERIFY(!running);
    // The run failed and was saved all the same: SaveResult returned 0 above, and the error of the
    // run goes into the rack's row.
    QVERIFY(runError != 0);
    DatabaseTableZelvorinRack::ShortDataset stored;
    QCOMPARE(p.database->tableRack()->SelectShort(rackId, stored), Errors::Type_Error(0));
    QCOMPARE(stored.ErrorCode, runError);
    int colonies = 0;
    for (const auto& container : page.rack().containers)
        colonies += int(container->colonies.size());
    QCOMPARE(p.count(QStringLiteral("ZelvorinColony")), colonies);
    QCOMPARE(p.count(QStringLiteral("ZelvorinContainer")), int(page.rack().containers.size()));
}

void tst_ColonyAnalyserGuiSave::saveWaitIsBounded()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    QCOMPARE(page.Analyse(picture(400, 300)), Errors::Type_Error(0));
    // With no time to wait, the save gives up while the run is still going and has to leave the
    // database untouched.
    page.setSaveWaitTimeout(0);
    int rackId = 3;
    QCOMPARE(page.SaveResult(false, QString(), QString(), -1, rackId), ColonyAnalyserGui::ErrorBusy);
    QCOMPARE(rackId, -1);
    // The saving flag must be cleared on this way out too, or the page would go on refusing calls
    // as busy.
    QVERIFY(!page.isSaving());
    QCOMPARE(p.count(QStringLiteral("ZelvorinRack")), 0);
    // The worker emits its stop in its own thread, where a spy would race with the test's
    // wait; the page's busy answer turns the event loop until the stop has been taken.
    bool running = true;
    QTRY_VERIFY_WITH_TIMEOUT((page.CheckRunning(running), !running), 60000);
    QVERIFY(allShown(page));
}

void tst_ColonyAnalyserGuiSave::failedRunIsRunningUntilItsReportsAreShown()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    // The plain picture has no reference marks: the run fails, and the GUI thread takes no
    // event until the worker is idle with every report of the run queued.
    QCOMPARE(page.Analyse(picture(400, 300)), Errors::Type_Error(0));
    QVERIFY(waitForIdleWorker(page));
    QVERIFY(page.pendingUpdates().available() > 0);
    bool running = false;
    // The run has already failed, but its error is held back: while reports are queued the answer
    // is 0 with running set to true.
    QCOMPARE(page.CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(running);
    double x = 1.0;
    double y = 1.0;
    QCOMPARE(page.GetLLDPosition(0, x, y), ColonyAnalyserGui::ErrorBusy);
    QCOMPARE(page.SetAgarHeight(2.0), ColonyAnalyserGui::ErrorBusy);

    QTRY_VERIFY_WITH_TIMEOUT((page.CheckRunning(running), !running), 60000);
    QVERIFY(allShown(page));
    // Only now the run's error, and the page shows what the run reported.
    const Errors::Type_Error runError = page.CheckRunning(running);
    QVERIFY(runError != 0);
    QCOMPARE(page.GetLLDPosition(0, x, y), runError);
    QCOMPARE(page.SetAgarHeight(2.0), runError);
    int width = 0;
    int height = 0;
    QCOMPARE(Halcon_Helper::GetImageSize(page.rack().picture, width, height), Errors::Type_Error(0));
    // The picture of the failed run is kept: its width is the 400 passed to Analyse.
    QCOMPARE(width, 400);
}

void tst_ColonyAnalyserGuiSave::resetTakesTheLastReportsFirst()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    QCOMPARE(page.Analyse(picture(400, 300)), Errors::Type_Error(0));
    QVERIFY(waitForIdleWorker(page));
    QVERIFY(page.pendingUpdates().available() > 0);

    // The worker is idle but its reports still wait. The reset does not refuse; it takes them
    // first and then clears the page, so none can arrive later.
    QCOMPARE(page.Reset(), Errors::Type_Error(0));
    QVERIFY(allShown(page));
    // No report of the old run comes after the reset to fill the rack again.
    QCoreApplication::sendPostedEvents();
    // Gives a report left in the queue the chance to arrive. Without this the checks below would
    // pass even if one were still waiting.
    QCoreApplication::processEvents();
    QVERIFY(allShown(page));
    QVERIFY(Halcon_Helper::CheckImage(page.rack().picture) != 0);
    QVERIFY(page.rack().containers.empty());
    bool running = true;
    // With no picture held the page answers ErrorNoPicture and not the old run's error, which the
    // reset has cleared.
    QCOMPARE(page.CheckRunning(running), ColonyAnalyserGui::ErrorNoPicture);
    QVERIFY(!running);
}

void tst_ColonyAnalyserGuiSave::exportRackPictureScales()
{
    Page p;
    ColonyAnalyserGui& page = *p.page;
    reportRack(page, picture(200, 150));
    // A scale in percent and the size expected for the 200 by 150 picture.
    struct Case {
        int percent;
        int width;
        int height;
    };
    // 0 and 100 both keep the full size, and 50 halves each side: 200 x 150 becomes 100 x 75. The
    // percentage is part of the file name, so no case reads the file of another.
    for (const Case c : {Case{0, 200, 150}, Case{100, 200, 150}, Case{50, 100, 75}}) {
        const QString path = p.dir.filePath(QStringLiteral("export_%1.png").arg(c.percent));
        QCOMPARE(page.ExportRackPicture(-1, false, path, QStringLiteral("png"), false, c.percent, false),
                 Errors::Type_Error(0));
        Halcon::Hobject loaded;
        QCOMPARE(Halcon_Helper::LoadImageFile(path, loaded), Errors::Type_Error(0));
        int width = 0;
        int height = 0;
        Halcon_Helper::GetImageSize(loaded, width, height);
        QCOMPARE(width, c.width);
        QCOMPARE(height, c.height);
    }
    // A key other than that of the rack on screen is refused here, while -1 above stands for the
    // rack the page holds.
    QCOMPARE(page.ExportRackPicture(4711, false, p.dir.filePath(QStringLiteral("d.png")), QStringLiteral("png"), false,
                                    100, true),
             ColonyAnalyserGui::ErrorRackNotShown);
}

QTEST_MAIN(tst_ColonyAnalyserGuiSave)
#include "tst_ColonyAnalyserGuiSave.moc"

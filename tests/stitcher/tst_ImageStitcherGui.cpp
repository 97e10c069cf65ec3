// The Image Stitcher page: a run on the generated tray through the page with its hand-over of
// the stitched picture and the correction, the save and read-back of that run, the running
// state while reports wait, the shell's refusals, and the tabs and position announcements.

#include "StitcherPageFixture.h"

#include <CorrectionInfo.h>
#include <DatabaseTableZelvorinImageStitcher.h>
#include <DatabaseTableZelvorinImageStitcherPicture.h>
#include <HalconTestPictures.h>
#include <Halcon_Helper.h>
#include <Automation_Call.h>
#include <HeldLatch.h>
#include <StitcherResultSave.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <functional>
#include <map>

using StitcherPageFixture::Page;

namespace {

// The code of the size query is dropped on purpose of the zero start values: a picture without
// content is expected to give QSize(0, 0), which currentTabPicture compares against for the tabs
// left empty.
QSize sizeOf(const Halcon::Hobject& picture)
{
    int width = 0;
    int height = 0;
    Halcon_Helper::GetImageSize(picture, width, height);
    return QSize(width, height);
}

// A file that cannot be loaded gives the default QSize, which is -1 by -1. It therefore differs
// from the size of any real picture and also from the 0 by 0 of an empty one, so a missing file
// fails the comparison.
QSize sizeOfFile(const QString& file)
{
    Halcon::Hobject picture;
    return Halcon_Helper::LoadImageFile(file, picture) == 0 ? sizeOf(picture) : QSize();
}

PictureCross cross(int pictureIndex, int pointIndex, Errors::Type_Error code = 0)
{
    PictureCross c;
    c.pictureIndex = pictureIndex;
    c.pointIndex = pointIndex;
    c.errorCode = code;
    c.found = code == 0;
    c.score = 0.91234;
    c.angle = -1.5;
    c.scale = 1.0;
    c.colCenter = 120.24;
    c.rowCenter = 80.76;
    return c;
}

// The label is looked up by object name and used without a null check, so renaming it in the page
// breaks this helper at run time and not at compile time.
QString stateText(ImageStitcherGui& page)
{
    return page.findChild<QLabel*>(QStringLiteral("m_QLabel_State"))->text();
}

// A page whose run holds after its start report, until the test lets it go: a stop waits as
// long as that.
struct HeldStart : HeldLatch<HeldStart> {};

// Used by commandStopsFromTheEventLoop. The base class reports the start first, so the page can
// show the run and enable its button while the worker is still held in this override.
class HeldStartPage : public ImageStitcherGui {
public:
    using ImageStitcherGui::ImageStitcherGui;
    // Only the next run holds.
    std::atomic<bool> armed{true};
    void emitAnalyserStarted() override
    {
        ImageStitcherGui::emitAnalyserStarted();
        // Reading and clearing the flag in one atomic step lets exactly one run hold. The model
        // picture command starts a second run on the same page, and that one must pass straight
        // through, as nothing releases it.
        if (armed.exchange(false))
            HeldStart::hold(30000);
    }
};

// A page whose worker turns idle only after the page has shown its stop report: the order a
// loaded machine may give.
class LateIdlePage : public ImageStitcherGui {
public:
    using ImageStitcherGui::ImageStitcherGui;
    // Released by a queued slot in stopShownBeforeTheWorkerIsIdle and awaited by the worker, for
    // at most 60 seconds. If the release never came, the worker would still go on after that time.
    QSemaphore stopShown;
    void emitAnalyserStopped() override
    {
        // The report must go out before the wait. The other way round the worker would wait for a
        // slot that only this report can trigger, until the time limit ran out.
        ImageStitcherGui::emitAnalyserStopped();
        stopShown.tryAcquire(1, 60000);
    }
};

QTabWidget* pictureTabs(ImageStitcherGui& page)
{
    return page.findChild<QTabWidget*>(QStringLiteral("m_TabWidgetPictures"));
}

} // namespace

// Each test builds its own Page, so pages, models and databases are not carried from one test to
// the next. What outlives a test is static state, such as the current correction and the HeldStart
// latch, and that has to be put back explicitly. A function ending in _data supplies the rows for
// the test of the same name.
class tst_ImageStitcherGui : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void runOnTrayThenSaveAndReadBack_data();
    void runOnTrayThenSaveAndReadBack();
    void runWithoutCrossSavesItsCode();
    void saveWithoutResultIs102();
    void stopShownBeforeTheWorkerIsIdle();
    void crossReportKeepsPageRunningUntilShown();
    void startRefusesPictureLists_data();
    void startRefusesPictureLists();
    void currentTabPicture();
    void positionSelectedSwitchesTab_data();
    void positionSelectedSwitchesTab();
    void tabChangeAnnouncesPosition();
    void destroyedWhileRunning();
    void commandStopsFromTheEventLoop_data();
    void commandStopsFromTheEventLoop();
};

void tst_ImageStitcherGui::initTestCase()
{
    // Qt then answers with separate test locations for the standard paths, so the tests do not
    // write among the user's own application data. It has to be set before the first page is
    // built.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_ImageStitcherGui::cleanup()
{
    // A successful run publishes its correction for the whole process. Qt Test calls this after
    // every test and every data row, also after a failed one, so no test starts with the
    // correction of the one before.
    CorrectionInfo::resetCurrent();
}

void tst_ImageStitcherGui::runOnTrayThenSaveAndReadBack_data()
{
    QTest::addColumn<bool>("asynchron");
    QTest::newRow("pictures written at once") << false;
    QTest::newRow("pictures written in the background") << true;
}

// Takes one run through all its stages: the reports are shown, the picture and correction are
// handed on, the result is saved, and the rows and files are read back and compared with what the
// page still holds.
void tst_ImageStitcherGui::runOnTrayThenSaveAndReadBack()
{
    QFETCH(bool, asynchron);
    Page p;
    QCOMPARE(p.createResult, Errors::Type_Error(0));
    QCOMPARE(p.model.createModel(), Errors::Type_Error(0));
    ImageStitcherGui& page = *p.page;

    // The custom notice of a stitched picture comes after its report was taken.
    QList<int> pendingAtStitched;
    connect(&p.model.settings, &ImageStitcherSettings::signal_custom, this, [&](int number, const QVariant&) {
        if (number == ImageStitcherSettings::CustomSignal_StitchedPicture)
            pendingAtStitched.append(page.pendingUpdates());
    });

    const QList<Halcon::Hobject> views = StitcherTestSetup::viewsOf(StitcherTestSetup::tray());
    QCOMPARE(p.runToEnd(views), Errors::Type_Error(0));

    const StitcherResult& result = page.result();
    QCOMPARE(result.pictureSlots().size(), 6);
    QCOMPARE(Halcon_Helper::CheckImage(result.stitchedPicture()), Errors::Type_Error(0));
    // One entry with the value 0 says two things: the notice came exactly once, and at that moment
    // no report was left pending on the page.
    QCOMPARE(pendingAtStitched, QList<int>{0});
    const CorrectionInfo current = CorrectionInfo::current();
    QCOMPARE(current.Points.size(), 4);
    QCOMPARE(current.toText(), result.row().ReferencePointsCorrection);
    // The camera is the receiver of the stitched picture here. Asking it for a picture must give
    // one of the stitched size, not of the size of a single view.
    Halcon::Hobject cameraPicture;
    QCOMPARE(p.camera->GetPicture(cameraPicture), Errors::Type_Error(0));
    QCOMPARE(sizeOf(cameraPicture), sizeOf(result.stitchedPicture()));
    QCOMPARE(p.resultView->getPictureCount(), 1);
    // Six pictures with two crosses each make 12 rows.
    QCOMPARE(page.findChild<QTreeWidget*>(QStringLiteral("m_ReferencePointsTable"))->topLevelItemCount(), 12);

    Database::ID id = -1;
    // Both texts hold characters outside ASCII, and the euro sign is not in Latin-1 either, so the
    // comparison after the read-back also shows that no encoding step on the way to the database
    // loses them.
    QCOMPARE(page.SaveResult(asynchron, QStringLiteral("Träger 7"), QStringLiteral("Platte €"), true, true, id),
             Errors::Type_Error(0));
    QVERIFY(id > 0);
    bool finished = false;
    // Both data rows go through this poll, because the background save may still be writing when
    // SaveResult returns. An error code keeps the condition false, so a failed save shows up as a
    // timeout here.
    QVERIFY(QTest::qWaitFor([&] { return page.SaveResult_CheckAsynchronSaveFinish(finished) == 0 && finished; },
                            60000));

    DatabaseTableZelvorinImageStitcher::Dataset row;
    QCOMPARE(p.database->tableImageStitcher()->Select(id, row), Errors::Type_Error(0));
    QCOMPARE(row.RackBarcode, QStringLiteral("Träger 7"));
    QCOMPARE(row.Description, QStringLiteral("Platte €"));
    QCOMPARE(row.ErrorCode, Errors::Type_Error(0));
    QCOMPARE(row.ReferencePointsCorrection, current.toText());
    QVERIFY(!row.ImageStitcherSettings.isEmpty());
    QCOMPARE(row.ImageStitcherSettings, result.row().ImageStitcherSettings);
    // The file name is built from the row's id, which exists only once the row has been inserted.
    // The test therefore works out the expected path from the id it got back.
    QCOMPARE(row.PictureFilePath,
             StitcherResultSave::picturePath(p.pictureFolder(), StitcherResultSave::stitchedPictureFileName(id)));
    QCOMPARE(sizeOfFile(row.PictureFilePath), sizeOf(result.stitchedPicture()));

    QList<Database::ID> pictureIds;
    QCOMPARE(p.database->tableImageStitcherPicture()->SelectIdsByImageStitcher(id, pictureIds), Errors::Type_Error(0));
    QCOMPARE(pictureIds.size(), 6);
    // The ids must come back in tray order: the one at index i has to belong to position i. The
    // same index then picks the view that was fed in and the slot of the result.
    for (int i = 0; i < pictureIds.size(); ++i) {
        DatabaseTableZelvorinImageStitcherPicture::Dataset pictureRow;
        QCOMPARE(p.database->tableImageStitcherPicture()->Select(pictureIds.at(i), pictureRow), Errors::Type_Error(0));
        QCOMPARE(int(pictureRow.PositionIndex), i);
        QCOMPARE(pictureRow.PictureFilePath,
                 StitcherResultSave::picturePath(p.pictureFolder(),
                                                 StitcherResultSave::positionPictureFileName(pictureIds.at(i))));
        QCOMPARE(sizeOfFile(pictureRow.PictureFilePath), sizeOf(views.at(i)));
        // The result was bound before the save, yet it has to show the ids that the save gave out,
        // here for each slot and below for the main row.
        QCOMPARE(result.pictureSlots().at(i).row.ImageStitcherPictureID, pictureIds.at(i));
    }
    QCOMPARE(result.row().ImageStitcherID, id);
    // The seven pictures and nothing else.
    QCOMPARE(p.pictureFiles().size(), 7);
}

// A run that failed can still be saved. Its code goes into the row's ErrorCode, while SaveResult
// itself answers 0 because the saving worked.
void tst_ImageStitcherGui::runWithoutCrossSavesItsCode()
{
    // The arguments are the view and the point whose cross is left out, both counted from 0: the
    // second cross of the third picture.
    const PlateScenes::TrayOptions options = StitcherTestSetup::trayOptions(2, 1);
    const PlateScenes::TrayScene tray = PlateScenes::generateTray(options);
    Page p;
    QCOMPARE(p.model.createModel(), Errors::Type_Error(0));
    ImageStitcherGui& page = *p.page;
    QCOMPARE(p.runToEnd(StitcherTestSetup::viewsOf(tray)), ImageStitcherThread::ErrorCrossNotFound);
    // Starting with true makes sure that the false checked below was written by the call.
    bool running = true;
    QCOMPARE(page.CheckRunning(running), ImageStitcherThread::ErrorCrossNotFound);
    QVERIFY(!running);

    Database::ID id = -1;
    QCOMPARE(page.SaveResult(false, QString(), QString(), false, true, id), Errors::Type_Error(0));
    DatabaseTableZelvorinImageStitcher::Dataset row;
    QCOMPARE(p.database->tableImageStitcher()->Select(id, row), Errors::Type_Error(0));
    QCOMPARE(row.ErrorCode, ImageStitcherThread::ErrorCrossNotFound);
    // Nothing was stitched, so the row names no file and the picture folder stays empty.
    QVERIFY(row.PictureFilePath.isEmpty());
    QVERIFY(p.pictureFiles().isEmpty());
}

// The worker stays inside its stop report until the page has handled it, so the page takes the
// report while the worker is not idle yet. The run must nevertheless come to its end with code 0
// and not be taken for one still running.
void tst_ImageStitcherGui::stopShownBeforeTheWorkerIsIdle()
{
    Page p;
    auto* page = new LateIdlePage(p.database, p.appSettings.get(), p.cameraSettings.get(), &p.model.settings,
                                  p.model.crossModel.get(), p.resultView.get(), p.camera.get());
    // The fixture takes ownership, and its first page is deleted only now, when the new one has
    // already been built on the same settings, model and camera.
    p.page.reset(page);
    QCOMPARE(p.model.createModel(), Errors::Type_Error(0));
    // Queued after the page's own slot: released once the page has taken the report.
    connect(page, &ImageStitcherGui::signal_AnalyserStopped, page, [page] { page->stopShown.release(); },
            Qt::QueuedConnection);
    // A run that succeeds: a failed one answers its error and hides the busy mark.
    QCOMPARE(p.runToEnd(StitcherTestSetup::viewsOf(StitcherTestSetup::tray()), 60000), Errors::Type_Error(0));
}

void tst_ImageStitcherGui::saveWithoutResultIs102()
{
    Page p;
    // The id starts at 5 so that the -1 afterwards proves that a refused save overwrites it. The
    // table must also stay without a row.
    Database::ID id = 5;
    QCOMPARE(p.page->SaveResult(false, QString(), QString(), true, true, id), ImageStitcherGui::ErrorNoPictureData);
    QCOMPARE(id, Database::ID(-1));
    QCOMPARE(p.count(QStringLiteral("ZelvorinImageStitcher")), 0);
}

// No run is started: the report is sent by hand from the test. The page has to count as running as
// long as a report waits in the queue, otherwise a save could store a result that lacks it.
void tst_ImageStitcherGui::crossReportKeepsPageRunningUntilShown()
{
    Page p;
    ImageStitcherGui& page = *p.page;
    const Halcon::Hobject picture = HalconTestPictures::gradientRgb(64, 48);
    page.emitAddPictureCrosses(3, picture, cross(3, 0), cross(3, 1, ImageStitcherThread::ErrorCrossNotFound));

    bool running = false;
    QCOMPARE(page.CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(running);
    Database::ID id = 5;
    QCOMPARE(page.SaveResult(false, QString(), QString(), true, true, id), ImageStitcherGui::ErrorInProgress);
    QCOMPARE(id, Database::ID(-1));

    QVERIFY(QTest::qWaitFor([&] { return page.CheckRunning(running) == 0 && !running; }, 30000));
    // The report was for index 3, so the result grows to four slots. Slots 0 to 2 exist but hold
    // no valid picture.
    QCOMPARE(page.result().pictureSlots().size(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY(Halcon_Helper::CheckImage(page.result().pictureSlots().at(i).picture) != 0);
    QCOMPARE(sizeOf(page.result().pictureSlots().at(3).picture), QSize(64, 48));
    const QTreeWidget* table = page.findChild<QTreeWidget*>(QStringLiteral("m_ReferencePointsTable"));
    // Four slots with two crosses each give 8 rows, including those of the three pictures that
    // were never reported.
    QCOMPARE(table->topLevelItemCount(), 8);
    // The table sorts numerically: the rows of position 4 are found by their texts.
    QList<QTreeWidgetItem*> rows = table->findItems(QStringLiteral("4"), Qt::MatchExactly, 0);
    QCOMPARE(rows.size(), 2);
    // Both rows have the same position text, so their order in the search result is not relied on.
    // After the swap rows[0] is the first point.
    if (rows.at(0)->text(1) != QStringLiteral("1"))
        std::swap(rows[0], rows[1]);
    // Position and point are shown counting from 1, so index 3 and point 0 read 4 and 1. Then come
    // score, angle and scale with three decimals, column and row with one, and an empty error text
    // for a cross that was found.
    const QStringList expected = {QStringLiteral("4"),     QStringLiteral("1"),    QStringLiteral("0.912"),
                                  QStringLiteral("-1.500"), QStringLiteral("1.000"), QStringLiteral("120.2"),
                                  QStringLiteral("80.8"),  QString()};
    for (int c = 0; c < expected.size(); ++c)
        QCOMPARE(rows.at(0)->text(c), expected.at(c));
    QCOMPARE(rows.at(1)->text(1), QStringLiteral("2"));
    QCOMPARE(rows.at(1)->text(7), Errors::getErrorText(ImageStitcherThread::ErrorCrossNotFound));
}

void tst_ImageStitcherGui::startRefusesPictureLists_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("emptyIndex");
    QTest::newRow("five pictures") << 5 << -1;
    QTest::newRow("seven pictures") << 7 << -1;
    QTest::newRow("six with one empty") << 6 << 4;
}

// A refused list must leave the page as it was: not running, the state still a dash, and none of
// the offered pictures kept, not even the valid ones.
void tst_ImageStitcherGui::startRefusesPictureLists()
{
    QFETCH(int, count);
    QFETCH(int, emptyIndex);
    Page p;
    QList<Halcon::Hobject> pictures;
    // An emptyIndex of -1 matches no i, so the first two rows are refused for their count alone.
    // In the third the count is right and the fifth picture is empty.
    for (int i = 0; i < count; ++i)
        pictures << (i == emptyIndex ? Halcon::Hobject() : HalconTestPictures::gradientRgb(64, 48));
    QCOMPARE(p.page->Start(pictures), ImageStitcherGui::ErrorPictureCount);
    bool running = true;
    QCOMPARE(p.page->CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(!running);
    QCOMPARE(stateText(*p.page), QStringLiteral("-"));
    for (const Halcon::Hobject& kept : p.page->getPictures())
        QVERIFY(Halcon_Helper::CheckImage(kept) != 0);
}

// Tab 0 belongs to no position, and tab n shows position n - 1. A picture set while tab 3 is
// current therefore lands at index 2 and the other five stay empty.
void tst_ImageStitcherGui::currentTabPicture()
{
    Page p;
    ImageStitcherGui& page = *p.page;
    QCOMPARE(page.SetCurrentTabPicture(Halcon::Hobject()), ImageStitcherGui::ErrorNoImage);
    QVERIFY(stateText(page).startsWith(QStringLiteral("Operation failed: ")));

    pictureTabs(page)->setCurrentIndex(3);
    page.SetCurrentTabPicture(HalconTestPictures::gradientRgb(80, 60));
    // No model was created, so the code of the run is left open; only -1 is ruled out.
    QVERIFY(p.waitUntilShown() != -1);
    const QList<Halcon::Hobject> pictures = page.getPictures();
    QCOMPARE(pictures.size(), 6);
    for (int i = 0; i < pictures.size(); ++i)
        QCOMPARE(sizeOf(pictures.at(i)), i == 2 ? QSize(80, 60) : QSize(0, 0));
}

void tst_ImageStitcherGui::positionSelectedSwitchesTab_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<int>("tab");
    QTest::newRow("position 3") << QVariant(3) << 4;
    QTest::newRow("position 0") << QVariant(0) << 1;
    QTest::newRow("position 6") << QVariant(6) << 0;
    QTest::newRow("position -1") << QVariant(-1) << 0;
    // The text converts to the number 0. Without a check of the conversion it would pass as
    // position 0 and open tab 1, so tab 0 is the result that tells the two apart.
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 0;
}

void tst_ImageStitcherGui::positionSelectedSwitchesTab()
{
    QFETCH(QVariant, data);
    QFETCH(int, tab);
    Page p;
    p.model.settings.emitCustom(ImageStitcherSettings::CustomSignal_PositionSelected, data);
    QCOMPARE(pictureTabs(*p.page)->currentIndex(), tab);
}

// The page both sends and receives the position notice. A count of one shows that its own notice
// does not come back as a second one.
void tst_ImageStitcherGui::tabChangeAnnouncesPosition()
{
    Page p;
    QTabWidget* tabs = pictureTabs(*p.page);
    // Done before the spy exists, so this first change is not counted.
    tabs->setCurrentIndex(2);
    QSignalSpy spy(&p.model.settings, &ImageStitcherSettings::signal_custom);
    tabs->setCurrentIndex(4);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), int(ImageStitcherSettings::CustomSignal_PositionSelected));
    QCOMPARE(spy.at(0).at(1).toInt(), 3);
    // Tab 0 has no position to announce, so the count stays at one.
    tabs->setCurrentIndex(0);
    QCOMPARE(spy.size(), 1);
}

// Deletes the page in the middle of a run, with the worker still reporting to it and reports still
// queued.
void tst_ImageStitcherGui::destroyedWhileRunning()
{
    Page p;
    QCOMPARE(p.model.createModel(), Errors::Type_Error(0));
    QCOMPARE(p.page->Start(StitcherTestSetup::viewsOf(StitcherTestSetup::tray())), Errors::Type_Error(0));
    // Some reports are queued and not shown when the page goes.
    QDeadlineTimer deadline(60000);
    // The loop yields but handles no events. With an event loop here the queued reports could be
    // shown, and the state the test needs would be gone.
    while (p.page->pendingUpdates() == 0 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    QVERIFY(p.page->pendingUpdates() > 0);
    p.page.reset();
    // Any event still addressed to the deleted page would be delivered here and show itself as a
    // crash.
    QCoreApplication::processEvents();
}

void tst_ImageStitcherGui::commandStopsFromTheEventLoop_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("start/stop button") << "start/stop";
    QTest::newRow("abort request") << "abort";
    QTest::newRow("current picture for the cross model") << "model picture";
}

// The operator's commands that stop a run wait for it from the event loop: an event queued
// before the command is not handled inside it.
void tst_ImageStitcherGui::commandStopsFromTheEventLoop()
{
    QFETCH(QString, command);
    Page p;
    auto* page = new HeldStartPage(p.database, p.appSettings.get(), p.cameraSettings.get(), &p.model.settings,
                                   p.model.crossModel.get(), p.resultView.get(), p.camera.get());
    p.page.reset(page);
    QCOMPARE(p.model.createModel(), Errors::Type_Error(0));
    // Created after the page, so it runs before the page is destroyed, also when a failed check
    // returns early. The latch is static and would otherwise carry its state into the next data
    // row.
    const auto released = qScopeGuard([] { HeldStart::reset(); });
    QCOMPARE(page->Start(StitcherTestSetup::viewsOf(StitcherTestSetup::tray())), Errors::Type_Error(0));
    QVERIFY(HeldStart::begun().tryAcquire(1, 30000));
    auto* startStop = page->findChild<QPushButton*>(QStringLiteral("m_QPushButton_StartStop"));
    // The start is shown: the operator can stop the run.
    QTRY_VERIFY_WITH_TIMEOUT(startStop->isEnabled(), 30000);
    // The model picture command takes the picture of the current tab, so a position has to be
    // selected; tab 2 is the second picture.
    pictureTabs(*page)->setCurrentIndex(2);
    const std::map<QString, std::function<void()>> commands{
        {QStringLiteral("start/stop"), [startStop] { startStop->click(); }},
        {QStringLiteral("abort"),
         [&p] { p.model.settings.emitCustom(ImageStitcherSettings::CustomSignal_AbortStitching); }},
        {QStringLiteral("model picture"), [&p] { emit p.model.crossModel->signal_UseCurrentPicture(); }},
    };
    bool inCommand = true;
    bool handledInCommand = false;
    // Queued before the command and the only thing that releases the run. If the command waited in
    // an event loop of its own, this would fire while inCommand is still true.
    QTimer::singleShot(0, this, [&] {
        handledInCommand = inCommand;
        HeldStart::released().release();
    });

    commands.at(command)();
    inCommand = false;

    QVERIFY(!handledInCommand);
    // The command has only asked for the stop; the rest happens in the event loop. It is over when
    // no call is waiting any more and the busy cursor is gone.
    QTRY_VERIFY_WITH_TIMEOUT(Automation_Call::waitingCount() == 0 && !QGuiApplication::overrideCursor(), 60000);
    if (command == QLatin1String("model picture")) {
        // The picture shown went to the model, whose page runs again in its mode.
        QCOMPARE(p.model.crossModel->GetMode(), int(ModelMatching::Mode_DefineModel));
        QCOMPARE(pictureTabs(*page)->currentIndex(), 0);
        QVERIFY(p.waitUntilShown(60000) != -1);
    } else {
        QCOMPARE(p.waitUntilShown(60000), ImageStitcherThread::ErrorAborted);
    }
}

QTEST_MAIN(tst_ImageStitcherGui)
#include "tst_ImageStitcherGui.moc"

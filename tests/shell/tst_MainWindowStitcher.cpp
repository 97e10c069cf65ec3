/*
 * Runs the stitcher operations on a single window that initTestCase() makes and all tests share,
 * so what one test leaves behind is the next one's starting point. The early tests cover refused
 * input and settings; then a full run yields the stitched tray that the save tests store, and the
 * later tests repeat runs with an empty name, which keeps the settings already taken. Stitching,
 * analysis and one of the saves finish after their call has returned, so the tests wait or poll
 * before they look at results. Among the codes, 212 means that not all six pictures are placed,
 * 104 a refused argument and 202 a settings file that is not there.
 */
#include "AnalyserGui.h"
#include "ApplicationDatabase.h"
#include "Camera.h"
#include "ColonyAnalyserGui.h"
#include "CorrectionInfo.h"
#include "DatabaseTableZelvorinImageStitcher.h"
#include "DatabaseTableZelvorinRack.h"
#include "DemoTruth.h"
#include "ImageStitcherGui.h"
#include "ImageStitcherOperations.h"
#include "ImageStitcherSettings.h"
#include "ImageStitcherSettingsFiles.h"
#include "ImageStitcherSettingsGui.h"
#include "MainWindowFixture.h"
#include "ModelMatching.h"
#include "StitcherCommands.h"
#include "../stitcher/TrayTruth.h"

#include <QDockWidget>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace MainWindowFixture;
using DemoTruth::waitForStitching;

namespace {

// The name a client passes and the file it must lead to. Tests start by the one and compare the
// current file with the other, so they have to change together.
const QString DemoName = QStringLiteral("Demo_QTray-Plate");
const QString DemoSettingsFile = QStringLiteral("settings/ImageStitcherDemo/Demo_QTray-Plate.ImageStitcherSettings");

// Walks every container of the page's analysed rack and keeps the millimetre positions of the
// colonies marked good. Rejected ones are left out, so they cannot spoil the distance check. The
// result may be empty, which is why the caller tests the size first.
std::vector<QPointF> goodColoniesInMillimetres(const ColonyAnalyserGui& page)
{
    std::vector<QPointF> found;
    for (const auto& container : page.rack().containers)
        for (const auto& colony : container->colonies)
            if (colony->row.IsGoodColony)
                found.emplace_back(colony->row.PosX_mm, colony->row.PosY_mm);
    return found;
}

} // namespace

// The image stitcher as the control software drives it through the window's operations, on
// one window as automation server: six views placed, stitched with the demo settings, stored
// and read back, and the stitched tray analysed in plate millimetres.
class tst_MainWindowStitcher : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order declared here. Moving one changes the pictures, settings
    // and stitched tray that the following ones find.
    void initTestCase();
    void cleanupTestCase();

    void startUpWroteTheDefaultSettings();
    void assignWithoutCameraPicture();
    void assignPosition_data();
    void assignPosition();
    void startRefusesBadSettings_data();
    void startRefusesBadSettings();
    void start2SetsTheAgarHeightInMemory();
    void stitchStoreAndAnalyseTheTray();
    void saveRefusesTextsBeyondTheDatabase_data();
    void saveRefusesTextsBeyondTheDatabase();
    void nextPlateStartsFromNoPictures();
    void startDuringARunRestartsItWithTheSamePictures_data();
    void startDuringARunRestartsItWithTheSamePictures();
    void resetForgetsPlacedPictures();
    void exportRackPictureIsNotImplemented();
    void settingsFilesThroughTheHost();
    void focusSignals();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    // Handed to the window in initTestCase() and declared before m_test, so it is destroyed after
    // the window.
    Answers m_answers;
    std::unique_ptr<WindowUnderTest> m_test;
    MainWindowGui* m_window = nullptr;
};

void tst_MainWindowStitcher::initTestCase()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_test = std::make_unique<WindowUnderTest>(true, m_answers);
    m_window = &m_test->make();
    // A start-up error fails initTestCase(), and Qt Test then runs none of the tests, instead of
    // letting each fail on a half-started window.
    QCOMPARE(startError(), Errors::Type_Error(0));
}

void tst_MainWindowStitcher::cleanupTestCase()
{
    m_window = nullptr;
    m_test.reset();
    m_folder.reset();
}

// Has to come before the tests that load other settings, because it expects the default file still
// to be the current one.
void tst_MainWindowStitcher::startUpWroteTheDefaultSettings()
{
    const QString file = ImageStitcherSettingsFiles::defaultFilePath();
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(m_window->imageStitcherSettingsFileName(), file);
    QCOMPARE(m_window->imageStitcherSettings()->data().name, QStringLiteral("default"));
    QVERIFY(m_window->imageStitcherSettingsDock()->isAncestorOf(m_window->imageStitcherSettingsGui()));
}

// Relies on running before any test loads a camera picture. The refused call must not even size
// the picture list, which stays empty.
void tst_MainWindowStitcher::assignWithoutCameraPicture()
{
    QCOMPARE(m_window->ImageStitcher_AssignPicturePosition(0), Errors::Type_Error(15));
    QVERIFY(m_window->imageStitcherOperations()->pictures().isEmpty());
}

void tst_MainWindowStitcher::assignPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("result");
    // Length of the picture list afterwards: one valid position makes it six long at once, while a
    // refused one leaves it empty after the reset.
    QTest::addColumn<int>("size");
    QTest::newRow("position 5 first: six entries, 0 to 4 empty") << 5 << 0 << 6;
    QTest::newRow("position 0") << 0 << 0 << 6;
    // Positions run from 0 to 5, so 6 and -1 are the nearest values outside on either side.
    QTest::newRow("position 6") << 6 << 200 << 0;
    QTest::newRow("position -1") << -1 << 200 << 0;
}

void tst_MainWindowStitcher::assignPosition()
{
    QFETCH(int, position);
    QFETCH(int, result);
    QFETCH(int, size);
    // Empties the list first; otherwise pictures from an earlier row would still be there and the
    // sizes would not fit.
    QCOMPARE(m_window->ImageStitcher_Reset(), Errors::Type_Error(0));
    // Without a camera picture the call would give 15, as above, and the position would not be
    // what is tested.
    QCOMPARE(m_window->Camera_LoadPicture(StitcherCommands::demoPicturePaths(QStringLiteral("QTray-Plate")).first()),
             Errors::Type_Error(0));
    QCOMPARE(int(m_window->ImageStitcher_AssignPicturePosition(position)), result);
    const QList<Halcon::Hobject>& pictures = m_window->imageStitcherOperations()->pictures();
    QCOMPARE(pictures.size(), size);
    // Only the assigned entry may hold a picture: for position 5, entries 0 to 4 are empty and 5
    // is filled. For a refused position the list is empty and the loop does nothing.
    for (int n = 0; n < pictures.size(); ++n)
        QCOMPARE(pictures.at(n).IsEmpty(), n != position);
    // A start before all six positions hold a picture.
    if (size > 0)
        QCOMPARE(m_window->ImageStitcher_Start(QString()), Errors::Type_Error(212));
}

void tst_MainWindowStitcher::startRefusesBadSettings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::newRow("missing file") << QStringLiteral("NoSuchSettings") << 202;
    // 104 instead of 202 shows that the form of the name was refused, not that a file was looked
    // for and not found.
    QTest::newRow("path out of the folder") << QStringLiteral("../../etc/passwd") << 104;
    // The absolute path of the demo settings, so the refusal is due to the kind of name. m_folder
    // can be used here, because Qt Test calls data functions after initTestCase().
    QTest::newRow("absolute path") << m_folder->filePath(DemoSettingsFile) << 104;
}

void tst_MainWindowStitcher::startRefusesBadSettings()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    const QString before = m_window->imageStitcherSettingsFileName();
    const ImageStitcherSettingsData data = m_window->imageStitcherSettings()->data();
    QCOMPARE(int(m_window->ImageStitcher_Start(name)), result);
    // 1.0 is an ordinary height, so the name is the only reason for refusal, and both starts must
    // give the same code for it.
    QCOMPARE(int(m_window->ImageStitcher_Start2(name, 1.0)), result);
    QCOMPARE(m_window->imageStitcherSettingsFileName(), before);
    QVERIFY(m_window->imageStitcherSettings()->data() == data);
}

void tst_MainWindowStitcher::start2SetsTheAgarHeightInMemory()
{
    // With no pictures placed, each accepted start below ends with 212 and no run begins, so only
    // the settings change.
    QCOMPARE(m_window->ImageStitcher_Reset(), Errors::Type_Error(0));
    ImageStitcherSettings stored;
    QVERIFY(stored.loadFromFile(DemoSettingsFile));
    const double storedHeight = stored.data().DistancePointsPlaneToAgarPlane;
    // If the file already held 3.0, the check that Start2 replaced the height would prove nothing.
    QVERIFY(storedHeight != 3.0);

    // No pictures placed: the start fails after the settings were taken.
    QCOMPARE(m_window->ImageStitcher_Start2(DemoName, 3.0), Errors::Type_Error(212));
    QCOMPARE(m_window->imageStitcherSettingsFileName(), DemoSettingsFile);
    QCOMPARE(m_window->imageStitcherSettings()->data().DistancePointsPlaneToAgarPlane, 3.0);
    // Reads the file afresh to show that the new height went into the record alone and was not
    // written to disk.
    QVERIFY(stored.loadFromFile(DemoSettingsFile));
    QCOMPARE(stored.data().DistancePointsPlaneToAgarPlane, storedHeight);

    // Without a name neither settings nor height change.
    QCOMPARE(m_window->ImageStitcher_Start2(QString(), 7.0), Errors::Type_Error(212));
    QCOMPARE(m_window->imageStitcherSettings()->data().DistancePointsPlaneToAgarPlane, 3.0);
    // The plain start keeps the current file as it is; Start2 reads it again.
    QCOMPARE(m_window->ImageStitcher_Start(DemoName), Errors::Type_Error(212));
    QCOMPARE(m_window->imageStitcherSettings()->data().DistancePointsPlaneToAgarPlane, 3.0);
    // This also puts the height back for the tests that follow. The plain start in
    // stitchStoreAndAnalyseTheTray() does not read the current file again, so 3.0 would otherwise
    // be used for stitching.
    QCOMPARE(m_window->ImageStitcher_Start2(DemoName, storedHeight), Errors::Type_Error(212));
    QCOMPARE(m_window->imageStitcherSettings()->data().DistancePointsPlaneToAgarPlane, storedHeight);

    // Not a number is refused before it reaches the record, which keeps the height set just
    // before.
    QCOMPARE(m_window->ImageStitcher_Start2(DemoName, std::nan("")), Errors::Type_Error(104));
    QCOMPARE(m_window->imageStitcherSettings()->data().DistancePointsPlaneToAgarPlane, storedHeight);
}

void tst_MainWindowStitcher::stitchStoreAndAnalyseTheTray()
{
    // Clears the current correction, so the four points checked after the run must come from this
    // run.
    CorrectionInfo::resetCurrent();
    QCOMPARE(DemoTruth::placeStitcherDemoViews(*m_window), Errors::Type_Error(0));
    QCOMPARE(m_window->ImageStitcher_Start(DemoName), Errors::Type_Error(0));
    QCOMPARE(waitForStitching(*m_window), Errors::Type_Error(0));
    QCOMPARE(CorrectionInfo::current().Points.size(), 4);

    // Neither a valid id nor the -1 that a refused save hands back, so a call that did not set it
    // would be noticed.
    int stitcherId = -7;
    QCOMPARE(m_window->ImageStitcher_SaveResult(true, QStringLiteral("TRAY_1"), QStringLiteral("six views"), true, true,
                                                stitcherId),
             Errors::Type_Error(0));
    QVERIFY(stitcherId > 0);
    bool finished = false;
    QElapsedTimer timer;
    timer.start();
    // The save goes on after its call has returned. qWait() keeps the event loop running between
    // queries, and the time limit ends the loop if the save never finishes; the check after it
    // then fails.
    while (!finished && timer.elapsed() < kHangGuardMs) {
        QCOMPARE(m_window->ImageStitcher_SaveResult_CheckAsynchronSaveFinish(finished), Errors::Type_Error(0));
        QTest::qWait(10);
    }
    QVERIFY(finished);
    DatabaseTableZelvorinImageStitcher::Dataset stored;
    // Read only once the save is reported finished. saveRefusesTextsBeyondTheDatabase() passes
    // false as first argument and reads its row at once.
    QCOMPARE(m_window->database()->tableImageStitcher()->Select(stitcherId, stored), Errors::Type_Error(0));
    QCOMPARE(stored.RackBarcode, QStringLiteral("TRAY_1"));

    // The stitched tray is the camera's picture now; its colonies land in plate millimetres.
    QCOMPARE(m_window->AnalyseColonies_Start(DemoName), Errors::Type_Error(0));
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    const std::vector<QPointF> truth = TrayTruth::demoColoniesInPlateMillimetres();
    const std::vector<QPointF> found = goodColoniesInMillimetres(*m_window->colonyAnalyserGui());
    // Half the true colonies are enough, so 20 of 40 would pass: the analysis may miss some. It
    // also keeps an empty result from passing the distance check below.
    QVERIFY2(found.size() >= truth.size() / 2, qPrintable(QString::number(found.size())));
    const double worst = TrayTruth::worstDistance(found, truth);
    // The limit is in millimetres and applies to the worst distance, so one badly placed colony
    // cannot hide behind many good ones.
    QVERIFY2(worst < 0.15, qPrintable(QString::number(worst)));

    int rackId = -1;
    QCOMPARE(m_window->AnalyseColonies_SaveResultWithImageStitcher(false, QStringLiteral("TRAY_1"), QString(),
                                                                   stitcherId, rackId),
             Errors::Type_Error(0));
    DatabaseTableZelvorinRack::Dataset rack;
    QCOMPARE(m_window->database()->tableRack()->Select(rackId, rack), Errors::Type_Error(0));
    // The rack row must carry the id of the stitched picture it was analysed from, which ties the
    // two tables together.
    QCOMPARE(int(rack.ImageStitcherID), stitcherId);
}

void tst_MainWindowStitcher::saveRefusesTextsBeyondTheDatabase_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("code");
    // 255 characters are the longest barcode accepted; this row and the next test both sides of
    // that limit.
    QTest::newRow("longest barcode") << QString(255, QLatin1Char('b')) << QString() << 0;
    QTest::newRow("barcode one longer") << QString(256, QLatin1Char('b')) << QString() << 104;
    QTest::newRow("description of a million and one") << QStringLiteral("TRAY_2") << QString(1000001, QLatin1Char('d'))
                                                      << 104;
}

// On the tray stitched before.
void tst_MainWindowStitcher::saveRefusesTextsBeyondTheDatabase()
{
    QFETCH(QString, barcode);
    QFETCH(QString, description);
    QFETCH(int, code);
    int stitcherId = -7;
    QCOMPARE(int(m_window->ImageStitcher_SaveResult(false, barcode, description, false, false, stitcherId)), code);
    if (code != 0) {
        // A refusal overwrites the id with -1, so a caller cannot mistake an old value for a
        // stored row. There is nothing to read back then, hence the early return.
        QCOMPARE(stitcherId, -1);
        return;
    }
    DatabaseTableZelvorinImageStitcher::Dataset stored;
    QCOMPARE(m_window->database()->tableImageStitcher()->Select(stitcherId, stored), Errors::Type_Error(0));
    // Comparing all 255 characters shows that the barcode was not cut when it was stored.
    QCOMPARE(stored.RackBarcode, barcode);
}

// The pictures of one plate are not stitched again for the next, once they gave a stitched picture.
void tst_MainWindowStitcher::nextPlateStartsFromNoPictures()
{
    QCOMPARE(DemoTruth::placeStitcherDemoViews(*m_window), Errors::Type_Error(0));
    // An empty name keeps the current settings, so this run uses the demo settings taken by the
    // earlier tests.
    QCOMPARE(m_window->ImageStitcher_Start(QString()), Errors::Type_Error(0));
    QCOMPARE(waitForStitching(*m_window), Errors::Type_Error(0));
    QVERIFY(m_window->imageStitcherOperations()->pictures().isEmpty());
    // Six pictures were placed a moment ago, so 212 shows that the finished run used them up.
    QCOMPARE(m_window->ImageStitcher_Start(QString()), Errors::Type_Error(212));
    // The page keeps the stitched plate for its own restart and save.
    QCOMPARE(m_window->imageStitcherGui()->getPictures().size(), 6);
}

void tst_MainWindowStitcher::startDuringARunRestartsItWithTheSamePictures_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::newRow("start while it runs") << false;
    QTest::newRow("start after a stop") << true;
}

// A run that ended without a stitched picture leaves the placed pictures for the next start.
void tst_MainWindowStitcher::startDuringARunRestartsItWithTheSamePictures()
{
    QFETCH(bool, stopFirst);
    QCOMPARE(DemoTruth::placeStitcherDemoViews(*m_window), Errors::Type_Error(0));
    QCOMPARE(m_window->ImageStitcher_Start(QString()), Errors::Type_Error(0));
    if (stopFirst) {
        QCOMPARE(m_window->ImageStitcher_Stop(), Errors::Type_Error(0));
        // Starts as true, so only an answer from the window can end the wait.
        bool running = true;
        // The comma expression asks the window anew on each poll and then tests the value it
        // filled in. The outer parentheses keep the macro from taking the comma as a separator
        // between its arguments.
        QTRY_VERIFY_WITH_TIMEOUT((m_window->ImageStitcher_CheckRunning(running), !running), kHangGuardMs);
    }
    // No pictures are placed again before this start. 0 instead of 212 shows that all six are
    // still there, whether the first run was stopped or is still going.
    QCOMPARE(m_window->ImageStitcher_Start(QString()), Errors::Type_Error(0));
    QCOMPARE(waitForStitching(*m_window), Errors::Type_Error(0));
    QVERIFY(m_window->imageStitcherOperations()->pictures().isEmpty());
}

void tst_MainWindowStitcher::resetForgetsPlacedPictures()
{
    // All six views are placed, so without the reset the start would succeed; the 212 below is
    // therefore the reset's doing.
    QCOMPARE(DemoTruth::placeStitcherDemoViews(*m_window), Errors::Type_Error(0));
    QCOMPARE(m_window->ImageStitcher_Reset(), Errors::Type_Error(0));
    QVERIFY(m_window->imageStitcherOperations()->pictures().isEmpty());
    QCOMPARE(m_window->ImageStitcher_Start(QString()), Errors::Type_Error(212));
}

void tst_MainWindowStitcher::exportRackPictureIsNotImplemented()
{
    QCOMPARE(m_window->ImageStitcher_ExportRackPicture(1, false, QStringLiteral("x.png"), QStringLiteral("png"), false,
                                                       100),
             Errors::Type_Error(110));
}

// The settings editor's file operations: the record and the cross model's files beside it.
void tst_MainWindowStitcher::settingsFilesThroughTheHost()
{
    QCOMPARE(m_window->loadImageStitcherSettings(DemoSettingsFile, false), Errors::Type_Error(0));
    const QString file = QStringLiteral("settings/ImageStitcher/Copy.ImageStitcherSettings");
    QVERIFY(m_window->saveImageStitcherSettings(file));
    QCOMPARE(m_window->imageStitcherSettingsFileName(), file);
    // The cross model's file name is built from the settings name, so saving under "Copy" must
    // write a model picture belonging to that name beside the settings.
    QVERIFY(QFileInfo::exists(QStringLiteral("settings/ImageStitcher/")
                              + m_window->crossModel()->GetModelPictureFileName(QStringLiteral("Copy"))));

    QVERIFY(m_window->newImageStitcherSettings(QStringLiteral("settings/ImageStitcher/New.ImageStitcherSettings"), false));
    // The name is empty now, so the "Copy" found after the next load can only have come from the
    // file.
    QVERIFY(m_window->imageStitcherSettings()->data().name.isEmpty());
    QCOMPARE(m_window->loadImageStitcherSettings(file, false), Errors::Type_Error(0));
    QCOMPARE(m_window->imageStitcherSettings()->data().name, QStringLiteral("Copy"));
    QCOMPARE(m_window->imageStitcherSettingsFileName(), file);

    // A name the client gives: the copy in the stitcher settings folder.
    QCOMPARE(m_window->loadImageStitcherSettings(DemoSettingsFile, false), Errors::Type_Error(0));
    // 212 is expected: the settings are taken first, and only then does the start fail for want of
    // pictures.
    QCOMPARE(m_window->ImageStitcher_Start(QStringLiteral("Copy")), Errors::Type_Error(212));
    QCOMPARE(m_window->imageStitcherSettingsFileName(), file);

    // A settings file whose cross model files are missing: the file name stays.
    const QString lonely = QStringLiteral("settings/ImageStitcher/Lonely.ImageStitcherSettings");
    QVERIFY(m_window->saveImageStitcherSettings(lonely));
    QVERIFY(QFile::remove(QStringLiteral("settings/ImageStitcher/")
                          + m_window->crossModel()->GetModelPictureFileName(QStringLiteral("Lonely"))));
    // Saving made Lonely the current file. Loading the copy puts another name in its place, so
    // that a failed load of Lonely has something to leave alone.
    QCOMPARE(m_window->loadImageStitcherSettings(file, false), Errors::Type_Error(0));
    // Any code but 0 will do here; what counts is that the file name did not move on.
    QVERIFY(m_window->loadImageStitcherSettings(lonely, false) != 0);
    QCOMPARE(m_window->imageStitcherSettingsFileName(), file);
    QCOMPARE(m_window->loadImageStitcherSettings(QStringLiteral("settings/ImageStitcher/Absent.ImageStitcherSettings"),
                                                 false),
             Errors::Type_Error(202));
}

// Defining the cross model brings the Image Stitcher page to the front; analysing does not.
void tst_MainWindowStitcher::focusSignals()
{
    ColonySettings* colony = m_window->colonySettings();
    // Brings view 1 to the front as a known start. The signals are raised directly and the view is
    // read right after, so the window has to react within the emit.
    colony->emitCustom(ColonySettings::CustomSignal_PageLeft);
    QCOMPARE(m_window->analyserGui()->currentView(), 1);
    emit m_window->crossModel()->signal_ModeChanged(ModelMatching::Mode_Analyse);
    QCOMPARE(m_window->analyserGui()->currentView(), 1);
    emit m_window->crossModel()->signal_ModeChanged(ModelMatching::Mode_DefineModel);
    QCOMPARE(m_window->analyserGui()->currentView(), 2);
    // Goes back to view 1 first; view 2 is still in front from the step before, and the next
    // signal would otherwise have nothing to show.
    colony->emitCustom(ColonySettings::CustomSignal_PageLeft);
    m_window->imageStitcherSettings()->emitCustom(ImageStitcherSettings::CustomSignal_OverviewShown);
    QCOMPARE(m_window->analyserGui()->currentView(), 2);
}

// A test picked by name on the command line runs without the ones before it, so those that build
// on the stitched tray or on settings taken earlier need the whole sequence.
QTEST_MAIN(tst_MainWindowStitcher)
#include "tst_MainWindowStitcher.moc"

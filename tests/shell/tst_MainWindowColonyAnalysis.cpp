/*
 * Runs the colony analysis, rack database, export and camera operations of one main window and
 * compares their codes, outputs and traces on disk with expected values. Qt Test calls the slots
 * in the order they are declared, and the slots share the window, its program folder and the
 * dialog answers. plateCycle stores the rack whose identifier stays in m_rack, and later tests
 * that read or export a stored rack check first that it is positive. analyseDemo and storeRack
 * produce the current result and a stored rack for the tests that need one. A test that drops the
 * result or reopens the database therefore has to put back what later tests use.
 */
#include "COM_Class.h"
#include "Camera.h"
#include "Camera_LiveView_Gui.h"
#include "ColonyAnalyserGui.h"
#include "ColonyDatabaseGui.h"
#include "CorrectionInfo.h"
#include "DatabaseQueries.h"
#include "DatabaseTableZelvorinRack.h"
#include "DemoTruth.h"
#include "ExportWriters.h"
#include "Halcon_Helper.h"
#include "InstrumentSettings.h"
#include "MainWindowFixture.h"
#include "ui_MainWindowGui.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <limits>
#include <memory>

using namespace MainWindowFixture;
using ExportWriters::Writer;

namespace {

// The path is relative, so it is looked up from the working directory, like the settings and
// database paths used further down.
const QString DemoPicture = QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif");

// The hand-out and the operation's code.
struct HandOut : ColonyPickList::HandOut {
    // Starts at -1, so a hand-out that was never asked for cannot pass for success, which is 0.
    Errors::Type_Error result = -1;
};

// One object serves as the operation's output and also keeps its return code, so a test can check
// both from a single value. The pattern has one character for each channel: "1" asks for one
// channel, "11111111" for eight.
HandOut retrieve(MainWindowGui& window, int rack, const QVariantList& maxima, const QString& pattern)
{
    HandOut out;
    out.result = window.Database_RetrieveColonyPositions(rack, maxima, pattern, out);
    return out;
}

// Gives count maxima of 1 each. plateCycle asks for 96 of them, which lets every container of the
// plate give one colony.
QVariantList ones(int count)
{
    return QVariantList(count, QVariant(1));
}

} // namespace

// The colony analysis as the control software drives it through the window's operations: the
// demo picture analysed, stored, handed out to the channels and read back, with the camera
// operations around it. One window (as automation server) for the whole run.
class tst_MainWindowColonyAnalysis : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void startWithoutPicture();
    void plateCycle();
    void lldPositionByChannel_data();
    void lldPositionByChannel();
    void pickRunGoesOnThroughSavesAndEdits();
    void reopenedDatabase_data();
    void reopenedDatabase();
    void failedPruningStillStoresTheRack();
    void refusedAgarHeightKeepsTheRackReadable();
    void saveRefusesTextsBeyondTheDatabaseAtOnce_data();
    void saveRefusesTextsBeyondTheDatabaseAtOnce();
    void exportToZipArchive();
    void exportsKeepTheProgramsOwnData_data();
    void exportsKeepTheProgramsOwnData();
    void linkAsExportTargetIsReplacedOrRefused_data();
    void linkAsExportTargetIsReplacedOrRefused();
    void rackPictureFormatCheckedAtOnce_data();
    void rackPictureFormatCheckedAtOnce();
    void dialogOfAClientThatLeavesIsCancelled_data();
    void dialogOfAClientThatLeavesIsCancelled();
    void selectRackInTheBrowser_data();
    void selectRackInTheBrowser();
    void savePictureSizes_data();
    void savePictureSizes();
    void cameraPicturesResetTheCorrection();
    void cameraOpenByName_data();
    void cameraOpenByName();

private:
    Errors::Type_Error analyseDemo();
    int storeRack(const QString& barcode);

    // The folder and the answers are declared before the window's holder. Members are destroyed in
    // reverse order, so the window goes while both still exist, even when cleanupTestCase did not
    // run to its end.
    std::unique_ptr<ProgramFolder> m_folder;
    Answers m_answers;
    std::unique_ptr<WindowUnderTest> m_test;
    // Borrowed from m_test, which owns the window; it is cleared before m_test is reset.
    MainWindowGui* m_window = nullptr;
    // Identifier of the rack that plateCycle stores; -1 until then, which the checks for a
    // positive value catch.
    int m_rack = -1;
};

// Qt Test calls this once before the first test. The folder comes first and must be valid, as the
// window then works inside it. The flag true makes the window an automation server, where the
// operator's tests pass false. A code left by the start ends the run here, before any test can
// stumble over it.
void tst_MainWindowColonyAnalysis::initTestCase()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
    m_test = std::make_unique<WindowUnderTest>(true, m_answers);
    m_window = &m_test->make();
    QCOMPARE(startError(), Errors::Type_Error(0));
}

// Takes things down in the reverse order of initTestCase: the borrowed pointer, the window, then
// the folder the window worked in.
void tst_MainWindowColonyAnalysis::cleanupTestCase()
{
    m_window = nullptr;
    m_test.reset();
    m_folder.reset();
}

// Loads the demo picture, starts the analysis and waits for its end. The first code other than 0
// is returned at once, so a failed load starts no analysis. On 0 the window holds a current result
// that can be saved, edited or exported.
Errors::Type_Error tst_MainWindowColonyAnalysis::analyseDemo()
{
    if (const Errors::Type_Error code = m_window->Camera_LoadPicture(DemoPicture))
        return code;
    if (const Errors::Type_Error code = m_window->AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")))
        return code;
    return DemoTruth::waitForAnalysis(*m_window);
}

// Saves the current result under the barcode and returns the new rack's identifier. A failed save
// gives -1, so a caller's single check for a positive number covers both the code and the
// identifier.
int tst_MainWindowColonyAnalysis::storeRack(const QString& barcode)
{
    int rack = -1;
    if (m_window->AnalyseColonies_SaveResult(false, barcode, QStringLiteral("test"), rack) != 0)
        return -1;
    return rack;
}

// Must stay the first test, since the window has no picture and no result only until plateCycle
// loads one. The start then answers 15 and the query for a running analysis answers 102.
void tst_MainWindowColonyAnalysis::startWithoutPicture()
{
    QCOMPARE(m_window->AnalyseColonies_Start(QString()), Errors::Type_Error(15));
    // Preset to true, so the check for false proves that the call wrote its output in spite of the
    // code 102.
    bool running = true;
    QCOMPARE(m_window->AnalyseColonies_CheckRunning(running), Errors::Type_Error(102));
    QVERIFY(!running);
}

// Analyse the demo plate, store it, hand its colonies out to eight channels with their
// offsets, mark them picked and read them back.
void tst_MainWindowColonyAnalysis::plateCycle()
{
    QCOMPARE(analyseDemo(), Errors::Type_Error(0));
    int isolated = 0;
    const QStringList missed =
        DemoTruth::missedIsolatedColonies(*m_window->colonyAnalyserGui(), DemoTruth::scene("Plate_gray"), &isolated);
    // Without this check an empty scene would pass, because a list of missed colonies is empty too
    // when there was nothing to find.
    QVERIFY(isolated > 0);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));

    // Kept for the whole run; the later tests read, pick from and export this rack.
    m_rack = storeRack(QStringLiteral("R-0001"));
    QVERIFY(m_rack > 0);
    QVariantList racks;
    QCOMPARE(m_window->Database_GetZelvorinRackID_By_RackBarcode(QStringLiteral("R-0001"), racks), Errors::Type_Error(0));
    QCOMPARE(racks, QVariantList{m_rack});

    // Each channel gets offsets of its own, so a mix-up of channels would show in the positions.
    // Channel 4, for example, gets 2.0 in X and -1.0 in Y.
    for (int channel = 1; channel <= 8; ++channel)
        QCOMPARE(m_window->Instrument_SetChannelOffset(channel, channel * 0.5, -channel * 0.25), Errors::Type_Error(0));
    const HandOut out = retrieve(*m_window, m_rack, ones(96), QStringLiteral("11111111"));
    QCOMPARE(out.result, Errors::Type_Error(0));
    QCOMPARE(out.usedChannelPattern, QStringLiteral("11111111"));
    // Eight channels were asked for and the plate has enough colonies, so the pattern used equals
    // the pattern wanted and all eight are served.
    QCOMPARE(out.usedNumberOfColonies, 8);
    QVERIFY(out.totalNumberOfColonies >= 8);
    for (int channel = 1; channel <= 8; ++channel) {
        // Channels count from 1 but the returned lists from 0, hence the minus one here and below.
        const int colony = out.colonyIds.at(channel - 1).toInt();
        DatabaseTableZelvorinColony::Dataset row;
        // The state is set before the row is read, so the 1 compared below has made the way
        // through the database.
        QCOMPARE(m_window->Database_SetZelvorinColonyPickingState(colony, 1), Errors::Type_Error(0));
        QCOMPARE(m_window->Database_GetZelvorinColonyProperties(colony, row), Errors::Type_Error(0));
        const int state = row.PickingState;
        const bool good = row.IsGoodColony;
        const bool excluded = row.IsExcluded;
        const double x = row.PosX_mm;
        const double y = row.PosY_mm;
        QCOMPARE(state, 1);
        QVERIFY(good && !excluded);
        // A handed-out position is the stored one minus the channel's offset. For channel 4 that
        // is x - 2.0 and y - (-1.0), which is y + 1.0; this is why the Y line adds.
        QCOMPARE(out.positionX_mm.at(channel - 1).toDouble(), x - channel * 0.5);
        QCOMPARE(out.positionY_mm.at(channel - 1).toDouble(), y + channel * 0.25);
        // One colony per container, containers in their pick order.
        if (channel > 1)
            QVERIFY(out.channelToContainer.at(channel - 1).toInt() != out.channelToContainer.at(channel - 2).toInt());
    }
}

// The offset columns hold what has to be taken off the plain position. For refused channels they
// stay 0.0 and are not looked at.
void tst_MainWindowColonyAnalysis::lldPositionByChannel_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("offsetX");
    QTest::addColumn<double>("offsetY");
    QTest::newRow("channel 0: the plain position") << 0 << 0 << 0.0 << 0.0;
    QTest::newRow("channel 3: minus its offsets") << 3 << 0 << 1.5 << -0.75;
    // A channel number above the accepted range and one below zero get the same code, 104.
    QTest::newRow("channel 17") << 17 << 104 << 0.0 << 0.0;
    QTest::newRow("negative channel") << -1 << 104 << 0.0 << 0.0;
}

// Channel 0 gives the position without an offset, and every accepted channel is measured against
// it. With a plain position of (10, 20), channel 3 has to give 10 - 1.5 = 8.5 and 20 + 0.75 =
// 20.75.
void tst_MainWindowColonyAnalysis::lldPositionByChannel()
{
    QFETCH(int, channel);
    QFETCH(int, result);
    QFETCH(double, offsetX);
    QFETCH(double, offsetY);
    // These are the values plateCycle leaves for channel 3 as well. Setting them again lets the
    // rows run without that test.
    QCOMPARE(m_window->Instrument_SetChannelOffset(3, 1.5, -0.75), Errors::Type_Error(0));
    double plainX = 0.0;
    double plainY = 0.0;
    QCOMPARE(m_window->AnalyseColonies_GetLLDPosition(false, 0, plainX, plainY), Errors::Type_Error(0));
    // Values chosen to be recognised afterwards: a refused call must leave both as they are.
    double x = -7.0;
    double y = -7.0;
    QCOMPARE(int(m_window->AnalyseColonies_GetLLDPosition(false, channel, x, y)), result);
    if (result != 0) {
        // The client's presets stay.
        QCOMPARE(x, -7.0);
        QCOMPARE(y, -7.0);
        return;
    }
    QCOMPARE(x, plainX - offsetX);
    QCOMPARE(y, plainY - offsetY);
}

// The control software saves the next plate and edits colonies while it picks this one: the
// pick run goes on where it stopped and never serves a colony twice.
void tst_MainWindowColonyAnalysis::pickRunGoesOnThroughSavesAndEdits()
{
    // Serves three colonies of one container with a save between the first two and an edit before
    // the third, and collects their identifiers to find a repeat. The fourth request then has to
    // come back empty.
    QVERIFY(m_rack > 0);
    // The maxima belong to the pick run: asking again with the same list goes on with the run,
    // another list builds a new one. A list of 3 differs from the 96 ones of plateCycle, so this
    // run begins with nothing served.
    const QVariantList maxima{3};
    QSet<int> served;
    // QCOMPARE and QVERIFY return from the function they stand in, here the lambda. A failed check
    // is recorded, yet the test itself goes on with the next step.
    auto pickOne = [&] {
        const HandOut out = retrieve(*m_window, m_rack, maxima, QStringLiteral("1"));
        QCOMPARE(out.result, Errors::Type_Error(0));
        QCOMPARE(out.totalNumberOfColonies, 3);
        QCOMPARE(out.usedChannelPattern, QStringLiteral("1"));
        // One channel was asked for and the pattern check above has shown that it was served, so
        // the colony stands at index 0.
        const int colony = out.colonyIds.at(0).toInt();
        QVERIFY2(!served.contains(colony), qPrintable(QStringLiteral("colony %1 served twice").arg(colony)));
        served.insert(colony);
    };
    pickOne();
    // Saving another rack in the middle of the run must not start the run of m_rack over.
    QVERIFY(storeRack(QStringLiteral("R-0002")) > 0);
    pickOne();
    int edits = 0;
    // Stands in for the editor dialog: it counts its calls and accepts, so the edit ends without
    // an operator.
    m_window->colonyAnalyserGui()->setEditorRunner([&edits](ColonyEditorGui&) {
        ++edits;
        return int(QDialog::Accepted);
    });
    QCOMPARE(m_window->AnalyseColonies_UserEditColonies(), Errors::Type_Error(0));
    // The runner holds a reference to the local counter, so it has to go before this function
    // returns.
    m_window->colonyAnalyserGui()->setEditorRunner({});
    QCOMPARE(edits, 1);
    pickOne();
    // Three of three colonies are served. Running out is no error: the code stays 0 and the "0" in
    // the pattern tells that the channel got nothing.
    const HandOut exhausted = retrieve(*m_window, m_rack, maxima, QStringLiteral("1"));
    QCOMPARE(exhausted.result, Errors::Type_Error(0));
    QCOMPARE(exhausted.usedChannelPattern, QStringLiteral("0"));

    // Without a result there is nothing to edit: the page's code, no editor.
    QCOMPARE(m_window->AnalyseColonies_Reset(), Errors::Type_Error(0));
    // The exact code is left open and only has to differ from 0. The unchanged count of edits
    // shows that no editor was opened.
    const Errors::Type_Error refused = m_window->AnalyseColonies_UserEditColonies();
    QVERIFY(refused != 0);
    QCOMPARE(edits, 1);
    // The reset above dropped the result, and failedPruningStillStoresTheRack saves the current
    // one; so an analysis is made again here.
    QCOMPARE(analyseDemo(), Errors::Type_Error(0));
}

// The column afresh tells whether the second request must serve the same colony as the first, as a
// new run does.
void tst_MainWindowColonyAnalysis::reopenedDatabase_data()
{
    QTest::addColumn<bool>("anotherFile");
    QTest::addColumn<bool>("afresh");
    QTest::newRow("the same file again: the pick run goes on") << false << false;
    QTest::newRow("another file: its racks are other racks") << true << true;
}

// Takes one colony, opens a database again and takes one more with the same maxima. Whether the
// second colony equals the first shows if the run went on or began anew.
void tst_MainWindowColonyAnalysis::reopenedDatabase()
{
    QFETCH(bool, anotherFile);
    QFETCH(bool, afresh);
    QVERIFY(m_rack > 0);
    // Maxima of each row's own: the first call builds the hand-out afresh.
    const QVariantList maxima{anotherFile ? 5 : 4};
    const HandOut first = retrieve(*m_window, m_rack, maxima, QStringLiteral("1"));
    QCOMPARE(first.result, Errors::Type_Error(0));
    // A reference into the settings: assigning to it changes the file that openDatabase opens
    // next. The name itself is kept as a copy on the next line.
    QString& file = m_window->appSettings()->database.SQLite3.Filename;
    const QString original = file;
    if (anotherFile) {
        // A copy holds the same rack identifiers, yet they name the copy's racks.
        const QString copy = QStringLiteral("database/copy.db3");
        // QFile::copy does not overwrite an existing file, so a copy from an earlier run has to go
        // first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(original, copy));
        file = copy;
    }
    QCOMPARE(m_window->openDatabase(), Errors::Type_Error(0));
    const HandOut next = retrieve(*m_window, m_rack, maxima, QStringLiteral("1"));
    // The original database is back before the checks that may leave the function, because the
    // later tests look for m_rack in it.
    file = original;
    QCOMPARE(m_window->openDatabase(), Errors::Type_Error(0));
    QCOMPARE(next.result, Errors::Type_Error(0));
    // With the same file the run goes on to another colony, so the identifiers differ. With the
    // copy it begins again and serves the first colony once more, so they are equal.
    QCOMPARE(next.colonyIds == first.colonyIds, afresh);
}

// The rack is stored; only the deletion of old racks failed, which the page keeps apart.
void tst_MainWindowColonyAnalysis::failedPruningStillStoresTheRack()
{
    // Replaces the deletion of old racks by one that fails with 85, without any need for a damaged
    // database.
    m_window->colonyAnalyserGui()->setPruneFunction([](const AppSettings::DatabaseSettings&) {
        return Errors::Type_Error(85);
    });
    int rack = -1;
    QCOMPARE(m_window->AnalyseColonies_SaveResult(false, QStringLiteral("R-0003"), QString(), rack),
             Errors::Type_Error(0));
    m_window->colonyAnalyserGui()->setPruneFunction({});
    QVERIFY(rack > 0);
    // The save answered 0, so the failed deletion can be learned only from the page.
    QCOMPARE(m_window->colonyAnalyserGui()->lastPruneError(), Errors::Type_Error(85));
    DatabaseQueries::Rack stored;
    QCOMPARE(m_window->Database_GetZelvorinRack(rack, stored), Errors::Type_Error(0));
    QCOMPARE(stored.rackBarcode, QStringLiteral("R-0003"));
    // A rack consists of its row and its picture file, so the file on disk is checked besides the
    // row.
    QVERIFY(QFileInfo::exists(stored.pictureFilePath));
}

// A height that is no number was stored with the rack, which then answered 150 on every read.
void tst_MainWindowColonyAnalysis::refusedAgarHeightKeepsTheRackReadable()
{
    // A value that is not a number is turned down with 104. The rack saved next has to read back
    // with 0, which shows that the refused value did not get into it.
    QCOMPARE(m_window->AnalyseColonies_SetAgarHeight(std::numeric_limits<double>::quiet_NaN()), Errors::Type_Error(104));
    const int rack = storeRack(QStringLiteral("R-NAN"));
    QVERIFY(rack > 0);
    DatabaseQueries::Rack stored;
    QCOMPARE(m_window->Database_GetZelvorinRack(rack, stored), Errors::Type_Error(0));
    QCOMPARE(stored.rackBarcode, QStringLiteral("R-NAN"));
}

// Each row has one text that is one character too long: 256 where 255 fit, or 1000001 where a
// million fit. The other text is short or empty, so the refusal can come from the long one only.
void tst_MainWindowColonyAnalysis::saveRefusesTextsBeyondTheDatabaseAtOnce_data()
{
    QTest::addColumn<bool>("withStitcher");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("description");
    QTest::newRow("barcode of 256") << false << QString(256, QLatin1Char('b')) << QString();
    QTest::newRow("description of a million and one") << false << QStringLiteral("R-LONG") << QString(1000001, QLatin1Char('d'));
    QTest::newRow("with stitcher, barcode of 256") << true << QString(256, QLatin1Char('b')) << QString();
    QTest::newRow("with stitcher, long description") << true << QString() << QString(1000001, QLatin1Char('d'));
}

// Refused while the analysis still runs: the save did not wait for it, and stored nothing.
void tst_MainWindowColonyAnalysis::saveRefusesTextsBeyondTheDatabaseAtOnce()
{
    QFETCH(bool, withStitcher);
    QFETCH(QString, barcode);
    QFETCH(QString, description);
    // The identifiers found before and after the refused save are compared, so a rack stored in
    // spite of the code would show.
    QVariantList before;
    QCOMPARE(m_window->Database_GetZelvorinRackID_By_RackBarcode(QString(), before), Errors::Type_Error(0));
    QCOMPARE(m_window->Camera_LoadPicture(DemoPicture), Errors::Type_Error(0));
    QCOMPARE(m_window->AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")), Errors::Type_Error(0));
    // Preset to a number that could be a rack, so the -1 checked below must have been written by
    // the refused call.
    int rack = 5;
    const Errors::Type_Error code = withStitcher
        ? m_window->AnalyseColonies_SaveResultWithImageStitcher(false, barcode, description, -1, rack)
        : m_window->AnalyseColonies_SaveResult(false, barcode, description, rack);
    // Asked directly after the save and ahead of the checks, while the analysis is still at work.
    // A save that waited for its end would find running false here.
    bool running = false;
    QCOMPARE(m_window->AnalyseColonies_CheckRunning(running), Errors::Type_Error(0));
    QCOMPARE(code, Errors::Type_Error(104));
    QCOMPARE(rack, -1);
    QVERIFY(running);
    // The analysis has to end before the next row loads its picture, and the save at the end of
    // this test needs its result.
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    QVariantList after;
    QCOMPARE(m_window->Database_GetZelvorinRackID_By_RackBarcode(QString(), after), Errors::Type_Error(0));
    QCOMPARE(after, before);
    // The longest barcode the database keeps is stored.
    QVERIFY(storeRack(QString(255, QLatin1Char('b'))) > 0);
}

// Exports the rack into the program folder, then asks for an identifier that is no number. That
// second call has to tell its failure by the code alone, which is why the recorded boxes are
// emptied before it.
void tst_MainWindowColonyAnalysis::exportToZipArchive()
{
    QVERIFY(m_rack > 0);
    const QString archive = m_folder->filePath(QStringLiteral("racks.zip"));
    QCOMPARE(m_window->AnalyseColonies_ExportToZipArchive({m_rack}, archive, false), Errors::Type_Error(0));
    QVERIFY(QFileInfo(archive).size() > 0);
    // No box, even for a rack that is not there.
    m_answers.boxes.clear();
    QVERIFY(m_window->AnalyseColonies_ExportToZipArchive({QStringLiteral("no number")}, archive, true) != 0);
    QVERIFY(m_answers.boxes.isEmpty());
}

// The targets are of three kinds: a file the program owns, a folder, and a new name inside one of
// the program's folders. The last kind shows that a path is refused even if nothing would be
// overwritten.
void tst_MainWindowColonyAnalysis::exportsKeepTheProgramsOwnData_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("target");
    QTest::newRow("ZIP export over the database") << "zip" << "database/zelvorin.db3";
    QTest::newRow("colony results over a settings file") << "csv" << "settings/Colony/default.ColonySettings";
    QTest::newRow("colony results over a folder") << "csv" << "database";
    QTest::newRow("rack picture into the picture folder") << "rack picture" << "database/pictures/export.png";
    QTest::newRow("rack picture in the background over a folder") << "rack picture later" << "settings";
    QTest::newRow("camera picture over the database") << "camera picture" << "database/zelvorin.db3";
    QTest::newRow("live view picture among the settings") << "live view picture" << "settings/export.png";
    QTest::newRow("the operator's colony results over the database") << "menu csv" << "database/zelvorin.db3";
}

// Each place that writes a file a client names refuses the program's own data and touches
// nothing: the database keeps its racks, a settings file its bytes.
void tst_MainWindowColonyAnalysis::exportsKeepTheProgramsOwnData()
{
    QFETCH(QString, writer);
    QFETCH(QString, target);
    QVERIFY(m_rack > 0);
    // Records what stands at the target before the export, which may be a file, a folder or
    // nothing.
    const QFileInfo before(target);
    // Only a file has bytes to compare; for a folder or a missing name the array stays empty and
    // the comparison is skipped below.
    const QByteArray bytes = before.isFile() ? readFile(target) : QByteArray();

    // The menu command leaves this at 0, so its branch must not compare it. The picture exports
    // pass -1 as the rack, which stands for the current result instead of a stored rack.
    Errors::Type_Error result = 0;
    if (writer == QLatin1String("zip"))
        result = m_window->AnalyseColonies_ExportToZipArchive({m_rack}, target, false);
    else if (writer == QLatin1String("csv"))
        result = m_window->AnalyseColonies_ExportColonyResults(m_rack, target, QString());
    else if (writer == QLatin1String("rack picture"))
        result = m_window->AnalyseColonies_ExportRackPicture(-1, false, target, QStringLiteral("png"), false, 100, false);
    else if (writer == QLatin1String("rack picture later"))
        result = m_window->AnalyseColonies_ExportRackPicture(-1, true, target, QStringLiteral("png"), false, 100, false);
    else if (writer == QLatin1String("camera picture"))
        result = m_window->Camera_SavePicture(target, QStringLiteral("png"), 100);
    else if (writer == QLatin1String("live view picture"))
        result = m_window->GUI_LiveView_SavePicture(target, QStringLiteral("png"), 100);
    // The operator's way goes through the file dialog, so the target is put in as the dialog's
    // answer and the menu action is triggered.
    if (writer == QLatin1String("menu csv")) {
        // The menu command has no result of its own; what it leaves on disk tells.
        m_answers.fileAnswer = target;
        m_window->form()->m_QAction_Menubar_Analyse_ExportColonyResults->trigger();
        // An empty answer counts as a cancelled dialog, so the protected path cannot be picked
        // again by a later test.
        m_answers.fileAnswer.clear();
    } else {
        QCOMPARE(result, Errors::Type_Error(104));
    }

    // The poll has to report both code 0 and the end of the save before the disk is looked at. A
    // background export still writing would otherwise escape the checks.
    bool finished = false;
    QTRY_VERIFY(m_window->AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(finished) == 0 && finished);
    // QFileInfo caches what it has read, so a second object is needed to see the disk as it is
    // after the export.
    const QFileInfo after(target);
    QCOMPARE(after.exists(), before.exists());
    QCOMPARE(after.isDir(), before.isDir());
    if (before.isFile())
        QCOMPARE(readFile(target), bytes);
    DatabaseQueries::Rack stored;
    // Reading the rack shows that the database still answers, beyond its file being unchanged.
    QCOMPARE(m_window->Database_GetZelvorinRack(m_rack, stored), Errors::Type_Error(0));
}

// Six writers times two kinds of link give twelve rows.
void tst_MainWindowColonyAnalysis::linkAsExportTargetIsReplacedOrRefused_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("name");
    // The name the export ends up with, which is also where the link is laid. The picture writers
    // are given "exported" and write "exported.png"; the others are given the full name.
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("toTheDatabase");
    const QList<std::pair<Writer, QString>> pictureWriters{{Writer::RackPicture, "rack picture"},
                                                          {Writer::RackPictureInBackground, "rack picture later"},
                                                          {Writer::CameraPicture, "camera picture"},
                                                          {Writer::LiveViewPicture, "live view picture"}};
    for (const bool toTheDatabase : {true, false}) {
        const char* pointingAt = toTheDatabase ? ", a link to the database" : ", a link to another file";
        // The picture writers append the format's extension to a bare name.
        for (const auto& [writer, label] : pictureWriters)
            QTest::newRow(qPrintable(label + pointingAt)) << writer << "exported" << "exported.png" << toTheDatabase;
        QTest::newRow(qPrintable(QStringLiteral("colony results") + pointingAt))
            << Writer::ColonyResults << "exported.csv" << "exported.csv" << toTheDatabase;
        QTest::newRow(qPrintable(QStringLiteral("ZIP archive") + pointingAt))
            << Writer::Archive << "exported.zip" << "exported.zip" << toTheDatabase;
    }
}

// A symbolic link where an export goes: one to the program's own data is refused, any other
// is replaced by the export; what it points at keeps its bytes either way.
void tst_MainWindowColonyAnalysis::linkAsExportTargetIsReplacedOrRefused()
{
    // Lays a link at the name the export will write and looks at three things afterwards: the
    // bytes behind the link, whether the link is still one, and what else lies in the folder.
    QFETCH(Writer, writer);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(bool, toTheDatabase);
    QVERIFY(m_rack > 0);
    // The link lies outside the program folder, so a refusal can only come from following it to
    // the database, not from the place of the export itself.
    QTemporaryDir exports;
    const QString pointedAt = toTheDatabase ? m_folder->filePath(QStringLiteral("database/zelvorin.db3"))
                                            : exports.filePath(QStringLiteral("other file.txt"));
    if (!toTheDatabase)
        QVERIFY(writeFile(pointedAt, "the operator's own file"));
    const QByteArray bytes = readFile(pointedAt);
    // With an empty file the later comparison could not tell an untouched file from one cut to
    // nothing.
    QVERIFY(!bytes.isEmpty());
    const QString link = exports.filePath(written);
    QVERIFY(QFile::link(pointedAt, link));
    // What the caller passes. For pictures it lacks the extension, so the link is met only after
    // the writer has completed the name.
    const QString target = exports.filePath(name);

    int rack = m_rack;
    // The rack picture writers export the current result, named by -1, so an analysis has to be
    // there first. The other writers keep the stored rack.
    if (writer == Writer::RackPicture || writer == Writer::RackPictureInBackground) {
        QCOMPARE(analyseDemo(), Errors::Type_Error(0));
        rack = -1;
    }
    const Errors::Type_Error result = ExportWriters::write(*m_window, writer, rack, target, DemoPicture);
    QCOMPARE(result, toTheDatabase ? Errors::Type_Error(104) : Errors::Type_Error(0));
    bool finished = false;
    QTRY_VERIFY(m_window->AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(finished) == 0 && finished);

    // An export that opened the link and wrote through it would change these bytes.
    QCOMPARE(readFile(pointedAt), bytes);
    const QFileInfo after(link);
    // A refused export leaves the link in place; an accepted one puts a plain file there. The
    // folder then holds one entry for the database rows, the link, and two otherwise: the
    // operator's file and the export. Hidden names are counted too, so a leftover temporary file
    // shows.
    QCOMPARE(after.isSymLink(), toTheDatabase);
    if (!toTheDatabase)
        QVERIFY(after.isFile() && after.size() > 0);
    // Nothing written on the way stays behind.
    QCOMPARE(QDir(exports.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), toTheDatabase ? 1 : 2);
    DatabaseQueries::Rack stored;
    QCOMPARE(m_window->Database_GetZelvorinRack(m_rack, stored), Errors::Type_Error(0));
}

// Both ways of saving get the same formats and must give the same code. "jpeg 80" is a format
// followed by its quality.
void tst_MainWindowColonyAnalysis::rackPictureFormatCheckedAtOnce_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("expected");
    QTest::newRow("unknown, at once") << false << "gif" << "rack.gif" << 55;
    QTest::newRow("unknown, in the background") << true << "gif" << "rack.gif" << 55;
    QTest::newRow("with a quality, at once") << false << "jpeg 80" << "rack.jpg" << 0;
    QTest::newRow("with a quality, in the background") << true << "jpeg 80" << "rack.jpg" << 0;
}

// A format no save knows is answered by the call itself, not by the next poll of a save;
// every format the picture writer takes stays allowed.
void tst_MainWindowColonyAnalysis::rackPictureFormatCheckedAtOnce()
{
    QFETCH(bool, background);
    QFETCH(QString, format);
    QFETCH(QString, fileName);
    QFETCH(int, expected);
    // A picture that is to be written needs a current result. The unknown format is refused on its
    // name, so those rows do without a new analysis.
    if (expected == 0)
        QCOMPARE(analyseDemo(), Errors::Type_Error(0));
    const QString target = m_folder->filePath(fileName);
    QCOMPARE(m_window->AnalyseColonies_ExportRackPicture(-1, background, target, format, false, 100, false),
             Errors::Type_Error(expected));
    // The background rows may still be writing, so the file is looked for only after the end is
    // reported.
    bool finished = false;
    QTRY_VERIFY(m_window->AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(finished) == 0 && finished);
    QCOMPARE(QFileInfo::exists(target), expected == 0);
}

// The rows carry the name of the automation call; the test maps it to the call by comparing the
// text.
void tst_MainWindowColonyAnalysis::dialogOfAClientThatLeavesIsCancelled_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("colony editor") << "AnalyseColonies_UserEditColonies";
    QTest::newRow("rack browser") << "Database_SelectZelvorinRack";
    QTest::newRow("camera settings") << "Settings_SelectCameraSettings";
    QTest::newRow("colony settings") << "Settings_SelectColonySettings";
    QTest::newRow("stitcher settings") << "Settings_SelectImageStitcherSettings";
}

// A client opens a modal dialog on the server and goes away: the dialog is cancelled and the
// call comes back, so the program is not left waiting for an answer nobody can give. The
// dialog of one client outlives the departure of another.
void tst_MainWindowColonyAnalysis::dialogOfAClientThatLeavesIsCancelled()
{
    QFETCH(QString, method);
    QCOMPARE(analyseDemo(), Errors::Type_Error(0));
    // The automation objects are created without a window; they work on the one set here.
    setAutomationMainWindow(m_window);
    auto* opener = new COM_Class;
    auto* other = new COM_Class;
    // The dialogs run for real, as on the server.
    m_answers.dialog = [](QDialog* dialog) { return dialog->exec(); };
    // Becomes null when the dialog is destroyed, so the check after the call tells whether the
    // dialog is really gone.
    QPointer<QDialog> shown;
    bool outlivedOther = false;
    // The call below blocks as long as its dialog is open. This timer is queued before it and
    // fires inside the dialog's event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, this, [&] {
        shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        delete other;
        // A second turn of the event loop passes between the two departures, so a wrong
        // cancellation by the first has time to show. The opener is deleted while its own call is
        // still waiting in the dialog, so that call must not use the object once the dialog has
        // ended.
        QTimer::singleShot(0, this, [&] {
            outlivedOther = shown && shown->isVisible();
            // The opener's client leaves (releases its object or drops off the bus).
            delete opener;
        });
    });
    // Should the dialog stay, the test must not hang on it.
    bool leftOpen = false;
    // After ten seconds this rejects whatever dialog is still open and notes it, so a failure ends
    // the test with a message and not with a hang.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, this, [&] {
        leftOpen = true;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    safety.start(10000);

    // The presets -1 here and -7 for the rack differ from the expected 0 and -1, so both have to
    // be written by the call.
    int result = -1;
    QString chosen;
    int rack = -7;
    if (method == QLatin1String("AnalyseColonies_UserEditColonies"))
        result = opener->AnalyseColonies_UserEditColonies();
    else if (method == QLatin1String("Database_SelectZelvorinRack"))
        result = opener->Database_SelectZelvorinRack(rack);
    else if (method == QLatin1String("Settings_SelectCameraSettings"))
        result = opener->Settings_SelectCameraSettings(QString(), chosen);
    else if (method == QLatin1String("Settings_SelectColonySettings"))
        result = opener->Settings_SelectColonySettings(QString(), chosen);
    else
        result = opener->Settings_SelectImageStitcherSettings(QString(), chosen);
    safety.stop();
    m_answers.dialog = {};
    // Cleared before the checks, because a failed check returns early and would leave the window
    // set for later tests.
    setAutomationMainWindow(nullptr);

    QVERIFY(!leftOpen);
    QVERIFY(!shown);
    QVERIFY(outlivedOther);
    // A cancelled dialog is no error to the client: the code is 0, and the empty name or the rack
    // -1 tells that nothing was chosen.
    QCOMPARE(result, 0);
    QVERIFY(chosen.isEmpty());
    if (method == QLatin1String("Database_SelectZelvorinRack"))
        QCOMPARE(rack, -1);
    // Nothing is left locked: the page takes the next call.
    QCOMPARE(m_window->AnalyseColonies_Reset(), Errors::Type_Error(0));
}

void tst_MainWindowColonyAnalysis::selectRackInTheBrowser_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_MainWindowColonyAnalysis::selectRackInTheBrowser()
{
    // The lambda plays the operator: it looks at the browser, makes m_rack the current row and
    // then accepts or cancels.
    QFETCH(bool, accept);
    QVERIFY(m_rack > 0);
    const int rack = m_rack;
    bool selectionMode = false;
    m_answers.dialog = [&](QDialog* dialog) {
        auto* browser = qobject_cast<ColonyDatabaseGui*>(dialog);
        // Should another dialog come up, it is rejected; selectionMode then stays false and the
        // test fails.
        if (!browser)
            return int(QDialog::Rejected);
        // The browser opened for a choice can be recognised by its buttons: Cancel is enabled and
        // the data export is hidden.
        selectionMode = browser->findChild<QPushButton*>(QStringLiteral("m_QPushButton_Cancel"))->isEnabled()
            && browser->findChild<QPushButton*>(QStringLiteral("m_QPushButton_DataExport"))->isHidden();
        auto* list = browser->findChild<QTreeWidget*>(QStringLiteral("m_QTreeWidget_RackList"));
        // The rack's identifier is stored as user data in the first column, so the search does not
        // depend on the text shown or on the sorting.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == rack)
                list->setCurrentItem(list->topLevelItem(i));
        }
        // The rack is selected in both rows. The cancelled row therefore shows that a selection
        // alone is not handed back.
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    int chosen = -7;
    QCOMPARE(m_window->Database_SelectZelvorinRack(chosen), Errors::Type_Error(0));
    m_answers.dialog = {};
    QVERIFY(selectionMode);
    QCOMPARE(chosen, accept ? rack : -1);
}

// The demo picture is 2592 wide, and 50 percent gives 2592 / 2 = 1296. A negative percentage and
// 100000, which would make each side a thousand times longer, are refused with 3.
void tst_MainWindowColonyAnalysis::savePictureSizes_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("width");
    QTest::newRow("0: full size") << 0 << 0 << 2592;
    QTest::newRow("100: full size") << 100 << 0 << 2592;
    QTest::newRow("50: half") << 50 << 0 << 1296;
    QTest::newRow("negative") << -50 << 3 << 0;
    // Would be a picture of gigabytes.
    QTest::newRow("beyond ten times") << 100000 << 3 << 0;
}

void tst_MainWindowColonyAnalysis::savePictureSizes()
{
    QFETCH(int, percent);
    QFETCH(int, result);
    QFETCH(int, width);
    QCOMPARE(m_window->Camera_LoadPicture(DemoPicture), Errors::Type_Error(0));
    // The row names contain a colon, which Windows does not allow in file names. It is replaced in
    // the name only, before the folder is put in front, since a path may need the colon of its
    // drive.
    const QString file = m_folder->filePath(QStringLiteral("saved_%1.png").arg(QTest::currentDataTag()).replace(':', '_'));
    QCOMPARE(int(m_window->Camera_SavePicture(file, QStringLiteral("png"), percent)), result);
    if (result != 0) {
        QVERIFY(!QFileInfo::exists(file));
        return;
    }
    // The size is measured on the file read back from disk, not on the picture the window holds.
    Halcon::Hobject picture;
    QCOMPARE(Halcon_Helper::LoadImageFile(file, picture), Errors::Type_Error(0));
    int w = 0;
    int h = 0;
    QCOMPARE(Halcon_Helper::GetImageSize(picture, w, h), Errors::Type_Error(0));
    QCOMPARE(w, width);
    // The height follows the picture's proportions: 1296 * 1944 / 2592 = 972. The multiplication
    // has to come first, as 1944 / 2592 is 0 in integers.
    QCOMPARE(h, width * 1944 / 2592);
}

void tst_MainWindowColonyAnalysis::cameraPicturesResetTheCorrection()
{
    // The factor 1.02 stands for a correction left by a stitched picture. Failed attempts must
    // keep it, and only a picture that was really loaded resets it to the default.
    CorrectionInfo stitched;
    stitched.Factor = 1.02;
    CorrectionInfo::setCurrent(stitched);
    // A closed camera takes no picture and leaves the correction alone.
    QVERIFY(!m_window->camera()->IsOpen());
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(m_window->Camera_TakePicture()); }), 13);
    QCOMPARE(CorrectionInfo::current().Factor, 1.02);
    // A load that fails with 51 leaves the old picture in use, so its correction has to stay as
    // well.
    QCOMPARE(m_window->Camera_LoadPicture(QStringLiteral("settings/ColonyDemo/absent.tif")), Errors::Type_Error(51));
    QCOMPARE(CorrectionInfo::current().Factor, 1.02);
    QCOMPARE(m_window->Camera_LoadPicture(DemoPicture), Errors::Type_Error(0));
    QCOMPARE(CorrectionInfo::current(), CorrectionInfo());
}

void tst_MainWindowColonyAnalysis::cameraOpenByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("open");
    QTest::newRow("missing file") << "absent" << 60 << false;
    // A name that leads to another folder is refused with 104, a code apart from the 60 for a file
    // that is not there.
    QTest::newRow("no plain name") << "../camera/default" << 104 << false;
    QTest::newRow("the default file") << "default" << 0 << true;
    QTest::newRow("the settings held") << "" << 0 << true;
}

void tst_MainWindowColonyAnalysis::cameraOpenByName()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(bool, open);
    QCOMPARE((MainWindowFixture::answerOf([&] { return int(m_window->Camera_Open(name)); })), result);
    // Preset to the opposite of what is expected, so the comparison holds only if the call wrote
    // its answer.
    bool isOpen = !open;
    QCOMPARE(m_window->Camera_IsOpen(isOpen), Errors::Type_Error(0));
    QCOMPARE(isOpen, open);
    if (!open)
        return;
    // An open camera takes a picture, which a start with the current settings analyses.
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(m_window->Camera_TakePicture()); }), 0);
    QCOMPARE(m_window->AnalyseColonies_Start(QString()), Errors::Type_Error(0));
    // Only the end matters here and the code is not checked, as a picture from the camera need not
    // hold a plate. The wait keeps the camera from being closed while the analysis still runs.
    DemoTruth::waitForAnalysis(*m_window);
    // The automation server closes what it opened.
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(m_window->Camera_Close()); }), 0);
    QVERIFY(!m_window->camera()->IsOpen());
}

// The test class is defined in this source file, so the code moc generates for it is included
// right below; without that include the program would not link.
QTEST_MAIN(tst_MainWindowColonyAnalysis)
#include "tst_MainWindowColonyAnalysis.moc"

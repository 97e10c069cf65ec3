/*
 * Triggers the operator's menu and tool-bar actions on a stand-alone main window and checks the
 * message boxes, file requests, settings and results that follow. Every test and data row gets its
 * own program folder, answers and window from init, and cleanup takes them down, so the tests do
 * not build on each other. A test sets its answers first, as a dialog is answered while the action
 * is being triggered. Analyses and stitches end later, so the tests wait for them before they look
 * at the outcome.
 */
#include "AnalyserGui.h"
#include "AppSettings.h"
#include "COM_Class.h"
#include "ColonyAnalyserGui.h"
#include "ColonyDatabaseGui.h"
#include "ColonyEditorGui.h"
#include "ColonySettingsGui.h"
#include "CorrectionInfo.h"
#include "DemoTruth.h"
#include "Halcon_Helper.h"
#include "HeldLatch.h"
#include "InstrumentSettings.h"
#include "MainWindowFixture.h"
#include "RackChoice.h"
#include "UrlReceiver.h"
#include "ui_MainWindowGui.h"

#include <QDesktopServices>
#include <QDockWidget>
#include <QInputDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace MainWindowFixture;

namespace {

// An analysis held at its start until the test lets it go: a stop waits as long as that.
struct HeldRun : HeldLatch<HeldRun> {
    // One flag shared by the test and the thread that runs the analysis, hence atomic. Being a
    // static of the function, it outlives each window, and cleanup has to clear it.
    static std::atomic<bool>& armed()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }
};

} // namespace

// The operator's menu and tool-bar commands, stand-alone, with their message boxes and dialogs
// answered by the test.
class tst_MainWindowCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void colonyDemoFindsEveryIsolatedColony_data();
    void colonyDemoFindsEveryIsolatedColony();
    void colonyDemoWithoutItsPicture();
    void demoSettingsNamedInTheirPanels_data();
    void demoSettingsNamedInTheirPanels();
    void demoRunsWhileTheOtherPageStops();
    void pictureFromFile();
    void pictureFromFileThatIsNoPicture();
    void cancelledFileDialogChangesNothing();
    void reevaluateStoredRack_data();
    void reevaluateStoredRack();
    void databaseSave_data();
    void databaseSave();
    void analyseStartWithoutPicture();
    void exportColonyResults_data();
    void exportColonyResults();
    void editColoniesWithoutAResultSaysWhy();
    void editColoniesOnlyOnTheColonyPage();
    void manual_data();
    void manual();
    void settingsDialogsSaveTheirRecords();
    void automationCallsShowNoDatabaseBox_data();
    void automationCallsShowNoDatabaseBox();

private:
    void runDemo(const QString& baseName);

    std::unique_ptr<ProgramFolder> m_folder;
    Answers m_answers;
    std::unique_ptr<WindowUnderTest> m_test;
    MainWindowGui* m_window = nullptr;
};

// Runs before every data row too, so a row sees none of the files, boxes or settings of the one
// before.
void tst_MainWindowCommands::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
    // Assigned in place and before the window is made: the window works with this same object, and
    // boxes shown during the start are recorded as well.
    m_answers = Answers();
    m_test = std::make_unique<WindowUnderTest>(false, m_answers);
    m_window = &m_test->make();
    // The current correction belongs to the process and not to the window, so a new window alone
    // would not bring back the default.
    CorrectionInfo::resetCurrent();
}

void tst_MainWindowCommands::cleanup()
{
    // A test that failed early may leave the flag set or an analysis held. Both are undone before
    // the window is destroyed, as taking the window down could otherwise wait for that run.
    HeldRun::armed() = false;
    HeldRun::reset();
    m_window = nullptr;
    m_test.reset();
    m_folder.reset();
    CorrectionInfo::resetCurrent();
}

// Uses the menu action for the plate and the tool-bar action for any other name, so both kinds of
// command are exercised. A failed wait leaves only this helper: the failure is recorded, but the
// calling test goes on.
void tst_MainWindowCommands::runDemo(const QString& baseName)
{
    QAction* action = baseName == QLatin1String("Plate_gray") ? m_window->form()->m_QAction_Menubar_Colony_Demo_Plate
                                                              : m_window->form()->m_QAction_Toolbar_Colony_Demo_PetriPlate;
    action->trigger();
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
}

void tst_MainWindowCommands::colonyDemoFindsEveryIsolatedColony_data()
{
    QTest::addColumn<QString>("baseName");
    // The name selects the action in runDemo, the scene with the true colonies and the expected
    // settings name.
    QTest::newRow("96-well plate") << "Plate_gray";
    QTest::newRow("Petri dish") << "PetriPlate_gray";
}

void tst_MainWindowCommands::colonyDemoFindsEveryIsolatedColony()
{
    QFETCH(QString, baseName);
    // A correction of 1.05 is put in place first; without it the check for the default at the end
    // would hold even if the demo reset nothing.
    CorrectionInfo stitched;
    stitched.Factor = 1.05;
    CorrectionInfo::setCurrent(stitched);
    runDemo(baseName);
    QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.titles().join(", ")));
    int isolated = 0;
    const QStringList missed =
        DemoTruth::missedIsolatedColonies(*m_window->colonyAnalyserGui(), DemoTruth::scene(baseName), &isolated);
    // Guards the next check, since a scene without isolated colonies would have none to miss.
    QVERIFY(isolated > 100);
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("%1 of %2 missed: ").arg(missed.size()).arg(isolated)
                                          + missed.join(QStringLiteral("; "))));
    // A demo picture is no stitched picture; the demo settings are bound to no file.
    QCOMPARE(CorrectionInfo::current(), CorrectionInfo());
    // For the dish this is "Demo_" and "PetriPlate_gray" joined to "Demo_PetriPlate_gray". The
    // empty file name below keeps a later save from writing into a demo file.
    QCOMPARE(m_window->colonySettings()->name, QStringLiteral("Demo_") + baseName);
    QVERIFY(m_window->colonySettingsFileName().isEmpty());
    QCOMPARE(m_window->analyserGui()->currentView(), 1);
}

void tst_MainWindowCommands::pictureFromFile()
{
    // The command analyses the picture with the settings held at that moment, so those made for
    // this picture are loaded first.
    QVERIFY(m_window->loadColonySettings(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.ColonySettings"), false) == 0);
    m_answers.fileAnswer = m_folder->filePath(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif"));
    m_window->form()->m_QAction_Toolbar_PictureFromFile->trigger();
    // The answer was given without a dialog on the screen; what the window asked for is read from
    // the recorded request.
    QCOMPARE(m_answers.fileRequests.size(), 1);
    const MessageBox_Helper::FileRequest request = m_answers.fileRequests.first();
    QCOMPARE(request.kind, MessageBox_Helper::FileRequest::OpenFile);
    QCOMPARE(request.caption, QStringLiteral("Select colony picture"));
    // Qt's filter syntax: a name, then the patterns in brackets, separated by spaces.
    QVERIFY(QRegularExpression(QStringLiteral("^[^()]+ \\(\\*\\.jpg \\*\\.jpeg \\*\\.bmp \\*\\.png \\*\\.tif \\*\\.tiff\\)$"))
                .match(request.filter)
                .hasMatch());
    // Choosing the picture starts the analysis by itself, without a further command.
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    QCOMPARE(int(m_window->colonyAnalyserGui()->rack().containers.size()), 96);

    // The next dialog starts at the last picture.
    m_answers.fileAnswer.clear();
    // The dialog is cancelled this time, because only the folder it would open in is of interest.
    // The menu action shares the last path with the tool-bar action used before.
    m_window->form()->m_QAction_Menubar_PictureFromFile->trigger();
    QCOMPARE(m_answers.fileRequests.at(1).directory, m_folder->filePath(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif")));
    QVERIFY(m_answers.boxes.isEmpty());
}

// The settings are loaded at once; the missing picture is known once its read ends.
void tst_MainWindowCommands::colonyDemoWithoutItsPicture()
{
    // Taken away before the command, so the read fails while the settings file beside it can still
    // be loaded.
    QVERIFY(QFile::remove(QStringLiteral("settings/ColonyDemo/Demo_PetriPlate_gray.tif")));
    m_window->form()->m_QAction_Toolbar_Colony_Demo_PetriPlate->trigger();
    QCOMPARE(m_window->colonySettings()->name, QStringLiteral("Demo_PetriPlate_gray"));
    // The read ends some time after the command returns, so the titles are polled. Their order
    // counts: the failed read is told first, then the analysis that could not start.
    QTRY_COMPARE(m_answers.titles(), (QStringList{"Read image error", "Analyse error"}));
    QCOMPARE(m_answers.boxes.last().text, QStringLiteral("Cannot analyse the colony!"));
    bool running = true;
    QCOMPARE(m_window->AnalyseColonies_CheckRunning(running), Errors::Type_Error(102));
    QVERIFY(!running);
}

void tst_MainWindowCommands::demoSettingsNamedInTheirPanels_data()
{
    QTest::addColumn<QStringList>("demos"); // tool-bar actions, run one after the other
    QTest::addColumn<QString>("colonyTitle");
    QTest::addColumn<QString>("stitcherTitle");
    const QString plate = QStringLiteral("m_QAction_Toolbar_Colony_Demo_Plate");
    const QString petri = QStringLiteral("m_QAction_Toolbar_Colony_Demo_PetriPlate");
    const QString stitcher = QStringLiteral("m_QAction_Toolbar_Stitcher_Demo_QTrayPlate");
    QTest::newRow("Demo Plate") << QStringList{plate} << " Colony Settings \"Demo_Plate_gray\""
                                << " Image Stitcher Settings \"default\"";
    QTest::newRow("Demo Petri Plate") << QStringList{petri} << " Colony Settings \"Demo_PetriPlate_gray\""
                                      << " Image Stitcher Settings \"default\"";
    QTest::newRow("Demo Stitcher") << QStringList{stitcher} << " Colony Settings \"Demo_QTray-Plate\""
                                   << " Image Stitcher Settings \"Demo_QTray-Plate\"";
    // The stitcher demo sets both panels and the Petri demo only the colony panel, so the
    // stitcher's title has to stay from the first demo.
    QTest::newRow("Demo Petri Plate after Demo Stitcher")
        << QStringList{stitcher, petri} << " Colony Settings \"Demo_PetriPlate_gray\""
        << " Image Stitcher Settings \"Demo_QTray-Plate\"";
}

// Demo settings are bound to no file; their panels name them by the settings' name, a demo of
// one kind leaves the other panel's title alone, and a floating panel keeps its title.
void tst_MainWindowCommands::demoSettingsNamedInTheirPanels()
{
    QFETCH(QStringList, demos);
    QFETCH(QString, colonyTitle);
    QFETCH(QString, stitcherTitle);
    // Both panels begin with the default settings, so a title that changes below was changed by a
    // demo.
    QDockWidget* colony = m_window->colonySettingsDock();
    QDockWidget* stitcher = m_window->imageStitcherSettingsDock();
    QCOMPARE(colony->windowTitle(), QStringLiteral(" Colony Settings \"default\""));
    QCOMPARE(stitcher->windowTitle(), QStringLiteral(" Image Stitcher Settings \"default\""));

    // The actions are found by their object names. A stitcher demo stitches first and then
    // analyses, so it needs both waits; the others have the analysis only.
    for (const QString& demo : demos) {
        m_window->findChild<QAction*>(demo)->trigger();
        if (demo.contains(QLatin1String("Stitcher")))
            QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
        QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    }
    QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.titles().join(", ")));
    QCOMPARE(colony->windowTitle(), colonyTitle);
    QCOMPARE(stitcher->windowTitle(), stitcherTitle);

    // Floating turns a dock into a window of its own, which is the step that could alter its
    // title. The wait makes sure the change has taken place before the titles are compared again.
    for (QDockWidget* dock : {colony, stitcher}) {
        dock->show();
        dock->setFloating(true);
        QVERIFY(QTest::qWaitForWindowExposed(dock));
    }
    QCOMPARE(colony->windowTitle(), colonyTitle);
    QCOMPARE(stitcher->windowTitle(), stitcherTitle);
    // An edit puts its mark before the blank.
    m_window->colonySettings()->emitCustom(ColonySettings::CustomSignal_ModifiedChanged, QVariant(true));
    QCOMPARE(colony->windowTitle(), QLatin1Char('*') + colonyTitle);
}

// The stitcher demo goes on once the colony page's run has stopped. A client polling whether
// the stitch runs, as the control software does after a start, is told so meanwhile: told it
// was over, it went on before the demo had begun.
void tst_MainWindowCommands::demoRunsWhileTheOtherPageStops()
{
    // With a direct connection the lambda runs in the thread that emits the signal, so holding it
    // stops the analysis while the test goes on.
    connect(
        m_window->colonyAnalyserGui(), &ColonyAnalyserGui::signal_AnalyserStarted, this,
        [] {
            // The exchange takes the flag back in the same step, so only the first run is held.
            // The analysis that belongs to the demo later on finds it cleared and passes.
            if (HeldRun::armed().exchange(false))
                HeldRun::hold(30000);
        },
        Qt::DirectConnection);
    Halcon::Hobject plate;
    QCOMPARE(Halcon_Helper::LoadImageFile(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif"), plate),
             Errors::Type_Error(0));
    // Set before the analysis starts, since the signal may come at once.
    HeldRun::armed() = true;
    QCOMPARE(m_window->colonyAnalyserGui()->Analyse(plate), Errors::Type_Error(0));
    // Waits until the run is really held. The demo command then surely finds the colony page busy;
    // without this the test could pass by chance.
    QVERIFY(HeldRun::begun().tryAcquire(1, 30000));

    m_window->form()->m_QAction_Toolbar_Stitcher_Demo_QTrayPlate->trigger();
    // Preset to false, so the answer true must come from the call, though the stitch itself cannot
    // have begun while the colony page is held.
    bool running = false;
    QCOMPARE(m_window->ImageStitcher_CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(running);

    // Lets the held analysis end. The demo then goes on by itself and has to finish without
    // another command.
    HeldRun::released().release();
    QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
    QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.titles().join(", ")));
    QCOMPARE(m_window->imageStitcherSettingsDock()->windowTitle(),
             QStringLiteral(" Image Stitcher Settings \"Demo_QTray-Plate\""));
}

void tst_MainWindowCommands::pictureFromFileThatIsNoPicture()
{
    // The extension passes the dialog's filter while the content is plain text, so the failure
    // comes from reading the file.
    QVERIFY(writeFile(QStringLiteral("notapicture.tif"), "no picture at all"));
    m_answers.fileAnswer = m_folder->filePath(QStringLiteral("notapicture.tif"));
    m_window->form()->m_QAction_Menubar_PictureFromFile->trigger();
    QCOMPARE(m_answers.titles(), QStringList{"Read image error"});
    // The box shows the text of code 54 with an exclamation mark added; the title is the one a
    // missing demo picture gets too.
    QCOMPARE(m_answers.boxes.first().text, Errors::getErrorText(54) + QStringLiteral("!"));
}

// Needs a result first, so that there is something a cancelled dialog could destroy: the number of
// containers is compared before and after.
void tst_MainWindowCommands::cancelledFileDialogChangesNothing()
{
    runDemo(QStringLiteral("Plate_gray"));
    const int containers = int(m_window->colonyAnalyserGui()->rack().containers.size());
    m_answers.fileAnswer.clear();
    m_window->form()->m_QAction_Menubar_PictureFromFile->trigger();
    QCOMPARE(m_answers.fileRequests.size(), 1);
    QCOMPARE(int(m_window->colonyAnalyserGui()->rack().containers.size()), containers);
    QVERIFY(m_answers.boxes.isEmpty());
}

// Settings from the database get a name and a file of their own, marked "(from database)", so they
// do not replace the settings file they came from.
void tst_MainWindowCommands::reevaluateStoredRack_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("settingsName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("with the stored settings")
        << "m_QPushButton_Reevaluate_DatabaseSettings" << "Demo_Plate_gray (from database)"
        << "settings/Colony/Demo_Plate_gray (from database).ColonySettings";
    QTest::newRow("with the current settings") << "m_QPushButton_Reevaluate_CurrentSettings" << "default"
                                               << "settings/Colony/default.ColonySettings";
}

// A rack stored from the demo plate is read back from the results browser and analysed again
// by the Colony Analyser page, with its stored correction.
void tst_MainWindowCommands::reevaluateStoredRack()
{
    // Stores a rack, then changes both the settings and the correction, and has the rack analysed
    // again through the browser. What is current afterwards shows which values came from the rack.
    QFETCH(QString, button);
    QFETCH(QString, settingsName);
    QFETCH(QString, fileName);
    runDemo(QStringLiteral("Plate_gray"));
    // Counts the good colonies of the page's current rack each time it is called, so it serves for
    // the first analysis and the repeated one.
    auto goodColonies = [this] {
        int good = 0;
        for (const auto& container : m_window->colonyAnalyserGui()->rack().containers)
            for (const auto& colony : container->colonies)
                good += colony->row.IsGoodColony ? 1 : 0;
        return good;
    };
    const int goodBefore = goodColonies();
    // The rack keeps the correction the analysis ran with.
    CorrectionInfo stored;
    stored.Factor = 1.0;
    // Written into the rack before the save, so 1.0 is the factor the database gets.
    m_window->colonyAnalyserGui()->rack().correction = stored;
    int rack = -1;
    QCOMPARE(m_window->AnalyseColonies_SaveResult(false, QStringLiteral("R-77"), QString(), rack), Errors::Type_Error(0));
    // The demo's settings are put aside for the defaults, so the name expected in the first row
    // can come only from the stored rack.
    QCOMPARE(m_window->loadColonySettings(ColonySettings::defaultFilePath(), false), Errors::Type_Error(0));
    CorrectionInfo other;
    other.Factor = 1.07;
    // With 1.07 current and 1.0 stored, the check for 1.0 at the end tells the two apart.
    CorrectionInfo::setCurrent(other);

    // The button named by the row decides which settings the browser asks for; the rack is the one
    // saved above.
    m_answers.dialog = [&](QDialog* dialog) { return chooseRack(dialog, rack, qPrintable(button)); };
    m_window->form()->m_QAction_Toolbar_PictureFromDatabase->trigger();
    QCOMPARE(m_answers.dialogs, 1);
    // The code is kept and not required to be 0, because the default settings are not made for
    // this picture. Only the row with the stored settings demands success.
    const Errors::Type_Error run = DemoTruth::waitForAnalysis(*m_window);
    QVERIFY(run != 101);
    QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.titles().join(", ")));
    QCOMPARE(m_window->colonySettings()->name, settingsName);
    QCOMPARE(m_window->colonySettingsFileName(), fileName);
    QCOMPARE(CorrectionInfo::current().Factor, 1.0);
    if (button.contains(QLatin1String("Database"))) {
        QCOMPARE(run, Errors::Type_Error(0));
        // The same picture with the same settings and correction has to give the same number of
        // good colonies.
        QCOMPARE(goodColonies(), goodBefore);
    }
}

void tst_MainWindowCommands::databaseSave_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("with a description") << true;
    QTest::newRow("cancelled") << false;
}

void tst_MainWindowCommands::databaseSave()
{
    QFETCH(bool, accept);
    runDemo(QStringLiteral("Plate_gray"));
    QVariantList before;
    QCOMPARE(m_window->Database_GetZelvorinRackID_By_RackBarcode(QString(), before), Errors::Type_Error(0));
    QString label;
    // The text is typed in both rows, so the cancelled one shows that it is dropped. A dialog of
    // another kind is rejected and leaves label empty, which fails the check below.
    m_answers.dialog = [&](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        label = input->labelText();
        input->setTextValue(QStringLiteral("first plate"));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    m_window->form()->m_QAction_Menubar_Analyse_Database_Save->trigger();
    QCOMPARE(label, QStringLiteral("Description:"));
    // The picture is written on another thread; the end is told.
    if (accept)
        QTRY_VERIFY_WITH_TIMEOUT(!m_answers.boxes.isEmpty(), 60000);
    QVariantList after;
    QCOMPARE(m_window->Database_GetZelvorinRackID_By_RackBarcode(QString(), after), Errors::Type_Error(0));
    // Cancelling stores nothing and is not commented by a box.
    if (!accept) {
        QCOMPARE(after, before);
        QVERIFY(m_answers.boxes.isEmpty());
        return;
    }
    QCOMPARE(after.size(), before.size() + 1);
    // The newest rack is expected at the front of the list; the box has to name the same
    // identifier, which confirms it.
    const int rack = after.first().toInt();
    QCOMPARE(m_answers.titles(), QStringList{"Database"});
    QCOMPARE(m_answers.boxes.first().text, QStringLiteral("The result of analysing is saved to RackID=%1").arg(rack));
    DatabaseQueries::Rack stored;
    QCOMPARE(m_window->Database_GetZelvorinRack(rack, stored), Errors::Type_Error(0));
    QCOMPARE(stored.description, QStringLiteral("first plate"));
    QVERIFY(stored.rackBarcode.isEmpty());
}

// In a new window there is neither picture nor result, and the box has to give the reason, the
// text of code 102, within its sentence.
void tst_MainWindowCommands::analyseStartWithoutPicture()
{
    m_window->form()->m_QAction_Menubar_Analyse_Analyse_Start->trigger();
    QCOMPARE(m_answers.titles(), QStringList{"Analyse error"});
    QCOMPARE(m_answers.boxes.first().text,
             QStringLiteral("Cannot analyse the colony: %1!").arg(Errors::getErrorText(102)));
}

void tst_MainWindowCommands::exportColonyResults_data()
{
    QTest::addColumn<QString>("target"); // in the program folder; empty: the dialog is cancelled
    QTest::addColumn<bool>("written");
    QTest::newRow("to a file") << "Colonies.csv" << true;
    QTest::newRow("cancelled") << "" << false;
    // The file cannot be made: the operator learns why, and nothing is left behind.
    QTest::newRow("into a missing folder") << "missing/Colonies.csv" << false;
}

void tst_MainWindowCommands::exportColonyResults()
{
    QFETCH(QString, target);
    QFETCH(bool, written);
    runDemo(QStringLiteral("PetriPlate_gray"));
    // The target becomes a path in the program folder. An empty one must stay empty, because a
    // joined path would name the folder and no longer cancel the dialog.
    const QString file = target.isEmpty() ? QString() : m_folder->filePath(target);
    m_answers.fileAnswer = file;
    m_window->form()->m_QAction_Menubar_Analyse_ExportColonyResults->trigger();
    QCOMPARE(m_answers.fileRequests.size(), 1);
    QCOMPARE(m_answers.fileRequests.first().kind, MessageBox_Helper::FileRequest::SaveFile);
    // The dialog proposes a file name, which arrives in the field for the directory.
    QCOMPARE(m_answers.fileRequests.first().directory, QStringLiteral("Colony Positions.csv"));
    QCOMPARE(m_answers.fileRequests.first().filter, QStringLiteral("CSV files (*.csv)"));
    if (written) {
        QCOMPARE(m_answers.titles(), QStringList{"Export Colony Results"});
        QCOMPARE(m_answers.boxes.first().icon, QMessageBox::Information);
        QCOMPARE(m_answers.boxes.first().text, QStringLiteral("Export to \"%1\" done!").arg(file));
        // The dish has more than a hundred colonies, so a file with only a heading or a cut-off
        // list would fail.
        QVERIFY(readFile(file).count('\n') > 100);
        return;
    }
    // A cancelled dialog has no path to look for, so the test for an empty name comes first.
    QVERIFY(file.isEmpty() || !QFileInfo::exists(file));
    if (file.isEmpty()) {
        QVERIFY(m_answers.boxes.isEmpty());
        return;
    }
    QCOMPARE(m_answers.titles(), QStringList{"Export Colony Results"});
    QCOMPARE(m_answers.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(m_answers.boxes.first().text, Errors::getErrorText(130) + QStringLiteral("!"));
}

// Tells two outcomes without an edit apart: a missing result is a failure and gets a box, while an
// editor the operator cancels ends quietly.
void tst_MainWindowCommands::editColoniesWithoutAResultSaysWhy()
{
    m_window->form()->m_QAction_Menubar_Analyse_EditColonies->trigger();
    QCOMPARE(m_answers.titles(), QStringList{"Edit Colonies"});
    QCOMPARE(m_answers.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(m_answers.boxes.first().text, Errors::getErrorText(102) + QStringLiteral("!"));

    // A cancelled edit of a result is no failure.
    runDemo(QStringLiteral("Plate_gray"));
    // The box of the first part is removed, so the check at the end concerns the cancelled edit
    // only.
    m_answers.boxes.clear();
    int editors = 0;
    m_window->colonyAnalyserGui()->setEditorRunner([&](ColonyEditorGui&) {
        ++editors;
        return int(QDialog::Rejected);
    });
    m_window->form()->m_QAction_Menubar_Analyse_EditColonies->trigger();
    // The editor must have been opened once; otherwise the absence of a box would prove nothing.
    QCOMPARE(editors, 1);
    QVERIFY(m_answers.boxes.isEmpty());
}

void tst_MainWindowCommands::editColoniesOnlyOnTheColonyPage()
{
    // With the stitcher page in front the command answers with a notice, not an error, and before
    // it asks for a result: this window has none, yet the text is not that of code 102.
    m_window->analyserGui()->showImageStitcher();
    m_window->form()->m_QAction_Menubar_Analyse_EditColonies->trigger();
    QCOMPARE(m_answers.titles(), QStringList{"Edit Colonies"});
    QCOMPARE(m_answers.boxes.first().icon, QMessageBox::Information);
    QCOMPARE(m_answers.boxes.first().text, QStringLiteral("Image Stitcher does not support 'Edit Colonies'!"));
}

void tst_MainWindowCommands::manual_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("installed") << true;
    QTest::newRow("missing") << false;
}

void tst_MainWindowCommands::manual()
{
    QFETCH(bool, installed);
    // The new program folder has no manual, so the row for the missing one needs no preparation.
    if (installed)
        QVERIFY(writeFile(QStringLiteral("zelvorin_Manual.pdf"), "%PDF-1.4"));
    UrlReceiver receiver;
    // Sends every file address the program opens to the receiver's slot, so no viewer starts and
    // the address can be checked.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &receiver, "open");
    m_window->form()->m_QAction_Menubar_Help_PDFManual->trigger();
    // The receiver is a local object, so the handler is removed before the checks that may leave
    // the function.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (!installed) {
        QCOMPARE(m_answers.titles(), QStringList{"PDF Manual error"});
        QVERIFY(receiver.urls.isEmpty());
        return;
    }
    QVERIFY(m_answers.boxes.isEmpty());
    QCOMPARE(receiver.urls.size(), 1);
    // A relative path in the address would depend on the working directory of whatever opens it.
    QVERIFY(QFileInfo(receiver.urls.first().toLocalFile()).isAbsolute());
    QCOMPARE(receiver.urls.first().toLocalFile(), m_folder->filePath(QStringLiteral("zelvorin_Manual.pdf")));
}

// Accepted dialogs leave their records saved in their files.
void tst_MainWindowCommands::settingsDialogsSaveTheirRecords()
{
    // Accepts each dialog without showing it, as if the operator had pressed OK at once.
    m_answers.dialog = [](QDialog*) { return int(QDialog::Accepted); };
    // The record is changed directly in memory; accepting the dialog is what has to write it to
    // its file.
    m_window->appSettings()->database.AutoDeleteMaximum = 123;
    m_window->form()->m_QAction_Menubar_System_Settings->trigger();
    // A new object is loaded, so the 123 can come only from the file and not from the window's own
    // record.
    AppSettings reread;
    QVERIFY(reread.load(QStringLiteral("settings/default.AppSettings")));
    QCOMPARE(reread.database.AutoDeleteMaximum, 123);

    m_window->instrumentSettings()->channelOffsetX_mm[4] = 2.5;
    m_window->form()->m_QAction_Menubar_System_InstrumentSettings->trigger();
    InstrumentSettings instrument;
    QVERIFY(instrument.loadFromFile(InstrumentSettings::defaultFilePath()));
    QCOMPARE(instrument.channelOffsetX_mm[4], 2.5);
    // One dialog for each command; a command that saved without asking would show here.
    QCOMPARE(m_answers.dialogs, 2);
    QVERIFY(m_answers.boxes.isEmpty());
}

void tst_MainWindowCommands::automationCallsShowNoDatabaseBox_data()
{
    QTest::addColumn<int>("call");
    QTest::newRow("rack") << 0;
    QTest::newRow("colony position") << 1;
}

// A rack the database does not have is answered with the code: no box waits for an operator
// of the stand-alone program while the client waits for its answer.
void tst_MainWindowCommands::automationCallsShowNoDatabaseBox()
{
    QFETCH(int, call);
    // The automation object works on this stand-alone window, the one setup in which a box could
    // appear to an operator while a client waits.
    setAutomationMainWindow(m_window);
    // Clears the window even if a check returns early. The guard is declared before the automation
    // object and therefore runs after that object is destroyed.
    const auto noWindow = qScopeGuard([] { setAutomationMainWindow(nullptr); });
    COM_Class com;
    // One variable takes several outputs, since only the code and the absence of a box are
    // checked.
    QString text;
    int number = 0;
    double value = 0.0;
    // The new database has no rack 4711, so both calls have to answer 87.
    const int result = call == 0
        ? com.Database_GetZelvorinRack(4711, text, text, number, number, number, text)
        : com.Database_GetZelvorinColonyPosition_By_ColonyNumber(4711, 1, 1, 1, number, value, value, value);
    QCOMPARE(result, 87);
    QVERIFY2(m_answers.boxes.isEmpty(), qPrintable(m_answers.titles().join(", ")));
}

QTEST_MAIN(tst_MainWindowCommands)
#include "tst_MainWindowCommands.moc"

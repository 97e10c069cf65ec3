/*
 * Drives the main window's stitch, database save and re-stitch commands by triggering their
 * actions, then checks the message boxes, settings and correction that result. Each test gets a
 * fresh program folder, answer record and window from init, and cleanup takes them down again.
 * Work that runs off the GUI thread is awaited through DemoTruth or a timed retry before its
 * outcome is compared. The current CorrectionInfo is shared by the whole process, so it is reset
 * wherever a stale value could pass for a new one.
 */
#include "AnalyserGui.h"
#include "ColonyAnalyserGui.h"
#include "ColonySettingsGui.h"
#include "CorrectionInfo.h"
#include "DemoTruth.h"
#include "ImageStitcherGui.h"
#include "ImageStitcherSettings.h"
#include "MainWindowFixture.h"
#include "StitcherCommands.h"
#include "ui_MainWindowGui.h"

#include <QInputDialog>
#include <QtTest>

#include <memory>

using namespace MainWindowFixture;

// The operator's image stitcher commands, stand-alone, with their message boxes and dialogs
// answered by the test.
class tst_MainWindowStitcherCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stitcherDemo_data();
    void stitcherDemo();
    void databaseSaveOfTheStitchedTray();
    void analyseStartStitchesAgain();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    // Outlives the window, which records its boxes here and takes its dialog replies from here.
    Answers m_answers;
    std::unique_ptr<WindowUnderTest> m_test;
    // Not owned: points into m_test and is valid only between init and cleanup.
    MainWindowGui* m_window = nullptr;
};

void tst_MainWindowStitcherCommands::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    QVERIFY(m_folder->isValid());
    // Drops the boxes and the dialog handler of the previous test; the window made next is tied to
    // this same object.
    m_answers = Answers();
    m_test = std::make_unique<WindowUnderTest>(false, m_answers);
    m_window = &m_test->make();
    // Four points left by an earlier test would otherwise satisfy the size checks without a
    // stitch.
    CorrectionInfo::resetCurrent();
}

void tst_MainWindowStitcherCommands::cleanup()
{
    // Taken down in reverse order of init, so the window is gone before its folder.
    m_window = nullptr;
    m_test.reset();
    m_folder.reset();
}

// Init and cleanup run around each row, so the picture removed for the second row is set up apart
// from the first.
void tst_MainWindowStitcherCommands::stitcherDemo_data()
{
    QTest::addColumn<QString>("missingView");
    QTest::newRow("all six views") << QString();
    QTest::newRow("a view missing") << QStringLiteral("QTray-Plate-04.png");
}

// The demo binds its settings to no file and stitches; stand-alone the stitched tray is then
// analysed on the Colony Analyser page with the correction the stitch published.
void tst_MainWindowStitcherCommands::stitcherDemo()
{
    QFETCH(QString, missingView);
    if (!missingView.isEmpty())
        QVERIFY(QFile::remove(QStringLiteral("settings/ImageStitcherDemo/") + missingView));
    m_window->colonySettings()->emitCustom(ColonySettings::CustomSignal_PageLeft);
    m_window->form()->m_QAction_Toolbar_Stitcher_Demo_QTrayPlate->trigger();
    QCOMPARE(m_window->imageStitcherSettings()->data().name, QStringLiteral("Demo_QTray-Plate"));
    QVERIFY(m_window->imageStitcherSettingsFileName().isEmpty());
    QCOMPARE(m_window->colonySettings()->name, QStringLiteral("Demo_QTray-Plate"));
    QVERIFY(m_window->colonySettingsFileName().isEmpty());
    if (!missingView.isEmpty()) {
        // Known once the views are read, off the GUI thread.
        QTRY_COMPARE_WITH_TIMEOUT(m_answers.titles(), (QStringList{"Read image error", "Analyse error"}), kHangGuardMs);
        QCOMPARE(m_answers.boxes.last().text, QStringLiteral("Cannot stitch images!"));
        return;
    }
    // Checked before any waiting, so a box raised by the trigger itself is caught here and not
    // blamed on the stitch.
    QVERIFY(m_answers.boxes.isEmpty());
    QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
    QCOMPARE(CorrectionInfo::current().Points.size(), 4);
    // The stitched picture went on to the colony analysis.
    QCOMPARE(DemoTruth::waitForAnalysis(*m_window), Errors::Type_Error(0));
    QVERIFY(!m_window->colonyAnalyserGui()->rack().containers.empty());
    QVERIFY(m_answers.boxes.isEmpty());
}

void tst_MainWindowStitcherCommands::databaseSaveOfTheStitchedTray()
{
    QCOMPARE(m_window->loadImageStitcherSettings(StitcherCommands::demoSettingsPath(QStringLiteral("QTray-Plate")), false),
             Errors::Type_Error(0));
    QVERIFY(m_window->stitchPictureFiles(StitcherCommands::demoPicturePaths(QStringLiteral("QTray-Plate"))));
    QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
    // The returned number is the dialog's result: a text prompt is accepted with "tray", any other
    // dialog is rejected.
    m_answers.dialog = [](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(QStringLiteral("tray"));
        return int(QDialog::Accepted);
    };
    m_window->analyserGui()->showImageStitcher();
    m_window->form()->m_QAction_Menubar_Analyse_Database_Save->trigger();
    // The pictures are written on another thread; the end is told.
    QTRY_VERIFY_WITH_TIMEOUT(!m_answers.boxes.isEmpty(), kHangGuardMs);
    QCOMPARE(m_answers.titles(), QStringList{"Database"});
    // Only the start is compared, since the ID that follows depends on the database.
    QVERIFY2(m_answers.boxes.first().text.startsWith(QStringLiteral("The result of analysing is saved to ImageStitcherID=")),
             qPrintable(m_answers.boxes.first().text));
}

// On the Image Stitcher view the command stitches the held pictures again; while that runs a
// second one is refused.
void tst_MainWindowStitcherCommands::analyseStartStitchesAgain()
{
    QCOMPARE(m_window->loadImageStitcherSettings(StitcherCommands::demoSettingsPath(QStringLiteral("QTray-Plate")), false),
             Errors::Type_Error(0));
    QVERIFY(m_window->stitchPictureFiles(StitcherCommands::demoPicturePaths(QStringLiteral("QTray-Plate"))));
    QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
    m_window->analyserGui()->showImageStitcher();
    // Clears the first stitch's points, so the four found at the end can only come from the second
    // run.
    CorrectionInfo::resetCurrent();
    m_window->form()->m_QAction_Menubar_Analyse_Analyse_Start->trigger();
    bool running = false;
    // The return value tells whether the query worked; the state itself comes back through the
    // argument.
    QCOMPARE(m_window->imageStitcherGui()->CheckRunning(running), Errors::Type_Error(0));
    QVERIFY(running);
    // No events are processed since the first trigger, so that run cannot have been reported as
    // finished yet.
    m_window->form()->m_QAction_Menubar_Analyse_Analyse_Start->trigger();
    QCOMPARE(m_answers.titles(), QStringList{"Analyse error"});
    QCOMPARE(m_answers.boxes.first().text,
             QStringLiteral("Cannot analyse the colony: %1!").arg(Errors::getErrorText(101)));
    // The refusal must leave the running stitch alone: it still ends without error and publishes
    // its four points.
    QCOMPARE(DemoTruth::waitForStitching(*m_window), Errors::Type_Error(0));
    QCOMPARE(CorrectionInfo::current().Points.size(), 4);
}

QTEST_MAIN(tst_MainWindowStitcherCommands)
#include "tst_MainWindowStitcherCommands.moc"

/*
 * Runs a MainWindowGui in temporary program folders and checks what it does at start, how its form
 * is laid out, and how it is shown, hidden and closed. The usual path of a test is a
 * ProgramFolder, then an Answers record, then a WindowUnderTest whose make() builds the window;
 * the order matters because the window reads its settings from the folder and its message boxes
 * are answered and recorded by the Answers. Tests then trigger actions or call the window's
 * automation methods and compare the recorded box titles, file requests and error codes. Ending
 * the program is replaced by a counter, m_quits, which cleanup() resets together with the global
 * automation state between data rows.
 */
#include "Automation_Client.h"
#include "Automation_Server.h"
#include "COM_Class.h"
#include "Camera.h"
#include "CameraOperations.h"
#include "Camera_LiveView_Gui.h"
#include "Camera_Settings.h"
#include "ColonyAnalyserGui.h"
#include "ColonySettingsGui.h"
#include "Database.h"
#include "DemoTruth.h"
#include "ImageStitcherSettings.h"
#include "ImageStitcherGui.h"
#include "ImageStitcherSettingsFiles.h"
#include "ImageStitcherThread.h"
#include "InstrumentSettings.h"
#include "ModelMatching.h"
#include "ModelMatching_ModelPicture.h"
#include "MainWindowFixture.h"
#include "PrivateSessionBus.h"
#include "ProgramUnderTest.h"
#include "QAxDefaultFactory.h"
#include "QuendralLibrary.h"
#include "StitcherCommands.h"
#include "WindowLayout.h"
#include "ui_MainWindowGui.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <TestThread.h>

using namespace MainWindowFixture;

// The main window's construction, form, close and window operations, each in a program
// folder of its own.
class tst_MainWindowGui : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test; the quit function it installs then stays in
    // place for the whole run.
    void initTestCase();
    // Runs after each test function and each data row, also when a check failed and the test
    // returned early, so the resets belong here and not at the end of a test.
    void cleanup();

    void firstStartWritesTheDefaultFiles_data();
    void firstStartWritesTheDefaultFiles();
    void damagedDefaultFilesAreKept_data();
    void damagedDefaultFilesAreKept();
    void newSQLite3DatabaseFromTheTemplate();
    void wrongDatabaseVersionIsTheStartError_data();
    void wrongDatabaseVersionIsTheStartError();
    void readingTheRecordsAtStartIsNoChange();
    void anotherInstanceOfThisUser_data();
    void anotherInstanceOfThisUser();
    void tearDownWithAnAnalysisRunning_data();
    void tearDownWithAnAnalysisRunning();
    void tearDownEndsTheStitcherFirst();

    void menus_data();
    void menus();
    void toolBar();
    void iconsWhereTheFormHasThem();
    void saveShortcutFromAnywhere();
    void resetLayoutTabsTheSettingsDocks();
    void viewActionsToggleTheirDocks();
    void colonySettingsActionsFollowTheEditor();
    void cameraDockActionsFollowTheirViews_data();
    void cameraDockActionsFollowTheirViews();
    void cameraSettingsDockTitleFollowsTheEditor();
    void cameraConnectActionsFollowTheCamera();

    void startShow_data();
    void startShow();
    void guiShow_data();
    void guiShow();
    void guiHideOnlyAsServer_data();
    void guiHideOnlyAsServer();
    void close_data();
    void close();
    void closeStopsTheAnalysisAndOffersToSave_data();
    void closeStopsTheAnalysisAndOffersToSave();
    void exitAfterAnEditedDemo_data();
    void exitAfterAnEditedDemo();
    void closingWithAClientAttachedOnlyHides();
    void programAndPicturePaths();

private:
    // Number of times the window asked for the program to end. close() and exitAfterAnEditedDemo()
    // compare it with 0 or 1, which holds only because cleanup() sets it back between rows.
    int m_quits = 0;
};

void tst_MainWindowGui::initTestCase()
{
    // The installed function just counts, so a close that would end the program leaves the test
    // process running and can be checked afterwards.
    setApplicationQuitFunction([this] { ++m_quits; });
}

// Puts back the global state that closingWithAClientAttachedOnlyHides() sets, so that no later
// test starts with an automation window or a running application left over.
void tst_MainWindowGui::cleanup()
{
    // The window set here belongs to a WindowUnderTest local to the test, which is already
    // destroyed at this point; the global pointer must not outlive it into the next row.
    setAutomationMainWindow(nullptr);
    setApplicationRunning(false);
    m_quits = 0;
}

// ---- Construction ------------------------------------------------------------------------------

void tst_MainWindowGui::firstStartWritesTheDefaultFiles_data()
{
    QTest::addColumn<bool>("automationServer");
    // The titles of the message boxes expected during the start, in the order they appear.
    QTest::addColumn<QStringList>("boxes");
    // Without the shipped application settings the database is an MS Access file, which
    // this platform cannot open.
    QTest::newRow("stand-alone") << false << QStringList{"Database error"};
    // The start fails here as well, but no box comes: the error is left in startError() for the
    // caller to see.
    QTest::newRow("automation server") << true << QStringList{};
}

// Starts in a folder without settings and checks that the window writes its default files, binds
// its records to them and reports the database that does not open. A second start in the same
// folder must then read those files without a further complaint.
void tst_MainWindowGui::firstStartWritesTheDefaultFiles()
{
    QFETCH(bool, automationServer);
    QFETCH(QStringList, boxes);
    ProgramFolder folder(Empty);
    QVERIFY(folder.isValid());
    // The test makes these two folders itself; the files looked for below are then written while
    // the window is built.
    for (const char* sub : {"settings/Colony", "settings/camera"})
        QVERIFY(QDir().mkpath(folder.filePath(QLatin1String(sub))));
    Answers answers;
    WindowUnderTest test(automationServer, answers);
    MainWindowGui& window = test.make();

    for (const QString& file : {MainWindowGui::appSettingsFilePath(), MainWindowGui::instrumentSettingsFilePath(),
                                Camera_Settings::defaultFilePath(), ColonySettings::defaultFilePath(),
                                ImageStitcherSettingsFiles::defaultFilePath()})
        QVERIFY2(QFileInfo::exists(folder.filePath(file)), qPrintable(file));
    // Each record must also remember the file it was written to, since a later save goes by that
    // name; an empty name would mean a record bound to no file.
    QCOMPARE(window.imageStitcherSettingsFileName(), ImageStitcherSettingsFiles::defaultFilePath());
    QCOMPARE(window.appSettingsFileName(), MainWindowGui::appSettingsFilePath());
    QCOMPARE(window.colonySettingsFileName(), ColonySettings::defaultFilePath());
    QCOMPARE(window.cameraOperations()->settingsFileName(), Camera_Settings::defaultFilePath());
    // Checked in both rows: the server shows no box, so this code is its one sign of the failed
    // database.
    QVERIFY(startError() != 0);
    QCOMPARE(answers.titles(), boxes);
    if (!automationServer)
        QCOMPARE(answers.boxes.first().text, Errors::getErrorText(startError()) + QStringLiteral("!"));

    // The next start reads them back, the stitcher's too, though no cross model lies beside it.
    test.destroy();
    // Without clearing, the titles of the first start would still be in the list and the
    // comparison below would see them twice.
    answers.boxes.clear();
    MainWindowGui& again = test.make();
    QCOMPARE(answers.titles(), boxes);
    QCOMPARE(again.imageStitcherSettingsFileName(), ImageStitcherSettingsFiles::defaultFilePath());
    QCOMPARE(again.colonySettingsFileName(), ColonySettings::defaultFilePath());
}

void tst_MainWindowGui::damagedDefaultFilesAreKept_data()
{
    // The default file to be damaged before the start. The other default files of the shipped
    // settings stay intact, so the boxes can be traced to this one file.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("boxes");
    // Shared by the rows whose damaged file leaves the database settings intact: one box and no
    // database error after it.
    const QStringList settingsError{"Settings error"};
    // The default application settings name an MS Access database, which does not open here.
    QTest::newRow("application settings") << MainWindowGui::appSettingsFilePath()
                                          << QStringList{"Settings error", "Database error"};
    // From here on the application settings are sound, so the database opens and a single box is
    // expected.
    QTest::newRow("instrument settings") << MainWindowGui::instrumentSettingsFilePath() << settingsError;
    QTest::newRow("camera settings") << Camera_Settings::defaultFilePath() << settingsError;
    QTest::newRow("colony settings") << ColonySettings::defaultFilePath() << settingsError;
    QTest::newRow("image stitcher settings") << ImageStitcherSettingsFiles::defaultFilePath() << settingsError;
}

// A default file that does not load is the operator's to mend: it stays as it is, the record
// holds defaults and he is told.
void tst_MainWindowGui::damagedDefaultFilesAreKept()
{
    QFETCH(QString, file);
    QFETCH(QStringList, boxes);
    ProgramFolder folder(ShippedSettings);
    QVERIFY(folder.isValid());
    // The XML breaks off inside nested elements that are never closed, so it is not well-formed
    // and a parser must reject it, however lenient it is about unknown names.
    const QByteArray damaged("<?xml version='1.0' encoding='UTF-8' ?><Settings><Name><Name>x");
    // The path is used as it stands, so a relative one resolves against the current directory, the
    // same way the window finds its files.
    QVERIFY(writeFile(file, damaged));
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();

    // The start must not replace the damaged file with fresh defaults, as it does for a missing
    // one in firstStartWritesTheDefaultFiles().
    QCOMPARE(readFile(file), damaged);
    QCOMPARE(answers.titles(), boxes);
    // The box has to name the file, otherwise the operator could not tell which of the five to
    // mend.
    QVERIFY(answers.boxes.first().text.contains(file));
    // An empty file name means that the record is bound to nothing: a later save cannot land on
    // the damaged file by itself. The same holds for the camera, stitcher and application settings
    // below.
    if (file == ColonySettings::defaultFilePath()) {
        QVERIFY(window.colonySettingsFileName().isEmpty());
        QVERIFY(window.colonySettings()->data() == ColonySettingsData::standardDefaults());
    }
    if (file == Camera_Settings::defaultFilePath())
        QVERIFY(window.cameraOperations()->settingsFileName().isEmpty());
    if (file == ImageStitcherSettingsFiles::defaultFilePath()) {
        QVERIFY(window.imageStitcherSettingsFileName().isEmpty());
        // The defaults, with the cross model's tolerances out of use, as the settings editor hides them.
        ImageStitcherSettingsData defaults;
        defaults.CrossModel.SearchTolerance.Used = false;
        QVERIFY(window.imageStitcherSettings()->data() == defaults);
    }
    if (file == MainWindowGui::appSettingsFilePath())
        QVERIFY(window.appSettingsFileName().isEmpty());
    // Closing asks nothing and writes none of them.
    window.close();
    // Compared a second time because closing is another moment at which settings might be written.
    QCOMPARE(readFile(file), damaged);
}

// Starts with the shipped settings, which name an SQLite file, and expects the database to exist
// and be open afterwards without any box. It is the counterpart to the failing starts above.
void tst_MainWindowGui::newSQLite3DatabaseFromTheTemplate()
{
    ProgramFolder folder(ShippedSettings);
    QVERIFY(folder.isValid());
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    QCOMPARE(window.appSettings()->database.Type, AppSettings::TypeSQLite3);
    QVERIFY(QFileInfo::exists(folder.filePath(window.appSettings()->database.SQLite3.Filename)));
    QVERIFY(window.database()->database()->isOpen());
    QCOMPARE(startError(), Errors::Type_Error(0));
    // On failure the message lists the titles of the boxes that came, which usually tells the
    // cause.
    QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.titles().join(", ")));
}

void tst_MainWindowGui::wrongDatabaseVersionIsTheStartError_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("stand-alone") << false << QStringList{"Database error"};
    QTest::newRow("automation server") << true << QStringList{};
}

// Works in three steps: a first start creates the database, a separate SQL connection changes its
// version number to 3, and a second start must refuse it with error 91 and leave it closed.
void tst_MainWindowGui::wrongDatabaseVersionIsTheStartError()
{
    QFETCH(bool, automationServer);
    QFETCH(QStringList, boxes);
    ProgramFolder folder(ShippedSettings);
    QVERIFY(folder.isValid());
    {
        // A database of another version where the settings name it.
        Answers first;
        // The inner block ends the first window, and with it its hold on the database, before the
        // file is changed from outside.
        WindowUnderTest test(true, first);
        test.make();
    }
    {
        // The connection has a name of its own, so it neither replaces nor shares the default
        // connection or one the window may use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version"));
        db.setDatabaseName(folder.filePath(QStringLiteral("database/zelvorin.db3")));
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE ZelvorinDatabaseVersion SET Version = 3")));
        db.close();
    }
    // Qt wants no QSqlDatabase object of a connection left when it is removed; the block above
    // ends db first, otherwise Qt warns that the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("version"));

    Answers answers;
    WindowUnderTest test(automationServer, answers);
    MainWindowGui& window = test.make();
    // The version is found wrong before the database is of use: both the code and the closed
    // connection are checked, since an open database of a foreign version could be written to.
    QCOMPARE(startError(), Errors::Type_Error(91));
    QVERIFY(!window.database()->database()->isOpen());
    QCOMPARE(answers.titles(), boxes);
}

// A client that starts an analysis right after the program started sees that run finish:
// no change notice left from reading the records restarts it half-way.
void tst_MainWindowGui::readingTheRecordsAtStartIsNoChange()
{
    // Built as a server, since the scenario is that of a client whose first call comes straight
    // after the start.
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    Answers answers;
    WindowUnderTest test(true, answers);
    MainWindowGui& window = test.make();
    // The spies are attached after make(), so they see nothing of the start itself, but they do
    // catch a delayed notice that the start left pending.
    QSignalSpy app(window.appSettings(), &Settings_Change_Helper::signal_changed);
    QSignalSpy colony(window.colonySettings(), &Settings_Change_Helper::signal_changed);
    QSignalSpy camera(window.cameraSettings(), &Settings_Change_Helper::signal_changed);
    QCOMPARE(window.Camera_LoadPicture(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif")),
             Errors::Type_Error(0));
    // Started without any pause after the window was made, so a leftover notice would fall into
    // the middle of this run.
    QCOMPARE(window.AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")), Errors::Type_Error(0));
    QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    // Well past the records' 500 ms.
    QVERIFY(!app.wait(1000));
    // The wait above ran the event loop for a full second, so notices of these two records had the
    // same time to arrive; their counts cover the analysis as well.
    QCOMPARE(colony.count(), 0);
    QCOMPARE(camera.count(), 0);
}

void tst_MainWindowGui::anotherInstanceOfThisUser_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("stand-alone: the operator is told") << false << QStringList{"Application error"};
    QTest::newRow("automation server: nobody is there to answer") << true << QStringList{};
}

// Another running instance of this user holds the single-instance marker.
void tst_MainWindowGui::anotherInstanceOfThisUser()
{
    // The window is built in both rows despite the other instance; what differs is whether a box
    // tells of it.
    QFETCH(bool, automationServer);
    QFETCH(QStringList, boxes);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    // Held the way a running instance holds it.
    const QByteArray marker = QFile::encodeName(QuendralLibrary::SingleInstanceMarkerPath(QStringLiteral("zelvorin")));
    // O_CREAT is needed because nothing has made the marker yet on a fresh machine. O_CLOEXEC
    // keeps the descriptor, and with it the lock, from passing to a program started meanwhile.
    const int held = ::open(marker.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(held >= 0);
    // flock belongs to the open file description and not to the process. A descriptor opened
    // separately therefore counts as another holder, even though the test and the window run in
    // the same process.
    QCOMPARE(::flock(held, LOCK_SH), 0);
    Answers answers;
    {
        // The block ends the window before the marker is let go, so its whole life, construction
        // and destruction included, passes while the other instance is held.
        WindowUnderTest test(automationServer, answers);
        test.make();
        QVERIFY(QuendralLibrary::IsAlreadyRunning());
    }
    ::close(held);
    QCOMPARE(answers.titles(), boxes);
}

void tst_MainWindowGui::tearDownWithAnAnalysisRunning_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::newRow("stand-alone") << false;
    QTest::newRow("automation server") << true;
}

// Under AddressSanitizer this is the close order: editor tools, page, worker, camera.
void tst_MainWindowGui::tearDownWithAnAnalysisRunning()
{
    // Destroys the window straight after an analysis was started. The test has no check after the
    // destruction: it passes when that neither crashes nor hangs.
    QFETCH(bool, automationServer);
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    Answers answers;
    WindowUnderTest test(automationServer, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    // The analysis needs a loaded picture, so this call must succeed before the start below.
    QCOMPARE(window.Camera_LoadPicture(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif")),
             Errors::Type_Error(0));
    QCOMPARE(window.AnalyseColonies_Start(QStringLiteral("Demo_Plate_gray")), Errors::Type_Error(0));
    // The labware editor holds the page's viewer while the window goes.
    window.colonySettingsGui()->refreshFromSettings();
    // No wait comes between the start and this call, so the worker is most likely still busy while
    // its window is taken down.
    test.destroy();
}

// The stitcher's worker reads the cross model and the template picture its settings editor
// holds: whenever either goes, the worker is gone.
void tst_MainWindowGui::tearDownEndsTheStitcherFirst()
{
    ProgramFolder folder;
    QVERIFY(folder.isValid());
    Answers answers;
    WindowUnderTest test(true, answers);
    MainWindowGui& window = test.make();
    // One picture for each position of the plate; the index in the list is the position it is
    // assigned to.
    const QStringList views = StitcherCommands::demoPicturePaths(QStringLiteral("QTray-Plate"));
    for (int position = 0; position < views.size(); ++position) {
        // The assignment names just a position and takes the picture currently loaded, so load and
        // assign must alternate: view 0 to position 0, view 1 to position 1 and so on.
        QCOMPARE(window.Camera_LoadPicture(views.at(position)), Errors::Type_Error(0));
        QCOMPARE(window.ImageStitcher_AssignPicturePosition(position), Errors::Type_Error(0));
    }
    QCOMPARE(window.ImageStitcher_Start(QStringLiteral("Demo_QTray-Plate")), Errors::Type_Error(0));
    // A QPointer turns null when the worker is deleted. The check below can therefore ask about it
    // at any moment of the teardown without touching a dead object.
    const QPointer<ImageStitcherThread> worker = window.imageStitcherGui()->worker();
    QVERIFY(worker);
    QStringList outlived;
    // Notes the part that goes while the worker still exists and has not finished. A null worker
    // or a finished one is in order.
    const auto check = [&](const char* part) {
        if (worker && !worker->isFinished())
            outlived << QLatin1String(part);
    };
    // destroyed is emitted from the QObject destructor, so the check runs at the very moment the
    // part goes and sees whether the worker was ended before it.
    QObject::connect(window.crossModel(), &QObject::destroyed, [&] { check("cross model"); });
    QObject::connect(window.crossModel()->GetModelPictureSource(), &QObject::destroyed,
                     [&] { check("template picture"); });

    // Destroyed here by hand and not at the end of the function: the connected lambdas refer to
    // outlived and worker, which are declared after test and would be gone before its destructor
    // ran.
    test.destroy();

    // Comparing lists instead of a flag makes a failure name the parts that went too early.
    QCOMPARE(outlived, QStringList());
}

// ---- Form ------------------------------------------------------------------------------------------

void tst_MainWindowGui::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    // Texts with their mnemonics, in menu order; "-" stands for a separator, so a group that moved
    // or lost its line is noticed too.
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("System") << "m_QMenu_System" << "&System"
                            << QStringList{"&Camera Connect", "-", "&Application Settings", "&Instrument Settings",
                                           "-", "E&xit"};
    QTest::newRow("Analyse") << "m_QMenu_Analyse" << "&Analyse"
                             << QStringList{"Read from &Camera", "Read from &File", "Read from &Database", "-",
                                            "Start/Restart &Analysis", "-", "Edit Colonies",
                                            "&Save Results to Database", "E&xport Colony Results"};
    QTest::newRow("Demo") << "m_QMenu_Demo" << "&Demo"
                          << QStringList{"&Demo MTP Plate", "&Demo Petri Plate", "Demo &Stitcher"};
    QTest::newRow("View") << "m_QMenu_View" << "&View"
                          << QStringList{"&Camera Settings", "&Live View", "Image &Stitcher Settings",
                                         "&Colony Settings", "-", "&Reset Window Layout"};
    QTest::newRow("Help") << "m_QMenu_Help" << "&Help"
                          << QStringList{"&About", "&System Information", "-", "zelvorin &Manual"};
}

// Looks up the menu by its object name and writes its actions as one list of texts, which is
// compared with the expected entries as a whole. The titles of the menu bar are checked again in
// each row.
void tst_MainWindowGui::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    const QList<QAction*> bar = window.form()->m_QMenuBar_MainMenu->actions();
    QStringList titles;
    for (QAction* action : bar)
        titles << action->text();
    // The extra parentheses are needed: the preprocessor does not see braces as a group and would
    // take the commas in the list as separate macro arguments.
    QCOMPARE(titles, (QStringList{"&System", "&Analyse", "&Demo", "&View", "&Help"}));

    auto* found = window.findChild<QMenu*>(menu);
    QVERIFY(found);
    QCOMPARE(found->title(), title);
    QStringList shown;
    for (QAction* action : found->actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(shown, entries);
}

void tst_MainWindowGui::toolBar()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    QToolBar* bar = window.form()->m_QToolBar_Main;
    QCOMPARE(bar->windowTitle(), QStringLiteral("Toolbar"));
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);
    QStringList shown;
    for (QAction* action : bar->actions())
        shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The tool bar has shorter texts than the menus and no mnemonics, so its entries are listed
    // here on their own.
    QCOMPARE(shown, (QStringList{"Camera Connect", "-", "Camera Settings", "Live View", "Stitcher Settings",
                                 "Colony Settings", "-", "Read from Camera", "Read from File", "Read from Database",
                                 "-", "Demo Stitcher", "Demo Plate", "Demo Petri Plate"}));
}

void tst_MainWindowGui::iconsWhereTheFormHasThem()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    // The actions that are expected to have no icon; any other action of the form must have one.
    const QStringList withoutIcon{"m_QAction_Menubar_System_InstrumentSettings",
                                  "m_QAction_Menubar_Analyse_ExportColonyResults",
                                  "m_QAction_Menubar_Analyse_EditColonies"};
    // The pattern keeps to the form's own actions. The search is recursive and would otherwise
    // also return actions that Qt widgets create for themselves.
    const QList<QAction*> actions = window.findChildren<QAction*>(QRegularExpression(QStringLiteral("^m_QAction_")));
    // A fixed number, so an action added to or removed from the form must be reflected here;
    // without it, a lost action would pass the loop unnoticed.
    QCOMPARE(actions.size(), 33);
    for (QAction* action : actions) {
        QCOMPARE(action->parent(), &window);
        // Works both ways: a listed action must lack an icon (true == true) and an unlisted one
        // must have it (false == false), so a listed action that gains an icon fails as well.
        QVERIFY2(action->icon().isNull() == withoutIcon.contains(action->objectName()),
                 qPrintable(action->objectName()));
    }
    // QIcon has no comparison of its own, so both icons are drawn at 16 pixels and the images
    // compared.
    QCOMPARE(window.form()->m_QAction_Menubar_Stitcher_Demo_QTrayPlate->icon().pixmap(16).toImage(),
             window.form()->m_QAction_Menubar_View_ImageStitcherSettings->icon().pixmap(16).toImage());
    QVERIFY(!window.windowIcon().isNull());
}

// Ctrl+S reaches the save from any widget of the window: here, with nothing analysed, it
// says why nothing can be saved.
void tst_MainWindowGui::saveShortcutFromAnywhere()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    // Shortcuts are matched against the active window, so the key press would go nowhere if it
    // were sent before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* deep = window.colonyAnalyserGui();
    // The key goes to the page inside the window and not to the window itself, which shows that
    // the shortcut is not tied to one widget's focus.
    deep->setFocus();
    QTest::keyClick(deep, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(answers.titles(), QStringList{"Database error"});
    QCOMPARE(answers.boxes.first().text, QStringLiteral("Cannot save the informationen to the database: %1!")
                                             .arg(Errors::getErrorText(102)));
}

void tst_MainWindowGui::resetLayoutTabsTheSettingsDocks()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    // Puts the live view into the opposite state first, docked and shown, so that the reset has
    // something to undo when it must end floating and hidden.
    window.liveViewDock()->setFloating(false);
    window.liveViewDock()->show();
    window.resetWindowLayout();
    QVERIFY(window.liveViewDock()->isFloating());
    QVERIFY(window.liveViewDock()->isHidden());
    for (QDockWidget* dock : {window.colonySettingsDock(), window.cameraSettingsDock(), window.imageStitcherSettingsDock()}) {
        QVERIFY(!dock->isFloating());
        QCOMPARE(window.dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        // The test's screen is small: the panels wait closed until the operator opens them.
        if (dock->isHidden())
            dock->show();
    }
    // tabifiedDockWidgets() returns the other docks of the group but not the one asked about, so
    // finding the two others proves that all three share one tab group.
    const QList<QDockWidget*> tabbed = window.tabifiedDockWidgets(window.cameraSettingsDock());
    QVERIFY(tabbed.contains(window.colonySettingsDock()));
    QVERIFY(tabbed.contains(window.imageStitcherSettingsDock()));
    QVERIFY(window.form()->m_QToolBar_Main->isVisible());
}

void tst_MainWindowGui::viewActionsToggleTheirDocks()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    // Mixes menu and tool bar actions, so that both kinds are tried against the docks.
    const struct {
        QAction* action;
        QDockWidget* dock;
    } pairs[] = {
        {window.form()->m_QAction_Menubar_View_CameraSettings, window.cameraSettingsDock()},
        {window.form()->m_QAction_Toolbar_LiveView, window.liveViewDock()},
        {window.form()->m_QAction_Toolbar_View_ColonySettings, window.colonySettingsDock()},
        {window.form()->m_QAction_Menubar_View_ImageStitcherSettings, window.imageStitcherSettingsDock()},
    };
    for (const auto& pair : pairs) {
        // The starting state differs with the dock and the screen, so it is read and not assumed:
        // the first trigger must invert it and the second must bring it back.
        const bool before = pair.dock->isVisible();
        pair.action->trigger();
        QCOMPARE(pair.dock->isVisible(), !before);
        pair.action->trigger();
        QCOMPARE(pair.dock->isVisible(), before);
    }
}

void tst_MainWindowGui::colonySettingsActionsFollowTheEditor()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    // A floating dock shares no tab group, so whether its editor shows does not depend on which
    // tab is in front.
    window.colonySettingsDock()->setFloating(true);
    window.colonySettingsDock()->show();
    QTRY_VERIFY(window.form()->m_QAction_Menubar_View_ColonySettings->isChecked());
    QVERIFY(window.form()->m_QAction_Toolbar_View_ColonySettings->isChecked());
    // Triggered in the menu and checked on the tool bar first: the two actions are separate
    // objects that must stay in step.
    window.form()->m_QAction_Menubar_View_ColonySettings->trigger();
    QTRY_VERIFY(!window.form()->m_QAction_Toolbar_View_ColonySettings->isChecked());
    QVERIFY(!window.form()->m_QAction_Menubar_View_ColonySettings->isChecked());
}

void tst_MainWindowGui::cameraDockActionsFollowTheirViews_data()
{
    // Chooses the dock under test; the other one of the pair serves as the one whose actions must
    // not move.
    QTest::addColumn<bool>("liveView");
    QTest::newRow("camera settings") << false;
    QTest::newRow("live view") << true;
}

// The camera settings editor and the live view report their visibility alike; each dock's
// actions follow only their own.
void tst_MainWindowGui::cameraDockActionsFollowTheirViews()
{
    QFETCH(bool, liveView);
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    Ui::MainWindowGui& ui = *window.form();
    QDockWidget* dock = liveView ? window.liveViewDock() : window.cameraSettingsDock();
    QDockWidget* other = liveView ? window.cameraSettingsDock() : window.liveViewDock();
    QAction* menu = liveView ? ui.m_QAction_Menubar_View_LiveView : ui.m_QAction_Menubar_View_CameraSettings;
    QAction* toolBar = liveView ? ui.m_QAction_Toolbar_LiveView : ui.m_QAction_Toolbar_View_CameraSettings;
    QAction* otherMenu = liveView ? ui.m_QAction_Menubar_View_CameraSettings : ui.m_QAction_Menubar_View_LiveView;
    // The settings editor sits in a scroll area of its dock.
    QVERIFY(dock->isAncestorOf(liveView ? static_cast<QWidget*>(window.liveViewGui())
                                        : static_cast<QWidget*>(window.cameraSettingsGui())));
    // Hidden and unchecked before the real check. If the other action is found checked later on,
    // that can only come from the wrong dock's report.
    other->hide();
    QTRY_VERIFY(!otherMenu->isChecked());

    dock->setFloating(true);
    dock->show();
    QTRY_VERIFY(menu->isChecked());
    QVERIFY(toolBar->isChecked());
    QVERIFY(!otherMenu->isChecked());
    // The way back: hiding through the menu must also uncheck the tool bar action, which was not
    // touched.
    menu->trigger();
    QTRY_VERIFY(!toolBar->isChecked());
    QVERIFY(!menu->isChecked());
    QVERIFY(!dock->isVisible());
}

void tst_MainWindowGui::cameraSettingsDockTitleFollowsTheEditor()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(true, answers);
    MainWindowGui& window = test.make();
    // The first character is the mark for unsaved changes: a space when unchanged, an asterisk
    // when modified.
    QCOMPARE(window.cameraSettingsDock()->windowTitle(), QStringLiteral(" Camera settings \"default\""));
    // A copy under another name gives a second settings file with valid content, so that opening
    // by name can be told from staying with the default.
    QVERIFY(QFile::copy(Camera_Settings::defaultFilePath(),
                        Camera_Settings::settingsFolder() + QStringLiteral("/bench") + Camera_Settings::fileExtension()));
    // The client passes a bare name; the file name checked next shows that it is completed to the
    // settings folder, "/bench" and the extension.
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(window.Camera_Open(QStringLiteral("bench"))); }), 0);
    QCOMPARE(window.cameraOperations()->settingsFileName(),
             Camera_Settings::settingsFolder() + QStringLiteral("/bench") + Camera_Settings::fileExtension());
    QCOMPARE(window.cameraSettingsDock()->windowTitle(), QStringLiteral(" Camera settings \"bench\""));
    // Sets the modified mark directly, without changing a setting. The title is compared right
    // after it, so it has to follow at once and not through a later event.
    window.cameraSettings()->SetCustom(Camera_Settings::CustomSignal_Modified, QVariant(true));
    QCOMPARE(window.cameraSettingsDock()->windowTitle(), QStringLiteral("* Camera settings \"bench\""));
    // An open camera takes other settings through the editor; a server asks nothing first.
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(window.Camera_Open(QStringLiteral("default"))); }), 0);
    QCOMPARE(window.cameraSettingsDock()->windowTitle(), QStringLiteral(" Camera settings \"default\""));
    QVERIFY(answers.boxes.isEmpty());
    // Closed by the same client that opened it, so the camera is not left open when the window
    // goes.
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(window.Camera_Close()); }), 0);
}

void tst_MainWindowGui::cameraConnectActionsFollowTheCamera()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    QAction* toolBar = window.form()->m_QAction_Toolbar_CameraConnect;
    QAction* menu = window.form()->m_QAction_Menubar_System_CameraConnect;
    // Reads the texts anew at each call, so the same lambda serves the states before opening,
    // while open and after closing.
    const auto texts = [&] { return QStringList{toolBar->text(), toolBar->toolTip(), menu->text()}; };
    const QStringList closedTexts{"Camera Connect", "Camera Connect", "&Camera Connect"};
    QCOMPARE(texts(), closedTexts);
    // The spy must exist before the trigger, or a quick camera could open before anyone counts.
    QSignalSpy opened(window.camera(), &Camera::signal_open);
    toolBar->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.camera()->IsOpen(), 20000);
    // The camera may already report itself open while its signal is still on the way, so the count
    // is waited for and not compared at once.
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(texts(), (QStringList{"Camera Disconnect", "Camera Disconnect", "&Camera Disconnect"}));
    for (QAction* action : {toolBar, menu})
        QVERIFY(action->isChecked());
    // The operator's camera stays open when a client of a stand-alone program closes it.
    QCOMPARE(MainWindowFixture::answerOf([&] { return int(window.Camera_Close()); }), 0);
    QVERIFY(window.camera()->IsOpen());

    QSignalSpy closed(window.camera(), &Camera::signal_close);
    // Opened from the tool bar and closed from the menu: both actions act on the same camera and
    // on its present state.
    menu->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window.camera()->IsOpen(), 20000);
    QTRY_COMPARE(closed.count(), 1);
    // Closed again, the commands read as they did at the start.
    QCOMPARE(texts(), closedTexts);
    for (QAction* action : {toolBar, menu})
        QVERIFY(!action->isChecked());
    QVERIFY(answers.boxes.isEmpty());
}

// ---- Showing, hiding and closing ------------------------------------------------------------------

void tst_MainWindowGui::startShow_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::addColumn<bool>("visible");
    QTest::newRow("stand-alone") << false << true;
    QTest::newRow("automation server") << true << false;
}

void tst_MainWindowGui::startShow()
{
    QFETCH(bool, automationServer);
    QFETCH(bool, visible);
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(automationServer, answers);
    MainWindowGui& window = test.make();
    QCOMPARE(window.windowTitle(), QStringLiteral("zelvorin V1.1.0"));
    QCOMPARE(window.objectName(), QStringLiteral("MainWindowGui"));
    window.startShow();
    QCOMPARE(window.isVisible(), visible);
    QCOMPARE(window.isWindowHidden(), !visible);
    // Starts as the opposite of what is expected, so a call that returns success but leaves the
    // variable unwritten fails the next comparison.
    bool reported = !visible;
    QCOMPARE(window.GUI_IsVisible(reported), Errors::Type_Error(0));
    QCOMPARE(reported, visible);
    if (automationServer) {
        // Shown by a client, the server's window has neither menus, tool bar nor docks.
        window.GUI_Show(1);
        // isHidden() tells that a widget was hidden itself, and not merely that its parent is not
        // on screen, so these checks do not depend on the window's own state.
        QVERIFY(window.form()->m_QMenuBar_MainMenu->isHidden());
        QVERIFY(window.form()->m_QToolBar_Main->isHidden());
        QVERIFY(window.colonySettingsDock()->isHidden());
        QVERIFY(window.liveViewDock()->isHidden());
    }
}

void tst_MainWindowGui::guiShow_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::addColumn<int>("mode");
    // The error code expected from GUI_Show: 0 also for modes 3 and 4, which are accepted but show
    // nothing, and 104 for a mode outside 1 to 4 on a server. Stand-alone, mode 7 gives 0 because
    // it is not looked at.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("server, normal") << true << 1 << 0 << true << false;
    QTest::newRow("server, maximized") << true << 2 << 0 << true << true;
    QTest::newRow("server, 3 changes nothing") << true << 3 << 0 << false << false;
    QTest::newRow("server, 4 changes nothing") << true << 4 << 0 << false << false;
    QTest::newRow("server, unknown mode") << true << 7 << 104 << false << false;
    QTest::newRow("server, negative mode") << true << -1 << 104 << false << false;
    QTest::newRow("stand-alone ignores the mode") << false << 7 << 0 << false << false;
    QTest::newRow("stand-alone does not show") << false << 1 << 0 << false << false;
}

void tst_MainWindowGui::guiShow()
{
    QFETCH(bool, automationServer);
    QFETCH(int, mode);
    QFETCH(int, result);
    QFETCH(bool, visible);
    QFETCH(bool, maximized);
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(automationServer, answers);
    MainWindowGui& window = test.make();
    // The window is never shown by the test itself, so visible afterwards means that this call did
    // it.
    QCOMPARE(int(window.GUI_Show(mode)), result);
    QCOMPARE(window.isVisible(), visible);
    if (maximized)
        QVERIFY(window.isMaximized());
}

void tst_MainWindowGui::guiHideOnlyAsServer_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::addColumn<bool>("visibleAfter");
    QTest::newRow("server") << true << false;
    QTest::newRow("stand-alone") << false << true;
}

// Shows the window and its live view directly, then asks for the hide. A server hides both; a
// stand-alone window stays under the operator's control, yet the call returns 0 there as well.
void tst_MainWindowGui::guiHideOnlyAsServer()
{
    QFETCH(bool, automationServer);
    QFETCH(bool, visibleAfter);
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(automationServer, answers);
    MainWindowGui& window = test.make();
    window.show();
    // Shown separately, as a floating dock is a window of its own that hiding the main window must
    // take along.
    window.liveViewDock()->show();
    QCOMPARE(window.GUI_Hide(), Errors::Type_Error(0));
    QCOMPARE(window.isVisible(), visibleAfter);
    QCOMPARE(window.liveViewDock()->isVisible(), visibleAfter);
    // The server's layout is kept for its next show.
    QCOMPARE(QFileInfo::exists(WindowLayout::windowStatePath(QStringLiteral("MainWindowGui"))), automationServer);
}

void tst_MainWindowGui::close_data()
{
    QTest::addColumn<bool>("automationServer");
    QTest::addColumn<bool>("objectAlive");
    // Whether the close event is accepted. Accepting and quitting are separate: with a client
    // attached, the stand-alone window accepts the close (true) but asks for no quit (0).
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("quits");
    QTest::newRow("server: only hides") << true << false << false << 0;
    QTest::newRow("server with a client: only hides") << true << true << false << 0;
    QTest::newRow("stand-alone, no client: ends") << false << false << true << 1;
    QTest::newRow("stand-alone with a client: closes, goes on") << false << true << true << 0;
}

void tst_MainWindowGui::close()
{
    QFETCH(bool, automationServer);
    QFETCH(bool, objectAlive);
    QFETCH(bool, accepted);
    QFETCH(int, quits);
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(automationServer, answers);
    MainWindowGui& window = test.make();
    window.show();
    // A living COM_Class stands for an attached client; it must exist before the close event and
    // stay until the checks are done.
    std::unique_ptr<COM_Class> object(objectAlive ? new COM_Class() : nullptr);

    QCloseEvent event;
    // Sent directly and not through QWidget::close(), so that the event's accepted flag can be
    // read afterwards.
    QApplication::sendEvent(&window, &event);
    QCOMPARE(event.isAccepted(), accepted);
    QCOMPARE(m_quits, quits);
    // QWidget::close() is what hides a widget after an accepted close, and it is not used here.
    // The window can thus be expected hidden only when it refused the event and hid itself.
    if (!accepted)
        QVERIFY(window.isHidden());
}

void tst_MainWindowGui::closeStopsTheAnalysisAndOffersToSave_data()
{
    QTest::addColumn<QString>("settings"); // loaded before the edit
    QTest::addColumn<bool>("cameraEdited");
    // The questions in the order they must come: the camera settings first, then the colony
    // settings.
    QTest::addColumn<QStringList>("boxes");
    const QString demo = ColonySettings::demoFolder() + QStringLiteral("/Demo_Plate_gray.ColonySettings");
    QTest::newRow("settings from a file") << ColonySettings::defaultFilePath() << false << QStringList{"Save"};
    // Edited demo settings are offered too (through Save As, never over the demo file).
    QTest::newRow("demo settings") << demo << false << QStringList{"Save"};
    QTest::newRow("changed camera settings") << demo << true << QStringList{"Save camera settings ...", "Save"};
    QTest::newRow("both changed") << ColonySettings::defaultFilePath() << true
                                  << QStringList{"Save camera settings ...", "Save"};
}

// Closes the window while an analysis runs and an edit's notice is still waiting. The window must
// hide after the run has stopped, ask its questions once and not let the late notice leave a run
// going.
void tst_MainWindowGui::closeStopsTheAnalysisAndOffersToSave()
{
    QFETCH(QString, settings);
    QFETCH(bool, cameraEdited);
    QFETCH(QStringList, boxes);
    ProgramFolder folder;
    Answers answers;
    // No to every question: the edits are dropped, so no file dialog follows and the shipped files
    // are not changed.
    answers.boxAnswer = QMessageBox::No;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.show();
    QCOMPARE(window.loadColonySettings(settings, false), Errors::Type_Error(0));
    QCOMPARE(window.Camera_LoadPicture(QStringLiteral("settings/ColonyDemo/Demo_Plate_gray.tif")),
             Errors::Type_Error(0));
    QCOMPARE(window.AnalyseColonies_Start(QString()), Errors::Type_Error(0));
    // Edited just before the close: the edit's notice is on its way as the close comes.
    window.colonySettings()->Colony.AreaMin += 0.5;
    // Announces the edit the way the editor does after the field was changed; the assignment above
    // only changes the value.
    window.colonySettingsGui()->notifySettingsEdited();
    if (cameraEdited)
        window.cameraSettings()->SetCustom(Camera_Settings::CustomSignal_Modified, QVariant(true));

    // The close comes again once the run has stopped.
    window.close();
    // The close is not finished when window.close() returns, as the run has to stop first; hence a
    // wait of up to a minute instead of a plain check.
    QTRY_VERIFY_WITH_TIMEOUT(window.isHidden(), 60000);
    // The notice started the analysis again once the window had gone: the test waits out its delay.
    QTRY_VERIFY(!window.colonySettings()->isChangePending());
    // Starts as true, so a call that leaves it unwritten fails the check below.
    bool running = true;
    window.colonyAnalyserGui()->worker()->CheckRunning(running);
    QVERIFY(!running);
    // One title for each question although the close comes twice: what was answered the first time
    // must not be asked again.
    QCOMPARE(answers.titles(), boxes);
    QVERIFY(QFileInfo::exists(WindowLayout::windowStatePath(QStringLiteral("MainWindowGui"))));
}

void tst_MainWindowGui::exitAfterAnEditedDemo_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // answer of the Save As dialog; empty: cancelled
    // Whether the window goes and the program is asked to end. Any cancel, of the question or of
    // the Save As dialog, must keep both.
    QTest::addColumn<bool>("closed");
    QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << "" << false;
    QTest::newRow("cancelled save as keeps the window") << int(QMessageBox::Yes) << "" << false;
    QTest::newRow("saved under a name of its own") << int(QMessageBox::Yes) << "settings/Colony/Mine.ColonySettings"
                                                   << true;
    QTest::newRow("edits dropped") << int(QMessageBox::No) << "" << true;
}

namespace {

// The areas of the good colonies the page shows, smallest first, once no run is under way.
QList<double> shownGoodColonyAreas(MainWindowGui& window)
{
    // Starts as true: if the call does not write it, the run counts as still going and no areas
    // are returned.
    bool running = true;
    window.AnalyseColonies_CheckRunning(running);
    QList<double> areas;
    if (running)
        return areas;
    for (const auto& container : window.colonyAnalyserGui()->rack().containers) {
        for (const auto& colony : container->colonies) {
            // Colonies the analysis found but turned away stay in the list with this flag unset,
            // so they have to be left out here.
            if (colony->row.IsGoodColony)
                areas << colony->row.Area_mm2;
        }
    }
    // The callers take the first and the last entry as the smallest and the largest area, which
    // holds only for a sorted list.
    std::sort(areas.begin(), areas.end());
    return areas;
}

// Gives -1.0 while a run is under way or no good colony is shown. That lies below any area limit,
// so a caller waiting for "at least the limit" goes on waiting and does not take an empty page for
// success.
double smallestShownGoodColony(MainWindowGui& window)
{
    const QList<double> areas = shownGoodColonyAreas(window);
    return areas.isEmpty() ? -1.0 : areas.first();
}

} // namespace

// Demo settings are bound to no file: their edits are offered at Exit like any others.
void tst_MainWindowGui::exitAfterAnEditedDemo()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closed);
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    window.form()->m_QAction_Menubar_Colony_Demo_Plate->trigger();
    QCOMPARE(DemoTruth::waitForAnalysis(window), Errors::Type_Error(0));
    QVERIFY(window.colonySettingsFileName().isEmpty());
    const QList<double> before = shownGoodColonyAreas(window);
    // The limit is set midway between smallest and largest, so two different areas are needed.
    // With 0.2 and 1.0 mm², for example, it becomes 0.6: the colony of 0.2 goes and that of 1.0
    // stays.
    QVERIFY(before.size() >= 2 && before.first() < before.last());
    // The edit turns away the smallest colony found and keeps the largest.
    const double areaMin = 0.5 * (before.first() + before.last());
    window.colonySettings()->Colony.AreaMin = areaMin;
    window.colonySettingsGui()->notifySettingsEdited();
    // Held far off, the edit's notice surely still waits when the close comes.
    window.colonySettings()->setChanged(kHangGuardMs);
    // Drops whatever the demo run brought, so that the lists hold just what Exit asks.
    answers.boxes.clear();
    answers.fileRequests.clear();
    answers.boxAnswer = QMessageBox::StandardButton(answer);
    // An empty answer stands for a cancelled file dialog.
    answers.fileAnswer = saveAs.isEmpty() ? QString() : folder.filePath(saveAs);

    window.form()->m_QAction_Menubar_System_Exit->trigger();

    // A close the operator called off gives the edit's notice back: the page goes on to show
    // results of the settings as edited, not of those before.
    QCOMPARE(window.colonySettings()->isChangePending(), !closed);
    // A run's bound: a failed wait goes on twice as long again, which stays within ctest's limit.
    if (!closed)
        QTRY_VERIFY2_WITH_TIMEOUT(smallestShownGoodColony(window) >= areaMin,
                                  qPrintable(QStringLiteral("smallest good colony shown: %1 mm², edited limit: %2 mm²")
                                                 .arg(smallestShownGoodColony(window))
                                                 .arg(areaMin)),
                                  300000);
    // Exactly one question in all four rows, also where Save As was cancelled: the operator is not
    // asked a second time.
    QCOMPARE(answers.titles(), QStringList{"Save"});
    QCOMPARE(answers.boxes.first().text, QStringLiteral("Save modified colony settings \"Demo_Plate_gray\" ?"));
    // Yes goes to Save As, which offers the name the question named, in the settings folder.
    QCOMPARE(answers.fileRequests.size(), answer == QMessageBox::Yes ? 1 : 0);
    if (answer == QMessageBox::Yes)
        QCOMPARE(answers.fileRequests.first().directory, QStringLiteral("settings/Colony/Demo_Plate_gray.ColonySettings"));
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(m_quits, closed ? 1 : 0);
    // The modified mark goes with saving and with dropping the edits alike, and stays only when
    // the close was called off.
    QCOMPARE(window.colonySettingsGui()->isModified(), !closed);
    // Only the row that really saves reaches this part: the file is read back with a record of its
    // own to see that it holds the edited limit, and the window must now be bound to it.
    if (!saveAs.isEmpty()) {
        ColonySettings saved;
        QVERIFY(saved.loadFromFile(saveAs));
        QCOMPARE(saved.Colony.AreaMin, window.colonySettings()->Colony.AreaMin);
        QCOMPARE(window.colonySettingsFileName(), folder.filePath(saveAs));
    }
}

// The whole scenario with a client on the bus: the operator closes the stand-alone window
// while the control software holds an object; its release then ends the program.
void tst_MainWindowGui::closingWithAClientAttachedOnlyHides()
{
    ProgramFolder folder;
    Answers answers;
    // A bus of the test's own keeps the service name from meeting a zelvorin that runs in the
    // user's session.
    PrivateSessionBus bus;
    QVERIFY2(bus.start(), qPrintable(bus.error()));
    // Server and client use two separate connections, so the calls go over the bus although both
    // live in this process.
    Automation_Server server(createAxFactory(), bus.connect(QStringLiteral("server")));
    QVERIFY(server.start(QAxFactory::SingleInstance));
    WindowUnderTest test(false, answers);
    MainWindowGui& window = test.make();
    window.startShow();
    // Objects made for a client act on this global window, so it must be set before the client
    // attaches; cleanup() takes it back.
    setAutomationMainWindow(&window);
    setApplicationRunning(true);

    Automation_Client client(bus.connect(QStringLiteral("client")));
    // The client's calls return with the answer in hand, while server and window live in this
    // thread. Made here directly, a call would block the thread that has to answer it, so each
    // runs in a thread of its own, with a time limit.
    auto inClientThread = [](const std::function<void()>& work) {
        std::unique_ptr<TestThread> thread(new TestThread(work));
        thread->start();
        return thread->finish(ProgramUnderTest::TimeoutMs);
    };
    QString error;
    bool attached = false;
    // Two checks are needed: the first says that the thread finished in time, the next that
    // attaching worked, with error giving the reason.
    QVERIFY(inClientThread(
        [&] { attached = client.attach(ProgramUnderTest::serviceName(), QStringLiteral("COM_Class"), error); }));
    QVERIFY2(attached, qPrintable(error));
    QCOMPARE(automationObjectCount(), 1);

    // True means that the close was accepted and not refused, yet the quit count below stays 0
    // because an object is still held.
    QVERIFY(window.close());
    QVERIFY(window.isHidden());
    QCOMPARE(m_quits, 0);

    QVariantList visible;
    QVERIFY(inClientThread([&] { visible = client.call(QStringLiteral("GUI_IsVisible")).arguments(); }));
    // The return code comes first, then the output argument: 0 for success and false for not
    // visible. The hidden window still answers its client.
    QCOMPARE(visible, (QVariantList{0, false}));
    bool released = false;
    QVERIFY(inClientThread([&] { released = client.release(error); }));
    QVERIFY2(released, qPrintable(error));
    // From 0 to 1 through the release alone: the quit put off at the close follows once the last
    // object is gone.
    QCOMPARE(m_quits, 1);
    // The class must no longer be offered, or a new client could attach to a program that is about
    // to end.
    QVERIFY(!server.isOffered(QStringLiteral("COM_Class")));
}

// Both getters hand out absolute paths in native notation that end with a separator, so a client
// can append a file name directly.
void tst_MainWindowGui::programAndPicturePaths()
{
    ProgramFolder folder;
    Answers answers;
    WindowUnderTest test(true, answers);
    MainWindowGui& window = test.make();
    QString path;
    QCOMPARE(window.Application_Get_ProgrammPath(path), Errors::Type_Error(0));
    QCOMPARE(path, QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/")));
    // Given as relative and without a separator at its end, so the result shows both being added:
    // "database/pictures" becomes the current directory, then "/database/pictures/".
    window.appSettings()->database.PicturePath = QStringLiteral("database/pictures");
    QCOMPARE(window.ApplicationSettings_Get_DatabasePicturePath(path), Errors::Type_Error(0));
    QCOMPARE(path, QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/database/pictures/")));
}

QTEST_MAIN(tst_MainWindowGui)
#include "tst_MainWindowGui.moc"

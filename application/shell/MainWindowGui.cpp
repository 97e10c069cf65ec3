/*
 * Builds the main window and holds together its settings records, camera, database, pages, docks
 * and command objects. The constructor makes them in the order in which they need each other, and
 * the destructor takes them down in an order of its own. Menu, toolbar and editor calls mostly go
 * straight on to a files or command object, which does the work. In the other direction, signals
 * of the camera, the records and the cross model keep actions, docks and pages in step. Whether
 * the process is an automation server decides how the window is shown and closed and whether a
 * database error opens a message box.
 */
#include "MainWindowGui.h"

#include "ui_MainWindowGui.h"

#include "AnalyserGui.h"
#include "AppErrors.h"
#include "AppSettings.h"
#include "ApplicationConstants.h"
#include "AutomationState.h"
#include "Automation_Call.h"
#include "Camera.h"
#include "CameraOperations.h"
#include "Camera_LiveView_Gui.h"
#include "Camera_Settings.h"
#include "ColonyAnalyserGui.h"
#include "ColonyAnalysisOperations.h"
#include "CommandFailureBox.h"
#include "ColonySettingsFiles.h"
#include "ColonySettingsGui.h"
#include "DatabaseQueries.h"
#include "DefaultWindowLayout.h"
#include "Gui_Helper.h"
#include "Gui_Helper_OperatorCall.h"
#include "Hobject_View_Gui.h"
#include "ImageStitcherGui.h"
#include "ImageStitcherOperations.h"
#include "ImageStitcherSettings.h"
#include "ImageStitcherSettingsFiles.h"
#include "ImageStitcherSettingsGui.h"
#include "StitcherCommands.h"
#include "InstrumentSettings.h"
#include "LiveViewCallbacks.h"
#include "LiveViewOperations.h"
#include "MessageBox_Helper.h"
#include "PanelDock.h"
#include "PictureCommands.h"
#include "PictureFileLoader.h"
#include "ResultCommands.h"
#include "SqlServerOdbc.h"
#include "StartupSteps.h"
#include "SystemCommands.h"
#include "WindowDockPlaces.h"
#include "WindowLayout.h"
#include "WindowScreenKeeper.h"

#include <QCloseEvent>
#include <QTimer>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScrollArea>
#include <QTabWidget>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so this stays global.
static void initMainWindowResources()
{
    // Resources linked in from a static library are registered with Qt only by such a call. The
    // constructor makes it before setupUi, so that the form can already use them.
    Q_INIT_RESOURCE(MainWindowGui);
}

namespace {

QString symbol(const QString& fileName)
{
    // "pictures:" is a Qt search path prefix, not a folder: symbol("About.png") gives
    // "pictures:/Symbols/About.png", which Qt looks up in the folders set for that prefix.
    return QStringLiteral("pictures:/Symbols/") + fileName;
}

} // namespace

QString MainWindowGui::instrumentSettingsFilePath()
{
    return InstrumentSettings::defaultFilePath();
}

QString MainWindowGui::appSettingsFilePath()
{
    return SystemCommands::appSettingsFilePath();
}

MainWindowGui::MainWindowGui(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_ui(std::make_unique<Ui::MainWindowGui>())
{
    initMainWindowResources();
    // The window's own open reaches SQL Server through FreeTDS.
    SqlServerOdbc::useFreeTds();
    m_ui->setupUi(this);
    // The window layout files carry this name.
    Gui_Helper::setObjectName(this, QString());
    setWindowIcon(QIcon(QStringLiteral("pictures:/Programm.png")));
    setWindowTitle(ApplicationConstants::applicationName() + QStringLiteral(" V") + ApplicationConstants::version());
    setActionIcons();
    m_ui->m_QToolBar_Main->setWindowTitle(tr("Toolbar"));

    m_appSettings = new AppSettings(this);
    QString reason;
    // A failure without a reason is passed over silently. With or without a report the start goes
    // on with what the record then holds.
    if (!StartupSteps::loadApplicationSettings(*m_appSettings, appSettingsFilePath(), m_appSettingsFileName, reason)
        && !reason.isEmpty())
        StartupSteps::reportUnreadableSettingsFile(this, appSettingsFilePath(), reason);
    // loadOrCreate answers false both for a file that does not load and for a missing one that
    // cannot be written. The exists test tells them apart, so only the first is reported.
    m_instrumentSettings = new InstrumentSettings(this);
    // A file that cannot be written keeps the offsets in memory, as the application settings do.
    if (!m_instrumentSettings->loadOrCreate(instrumentSettingsFilePath(), &reason)
        && QFileInfo::exists(instrumentSettingsFilePath()))
        StartupSteps::reportUnreadableSettingsFile(this, instrumentSettingsFilePath(), reason);
    m_colonySettings = new ColonySettings(this);
    m_colonySettingsFiles = std::make_unique<ColonySettingsFiles>(m_colonySettings);
    m_imageStitcherSettings = new ImageStitcherSettings(this);

    StartupSteps::warnAboutSecondInstance(this);
    StartupSteps::checkCameraDriver(this);

    m_database = new ApplicationDatabase(this, ApplicationConstants::applicationName(), this);
    StartupSteps::prepareDatabaseFile(*m_database, m_appSettings->database);
    // A failed open does not end the start: it is reported and the window is built all the same,
    // with the database closed.
    StartupSteps::reportDatabaseOpen(this, openDatabase());

    // The built-in camera values, but edges enhanced weakly.
    Camera_Settings_Data cameraDefaults;
    // Set on the class, not on one record, and therefore before m_cameraSettings is made below.
    cameraDefaults.Settings.EdgeEnhancement = 2;
    Camera_Settings::SetDefaultData(cameraDefaults);
    m_cameraSettings = new Camera_Settings(this);
    m_camera = new Camera(m_cameraSettings, QThread::LowestPriority, this);
    // The cross model gets the address of the CrossModel values inside the stitcher record, not a
    // copy. The record must therefore outlive it, and the destructor deletes the cross model
    // first.
    m_crossModel = new ModelMatching(QStringLiteral("CrossModel"), &m_imageStitcherSettings->data().CrossModel, this);
    m_imageStitcherSettings->setCrossModel(m_crossModel);
    m_imageStitcherSettingsFiles = std::make_unique<ImageStitcherSettingsFiles>(m_imageStitcherSettings, m_crossModel);

    m_analyserGui = new AnalyserGui(m_colonySettings, m_imageStitcherSettings, this);
    setCentralWidget(m_analyserGui);
    // Named like its page, as System Information lists the views by name.
    m_imageStitcherResultView =
        new Hobject_View_Gui(m_analyserGui->imageStitcherResultPage(), QStringLiteral("Image Stitcher Result"));
    Gui_Helper::fillParentWidget(m_imageStitcherResultView, true, false);
    // The page is handed the result view, the cross model and the camera as plain pointers, so
    // these have to be made before it. It fills a page of m_analyserGui, as the result view and
    // the Colony Analyser page do.
    m_imageStitcherGui = new ImageStitcherGui(m_database, m_appSettings, m_cameraSettings, m_imageStitcherSettings,
                                              m_crossModel, m_imageStitcherResultView, m_camera,
                                              m_analyserGui->imageStitcherPage());
    Gui_Helper::fillParentWidget(m_imageStitcherGui, true, false);
    m_colonyAnalyserGui = new ColonyAnalyserGui(m_database, m_appSettings, m_cameraSettings, m_colonySettings,
                                                m_analyserGui->colonyAnalyserPage());
    Gui_Helper::fillParentWidget(m_colonyAnalyserGui, true, false);

    // These three calls depend on each other. createDocks takes views from the pages made above
    // and makes m_cameraOperations, which loadDefaultSettingsFiles uses; createOperations hands
    // the editors, docks and files objects on to the command objects.
    createDocks();
    loadDefaultSettingsFiles();
    createOperations();

    Gui_Helper::applyWidgetStyles(this, true, true, true);
    // Layouts are kept only where their folder exists; a first start makes it.
    QDir().mkpath(QFileInfo(WindowLayout::windowStatePath(objectName())).path());
    // What the operator left goes over it as the window is first shown.
    resetWindowLayout();
    // Panels docked beside each other leave the pages the room they need, or a first start's.
    WindowDockPlaces::setLeastCentralWidth(
        this, [this] { return DefaultWindowLayout::leastPagesWidth(defaultLayoutParts()); });
    // Connected only after the default files are loaded: the custom signals sent while they were
    // read reach none of the window's slots, so a load at start does not raise a dock.
    connectActions();
    // Reading the records at start is no change: a debounced notice still pending would make
    // the Colony Analyser page restart the first analysis a client asks for.
    for (Settings_Change_Helper* record : std::initializer_list<Settings_Change_Helper*>{
             m_appSettings, m_instrumentSettings, m_colonySettings, m_cameraSettings, m_imageStitcherSettings})
        record->takePendingChange();
}

// Most parts are children of the window, and Qt would delete them, but only after this body and
// the window's own members are gone and not in the order they need. A child deleted here leaves
// its parent's list, so it is not deleted a second time. A new part that uses another one has to
// be placed before that one here.
MainWindowGui::~MainWindowGui()
{
    // What waiting automation calls would still do works on the parts below: they end first.
    Automation_Call::endAll();
    // The stitcher's worker reads the cross model and the template picture the stitcher
    // settings editor holds: it ends before anything here goes.
    m_imageStitcherGui->endWorker();
    // Reads still under way answer the commands: they end before the commands go.
    m_colonyPictureReads.reset();
    m_stitcherPictureReads.reset();
    // The operations hold no parts; they go first.
    m_liveViewOperations.reset();
    m_cameraOperations.reset();
    m_systemCommands.reset();
    m_stitcherCommands.reset();
    m_imageStitcher.reset();
    m_resultCommands.reset();
    m_pictureCommands.reset();
    m_colonyAnalysis.reset();
    m_databaseQueries.reset();
    // The colony settings editor's mouse tools draw on the analyser page's viewer: editor
    // first, then the page.
    m_imageStitcherSettingsFiles->setEditor(nullptr);
    delete m_imageStitcherSettingsGui;
    delete m_imageStitcherSettingsDock;
    // As with the stitcher's files object above: it outlives its editor, so its pointer is cleared
    // before the editor goes.
    m_colonySettingsFiles->setEditor(nullptr);
    delete m_colonySettingsGui;
    delete m_colonySettingsDock;
    // The live view goes with its dock. It holds a plain pointer to m_liveViewCallbacks, which is
    // a member and is destroyed only after this body, so a visibility report sent while the dock
    // closes still finds its receiver and the actions.
    delete m_liveViewDock;
    // The camera settings editor goes with its dock, while the camera it was made with still
    // exists.
    delete m_cameraSettingsDock;
    delete m_colonyAnalyserGui;
    delete m_imageStitcherGui;
    delete m_imageStitcherResultView;
    delete m_analyserGui;
    delete m_crossModel;
    // The camera's thread ends before its settings go; the page that stored their text is gone.
    delete m_camera;
    delete m_cameraSettings;
    delete m_database;
    delete m_appSettings;
    delete m_instrumentSettings;
    // This object still holds the pointer to the cross model deleted above, so nothing may load or
    // save through it from there on. It goes before the record it also points to.
    m_imageStitcherSettingsFiles.reset();
    delete m_imageStitcherSettings;
    m_colonySettingsFiles.reset();
    delete m_colonySettings;
    // The operator's end lasts as long as the window he closed.
    MessageBox_Helper::setOperatorGone(false);
}

// Menu and toolbar have separate actions for the same command, so a picture used in both places
// needs two rows. The camera's rows show the closed state; setCameraConnectActions changes them
// once the camera opens.
void MainWindowGui::setActionIcons()
{
    Ui::MainWindowGui& ui = *m_ui;
    const struct {
        QAction* action;
        const char* file;
    } icons[] = {
        {ui.m_QAction_Menubar_System_Settings, "Settings.png"},
        {ui.m_QAction_Menubar_View_CameraSettings, "CameraSettings.png"},
        {ui.m_QAction_Menubar_View_LiveView, "LiveView.png"},
        {ui.m_QAction_Menubar_View_ColonySettings, "ColonySettings.png"},
        {ui.m_QAction_Menubar_Help_About, "About.png"},
        {ui.m_QAction_Toolbar_LiveView, "LiveView.png"},
        {ui.m_QAction_Toolbar_CameraConnect, "CameraConnect.png"},
        {ui.m_QAction_Toolbar_View_CameraSettings, "CameraSettings.png"},
        {ui.m_QAction_Toolbar_View_ColonySettings, "ColonySettings.png"},
        {ui.m_QAction_Toolbar_PictureFromCamera, "ColonyAnalyseFromCamera.png"},
        {ui.m_QAction_Toolbar_PictureFromFile, "ColonyAnalyseFromFile.png"},
        {ui.m_QAction_Menubar_System_Exit, "Exit.png"},
        {ui.m_QAction_Menubar_PictureFromCamera, "ColonyAnalyseFromCamera.png"},
        {ui.m_QAction_Menubar_PictureFromFile, "ColonyAnalyseFromFile.png"},
        {ui.m_QAction_Menubar_PictureFromDatabase, "ColonyAnalyseFromDatabase.png"},
        {ui.m_QAction_Menubar_System_CameraConnect, "CameraConnect.png"},
        {ui.m_QAction_Toolbar_PictureFromDatabase, "ColonyAnalyseFromDatabase.png"},
        {ui.m_QAction_Toolbar_Colony_Demo_Plate, "ColonyDemoPlate.png"},
        {ui.m_QAction_Menubar_Colony_Demo_Plate, "ColonyDemoPlate.png"},
        {ui.m_QAction_Menubar_Colony_Demo_PetriPlate, "ColonyDemoPetriPlate.png"},
        {ui.m_QAction_Toolbar_Colony_Demo_PetriPlate, "ColonyDemoPetriPlate.png"},
        {ui.m_QAction_Menubar_Analyse_Analyse_Start, "AnalyseAnalysingStart.png"},
        {ui.m_QAction_Menubar_Analyse_Database_Save, "AnalyseDatabaseSave.png"},
        {ui.m_QAction_Menubar_View_ResetWindowLayout, "ResetWindowLayout.png"},
        {ui.m_QAction_Menubar_Help_SystemInformation, "SystemInformation.png"},
        {ui.m_QAction_Menubar_Help_PDFManual, "PDFManual.png"},
        {ui.m_QAction_Menubar_Stitcher_Demo_QTrayPlate, "ImageStitcherSettings.png"},
        {ui.m_QAction_Menubar_View_ImageStitcherSettings, "ImageStitcherSettings.png"},
        {ui.m_QAction_Toolbar_View_ImageStitcherSettings, "ImageStitcherSettings.png"},
        {ui.m_QAction_Toolbar_Stitcher_Demo_QTrayPlate, "ImageStitcherSettings.png"},
    };
    // The names are checked by nobody at build time: with a misspelt one the action just shows no
    // picture.
    for (const auto& entry : icons)
        entry.action->setIcon(QIcon(symbol(QLatin1String(entry.file))));
}

// The title is translated text and may change later, as titleChanged does for the camera settings.
// The object name must stay the same from one version to the next, or a saved layout no longer
// finds its dock.
QDockWidget* MainWindowGui::createDock(const QString& title, const QString& objectName)
{
    auto* dock = new PanelDock(title, this);
    // The saved window state finds docks by these names, also while a dock is still empty.
    dock->setObjectName(objectName);
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable
                      | QDockWidget::DockWidgetClosable);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    // Only a first place, as a dock has to belong to an area; the constructor applies the default
    // layout once all docks are there.
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    return dock;
}

// Chooses between two ways of scrolling: where scrollDownwards takes on the editor's tab widget,
// the editor goes into the dock as it is, otherwise the whole editor is wrapped in a scroll area.
// Only direct children are searched, so a tab widget nested inside a page is not mistaken for the
// editor's own.
void MainWindowGui::setScrolledDockWidget(QDockWidget* dock, QWidget* editor)
{
    // The settings editors are taller than small screens: their pages scroll instead of
    // making the window larger than the screen, and the file buttons beside the pages stay
    // in view.
    if (WindowScreenKeeper::scrollDownwards(editor->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly)))
        dock->setWidget(editor);
    else
        dock->setWidget(WindowScreenKeeper::scrollArea(editor, dock));
}

// Each dock is made first, as it is the parent of its editor, and then gets the editor as its
// content. The colony and stitcher editors work on views that belong to the pages, which is why
// the destructor deletes the editors before the pages.
void MainWindowGui::createDocks()
{
    m_colonySettingsDock = createDock(tr("Colony settings"), QStringLiteral("ColonySettingsGui"));
    m_colonySettingsGui =
        new ColonySettingsGui(this, m_colonyAnalyserGui->halconView(), m_colonySettings, m_colonySettingsDock);
    setScrolledDockWidget(m_colonySettingsDock, m_colonySettingsGui);
    m_colonySettingsFiles->setEditor(m_colonySettingsGui);
    m_imageStitcherSettingsDock = createDock(tr("Imagestitcher settings"), QStringLiteral("ImageStitcherSettingsGui"));
    m_imageStitcherSettingsGui =
        new ImageStitcherSettingsGui(this, m_imageStitcherGui->getHalconViews(), m_imageStitcherGui->getHobjectView(),
                                     m_imageStitcherSettings, m_crossModel, m_imageStitcherSettingsDock);
    setScrolledDockWidget(m_imageStitcherSettingsDock, m_imageStitcherSettingsGui);
    // From here on a load or takeover offers to save modified settings first; without an editor,
    // offerToSave goes straight on.
    m_imageStitcherSettingsFiles->setEditor(m_imageStitcherSettingsGui);
    m_cameraSettingsDock = createDock(tr("Camera settings"), QStringLiteral("Camera_Settings_Gui"));
    m_cameraSettingsGui = new Camera_Settings_Gui(this, m_camera, m_cameraSettingsDock);
    setScrolledDockWidget(m_cameraSettingsDock, m_cameraSettingsGui);
    // Made here and not in createOperations, because the camera's default file is loaded through
    // it before that runs.
    m_cameraOperations = std::make_unique<CameraOperations>(m_camera, m_cameraSettingsGui);
    m_liveViewDock = createDock(tr("Camera live view"), QStringLiteral("Camera_LiveView_Gui"));
    // Made before the live view, which gets it as a plain pointer. The camera settings editor
    // reports to the window itself, so without this object the two reports could not be told
    // apart.
    m_liveViewCallbacks =
        std::make_unique<LiveViewCallbacks>([this](bool visible) { setLiveViewActionsChecked(visible); });
    m_liveViewGui = new Camera_LiveView_Gui(m_liveViewCallbacks.get(), m_camera, m_liveViewDock);
    m_liveViewDock->setWidget(m_liveViewGui);
}

// Loads the three default files one after the other; one that cannot be used is reported and does
// not keep the next from loading. For the stitcher, a missing file is no failure: loadAtStart
// writes the defaults to it and answers true.
void MainWindowGui::loadDefaultSettingsFiles()
{
    if (!m_cameraOperations->loadAtStart(Camera_Settings::defaultFilePath()))
        StartupSteps::reportUnreadableSettingsFile(this, Camera_Settings::defaultFilePath(), QString());
    QString reason;
    if (!m_colonySettingsFiles->loadAtStart(ColonySettings::defaultFilePath(), reason))
        StartupSteps::reportUnreadableSettingsFile(this, ColonySettings::defaultFilePath(), reason);
    // The notice is empty when the file merely does not load, and names the files concerned when
    // an earlier save of them did not end.
    if (!m_imageStitcherSettingsFiles->loadAtStart(ImageStitcherSettingsFiles::defaultFilePath()))
        StartupSteps::reportUnreadableSettingsFile(this, ImageStitcherSettingsFiles::defaultFilePath(),
                                                   m_imageStitcherSettingsFiles->notice());
}

// Joins the parts made so far into the objects that carry out the commands. They get plain
// pointers and own none of these parts, so whatever is put into a Parts structure must exist by
// then and must not be replaced later: the objects would keep the old pointer.
void MainWindowGui::createOperations()
{
    m_databaseQueries = std::make_unique<DatabaseQueries>(m_database, m_instrumentSettings);
    // The database was opened before the queries existed.
    m_databaseQueries->databaseOpened(m_appSettings->database, m_database->database()->isOpen());
    m_liveViewOperations =
        std::make_unique<LiveViewOperations>(m_liveViewGui, m_liveViewDock, [this] { return isHidden(); });
    // One loader for each page, shared by the command objects that read pictures for it. Both are
    // made before those objects, and the destructor ends both before them.
    m_colonyPictureReads = std::make_unique<PictureFileLoader>();
    m_stitcherPictureReads = std::make_unique<PictureFileLoader>();
    m_colonyAnalysis = std::make_unique<ColonyAnalysisOperations>(*m_colonySettingsFiles, m_camera,
                                                                  m_colonyAnalyserGui, m_instrumentSettings,
                                                                  m_database, m_colonyPictureReads.get());

    StitcherCommands::Parts stitcherParts;
    stitcherParts.window = this;
    stitcherParts.page = m_imageStitcherGui;
    stitcherParts.colonyPage = m_colonyAnalyserGui;
    stitcherParts.crossModel = m_crossModel;
    stitcherParts.settings = m_imageStitcherSettings;
    stitcherParts.files = m_imageStitcherSettingsFiles.get();
    stitcherParts.editor = m_imageStitcherSettingsGui;
    stitcherParts.colonyFiles = m_colonySettingsFiles.get();
    stitcherParts.colonyEditor = m_colonySettingsGui;
    stitcherParts.loader = m_stitcherPictureReads.get();
    stitcherParts.colonyLoader = m_colonyPictureReads.get();
    m_stitcherCommands = std::make_unique<StitcherCommands>(stitcherParts);

    PictureCommands::Parts pictureParts;
    pictureParts.window = this;
    pictureParts.analyser = m_analyserGui;
    pictureParts.page = m_colonyAnalyserGui;
    pictureParts.camera = m_cameraOperations.get();
    pictureParts.colonySettings = m_colonySettings;
    pictureParts.colonyFiles = m_colonySettingsFiles.get();
    pictureParts.colonyEditor = m_colonySettingsGui;
    pictureParts.database = m_database;
    pictureParts.stitcherPage = m_imageStitcherGui;
    // The stitcher commands have to be made before the picture commands, which take them by
    // pointer here.
    pictureParts.stitcher = m_stitcherCommands.get();
    pictureParts.loader = m_colonyPictureReads.get();
    pictureParts.stitcherLoader = m_stitcherPictureReads.get();
    m_pictureCommands = std::make_unique<PictureCommands>(pictureParts);
    m_imageStitcher = std::make_unique<ImageStitcherOperations>(*m_imageStitcherSettingsFiles, m_imageStitcherSettings,
                                                                m_camera, m_imageStitcherGui,
                                                                m_stitcherPictureReads.get());

    ResultCommands::Parts resultParts;
    resultParts.window = this;
    resultParts.analyser = m_analyserGui;
    resultParts.page = m_colonyAnalyserGui;
    resultParts.stitcherPage = m_imageStitcherGui;
    resultParts.editColonies = [this] { return AnalyseColonies_UserEditColonies(); };
    m_resultCommands = std::make_unique<ResultCommands>(resultParts);

    SystemCommands::Parts systemParts;
    systemParts.window = this;
    // The window itself is handed over as the opener: its openDatabase also tells
    // m_databaseQueries how the open went, which a direct call on m_database would not do.
    systemParts.databaseOpener = this;
    systemParts.database = m_database;
    systemParts.appSettings = m_appSettings;
    // Handed over by address, so the window and the system commands share one file name.
    systemParts.appSettingsFileName = &m_appSettingsFileName;
    systemParts.instrumentSettings = m_instrumentSettings;
    m_systemCommands = std::make_unique<SystemCommands>(systemParts);
}

// A menu action and its toolbar twin lead to the same slot, so both do the same. The slots take no
// argument: the check state that triggered carries is dropped, and check marks are set from what
// the docks and the camera report. A new action does nothing until it has a row here.
void MainWindowGui::connectActions()
{
    Ui::MainWindowGui& ui = *m_ui;
    const struct {
        QAction* action;
        void (MainWindowGui::*slot)();
    } actions[] = {
        {ui.m_QAction_Menubar_System_Settings, &MainWindowGui::slot_QAction_Menubar_System_Settings_triggered},
        {ui.m_QAction_Menubar_System_InstrumentSettings, &MainWindowGui::slot_QAction_InstrumentSettings_triggered},
        {ui.m_QAction_Menubar_System_Exit, &MainWindowGui::slot_QAction_Menubar_System_Exit_triggered},
        {ui.m_QAction_Menubar_View_ResetWindowLayout, &MainWindowGui::slot_QAction_Menubar_View_ResetWindowLayout},
        {ui.m_QAction_Menubar_System_CameraConnect, &MainWindowGui::slot_QAction_CameraConnect_triggered},
        {ui.m_QAction_Menubar_PictureFromCamera, &MainWindowGui::slot_QAction_PictureFromCamera_triggered},
        {ui.m_QAction_Menubar_PictureFromFile, &MainWindowGui::slot_QAction_PictureFromFile_triggered},
        {ui.m_QAction_Menubar_PictureFromDatabase, &MainWindowGui::slot_QAction_PictureFromDatabase_triggered},
        {ui.m_QAction_Menubar_Colony_Demo_Plate, &MainWindowGui::slot_QAction_Colony_Demo_Plate_triggered},
        {ui.m_QAction_Menubar_Colony_Demo_PetriPlate, &MainWindowGui::slot_QAction_Colony_Demo_PetriPlate_triggered},
        {ui.m_QAction_Menubar_Stitcher_Demo_QTrayPlate, &MainWindowGui::slot_QAction_Stitcher_Demo_QTrayPlate_triggered},
        {ui.m_QAction_Toolbar_Stitcher_Demo_QTrayPlate, &MainWindowGui::slot_QAction_Stitcher_Demo_QTrayPlate_triggered},
        {ui.m_QAction_Menubar_View_ImageStitcherSettings,
         &MainWindowGui::slot_QAction_View_ImageStitcherSettings_triggered},
        {ui.m_QAction_Toolbar_View_ImageStitcherSettings,
         &MainWindowGui::slot_QAction_View_ImageStitcherSettings_triggered},
        {ui.m_QAction_Menubar_Analyse_Analyse_Start, &MainWindowGui::slot_QAction_Analyse_Analyse_Start_triggered},
        {ui.m_QAction_Menubar_Analyse_EditColonies, &MainWindowGui::slot_QAction_Analyse_EditColonies_triggered},
        {ui.m_QAction_Menubar_Analyse_Database_Save, &MainWindowGui::slot_QAction_Analyse_Database_Save_triggered},
        {ui.m_QAction_Menubar_Analyse_ExportColonyResults,
         &MainWindowGui::slot_QAction_Analyse_ExportColonyResults_triggered},
        {ui.m_QAction_Menubar_Help_About, &MainWindowGui::slot_QAction_Menubar_Help_About_triggered},
        {ui.m_QAction_Menubar_Help_SystemInformation,
         &MainWindowGui::slot_QAction_Menubar_Help_SystemInformation_triggered},
        {ui.m_QAction_Menubar_Help_PDFManual, &MainWindowGui::slot_QAction_Menubar_Help_PDFManual_triggered},
        {ui.m_QAction_Menubar_View_CameraSettings, &MainWindowGui::slot_QAction_View_CameraSettings_triggered},
        {ui.m_QAction_Menubar_View_LiveView, &MainWindowGui::slot_QAction_LiveView_triggered},
        {ui.m_QAction_Menubar_View_ColonySettings, &MainWindowGui::slot_QAction_View_ColonySettings_triggered},
        {ui.m_QAction_Toolbar_CameraConnect, &MainWindowGui::slot_QAction_CameraConnect_triggered},
        {ui.m_QAction_Toolbar_View_CameraSettings, &MainWindowGui::slot_QAction_View_CameraSettings_triggered},
        {ui.m_QAction_Toolbar_LiveView, &MainWindowGui::slot_QAction_LiveView_triggered},
        {ui.m_QAction_Toolbar_View_ColonySettings, &MainWindowGui::slot_QAction_View_ColonySettings_triggered},
        {ui.m_QAction_Toolbar_PictureFromCamera, &MainWindowGui::slot_QAction_PictureFromCamera_triggered},
        {ui.m_QAction_Toolbar_PictureFromFile, &MainWindowGui::slot_QAction_PictureFromFile_triggered},
        {ui.m_QAction_Toolbar_PictureFromDatabase, &MainWindowGui::slot_QAction_PictureFromDatabase_triggered},
        {ui.m_QAction_Toolbar_Colony_Demo_Plate, &MainWindowGui::slot_QAction_Colony_Demo_Plate_triggered},
        {ui.m_QAction_Toolbar_Colony_Demo_PetriPlate, &MainWindowGui::slot_QAction_Colony_Demo_PetriPlate_triggered},
    };
    for (const auto& entry : actions)
        connect(entry.action, &QAction::triggered, this, entry.slot);
    // With the default connection type, a signal sent from another thread arrives through the
    // event loop and the slot runs in the window's own thread. That matters here, because the
    // slots change actions.
    connect(m_camera, &Camera::signal_open, this, &MainWindowGui::slot_Camera_open);
    connect(m_camera, &Camera::signal_close, this, &MainWindowGui::slot_Camera_close);
    connect(m_colonySettingsGui, &ColonySettingsGui::signal_GetRefPointOffset, m_colonyAnalyserGui,
            &ColonyAnalyserGui::slot_GetRefPointOffset);
    connect(m_colonySettings, &ColonySettings::signal_custom, this, &MainWindowGui::slot_ColonySettings_custom);
    connect(m_imageStitcherSettings, &ImageStitcherSettings::signal_custom, this,
            &MainWindowGui::slot_ImageStitcherSettings_custom);
    connect(m_crossModel, &ModelMatching::signal_ModeChanged, this, &MainWindowGui::slot_CrossModel_ModeChanged);
}

// An operator's window is shown at once in its saved layout. A server shows nothing here; its
// menu, toolbar and docks are hidden one by one, so that a window shown later has only the parts
// that were opened since. showWithLayout relies on this when it asks for the parts as shown.
void MainWindowGui::startShow()
{
    if (!isAutomationServer()) {
        showWithLayout(false);
        return;
    }
    m_ui->m_QMenuBar_MainMenu->hide();
    m_ui->m_QToolBar_Main->hide();
    m_cameraSettingsDock->hide();
    m_liveViewDock->hide();
    m_colonySettingsDock->hide();
    m_imageStitcherSettingsDock->hide();
}

// Only the first show applies the saved layout. Later ones, such as a client showing the window
// again after hiding it, leave docks and sizes as they are by then.
void MainWindowGui::showWithLayout(bool maximised)
{
    if (m_layoutShown) {
        maximised ? showMaximized() : show();
        return;
    }
    // Set before the layout is applied, so that a show arriving while that goes on takes the plain
    // way above.
    m_layoutShown = true;
    // A server's window shows the parts its clients opened (the live view), in the places its
    // layout keeps.
    WindowLayout::showWithWindowLayout(
        this, isAutomationServer() ? WindowLayout::ShownParts::AsShown : WindowLayout::ShownParts::AsLaidOut, maximised);
}

// Built anew for each use. The two widths are handed over as functions and so are measured when
// the layout asks for them, not when this is called. The values are matched by position, so their
// order must follow the members of Parts.
DefaultWindowLayout::Parts MainWindowGui::defaultLayoutParts()
{
    return {this, m_ui->m_QToolBar_Main, {m_colonySettingsDock, m_cameraSettingsDock, m_imageStitcherSettingsDock},
            m_liveViewDock, [this] { return m_colonyAnalyserGui->leastTablesWidth(); },
            [this] { return m_colonyAnalyserGui->leastStackedWidth(); }};
}

void MainWindowGui::resetWindowLayout()
{
    // Serves the menu command and the constructor, which may call it only once the docks and the
    // Colony Analyser page exist.
    DefaultWindowLayout::apply(defaultLayoutParts());
}

// Runs in steps, and three of them can end with the window still there: a server only hides it, an
// analysis that is still stopping puts the close off, and the question about the colony settings
// can call it off. The answers about the camera and stitcher settings do not hold it back. What
// belongs to a final close, from saving the layout on, therefore stands after the last of these
// steps.
void MainWindowGui::closeEvent(QCloseEvent* event)
{
    // A server's window only hides: the process ends with its last client.
    if (isAutomationServer()) {
        GUI_Hide();
        event->ignore();
        return;
    }
    if (!analysisStoppedForClose()) {
        event->ignore();
        return;
    }
    // The notice of an edit still on its way would start the analysis again behind its stop, and
    // the window would go with it running: the close takes the notices, and gives them back where
    // the window stays.
    QList<Settings_Change_Helper*> noticesTaken;
    for (Settings_Change_Helper* record : std::initializer_list<Settings_Change_Helper*>{m_appSettings, m_colonySettings}) {
        if (record->takePendingChange())
            noticesTaken << record;
    }
    if (!m_cameraSettingsGui->settingsFileName().isEmpty())
        m_cameraSettingsGui->askSaveChangedSettings();
    // Edits are offered also when the settings have no file of their own (a demo, defaults
    // after a damaged default file); Cancel or a save that did not happen keeps the window.
    if (!m_colonySettingsGui->askSaveModifiedBeforeClose()) {
        // Only the records whose notice was taken get one back; for the others nothing was
        // pending, and a notice would report a change that never happened.
        for (Settings_Change_Helper* record : noticesTaken)
            record->setChanged(0);
        event->ignore();
        return;
    }
    // The same two cases that offerToSave passes over: a demo name, and settings bound to no file.
    // They are tested again because the editor is asked directly here.
    if (!m_imageStitcherSettings->data().name.startsWith(QStringLiteral("Demo_"))
        && !m_imageStitcherSettingsFiles->fileName().isEmpty())
        m_imageStitcherSettingsGui->askSaveModified();
    // Saved before the floating docks are hidden below, or the layout would record them as closed.
    WindowLayout::saveWindowLayout(this, QString());
    // The window goes for good, also where the program stays to finish a save or for its
    // clients: what was left floating goes with it, and what a save under way reports later
    // goes to the log.
    for (QDockWidget* dock : {m_colonySettingsDock, m_imageStitcherSettingsDock, m_cameraSettingsDock, m_liveViewDock})
        if (dock->isFloating())
            dock->hide();
    // This setting belongs to the message box helper and not to the window, so it would outlast
    // it; the destructor takes it back.
    MessageBox_Helper::setOperatorGone(true);
    // With clients attached the window goes and the process stays until the last release.
    if (automationObjectCount() == 0)
        endApplication();
    event->accept();
}

// Asks the Colony Analyser page to stop and answers true when that is over at once. Otherwise it
// answers false, the caller ignores the close event, and a new close is sent when the stop has
// ended. That second close passes through here again and finds the analysis stopped, unless
// another run has begun meanwhile.
bool MainWindowGui::analysisStoppedForClose()
{
    // A further click on close while the stop is under way must not ask for a second stop; the
    // close already waiting will follow.
    if (m_closeWaitsForStop)
        return false;
    // Whatever the stop answers, the close goes on once it is over, as it always did. The close
    // that comes again stops a run begun meanwhile (a settings notice) the same way.
    const auto answered = std::make_shared<bool>(false);
    // Both flags are shared pointers because the answer may come after this function has returned
    // and its local variables are gone. later tells the two cases apart: an answer given inside
    // run finds it false and sends no close, since the close under way simply goes on.
    const auto later = std::make_shared<bool>(false);
    Gui_Helper_OperatorCall::run([this](Automation_Call* call) { return int(m_colonyAnalyserGui->Stop(call)); },
                                 [this, answered, later](int) {
                                     *answered = true;
                                     if (!*later)
                                         return;
                                     // Cleared before the new close is sent, which would otherwise
                                     // be turned away by the test at the top.
                                     m_closeWaitsForStop = false;
                                     // Outside the call: the close may end the event loop.
                                     QTimer::singleShot(0, this, [this] { close(); });
                                 });
    if (*answered)
        return true;
    *later = true;
    // Reached only when run came back without an answer. From here on the answer itself has to
    // bring the close back.
    m_closeWaitsForStop = true;
    return false;
}

void MainWindowGui::closeDatabase()
{
    // The pictures still queued get their names first, so that the database gives up all that
    // held them as it closes.
    m_colonyAnalyserGui->finishPictureWrites();
    m_imageStitcherGui->finishPictureWrites();
    m_database->close();
}

bool MainWindowGui::isWindowHidden() const
{
    // A minimised window does not count as hidden for Qt; one that was never shown does.
    return isHidden();
}

Errors::Type_Error MainWindowGui::openDatabase()
{
    // The open also puts right what killed saves of the database left.
    const Errors::Type_Error result = m_database->openDatabase(m_appSettings->database);
    // Still null when the constructor opens the database; createOperations passes that first
    // result on once the queries exist. A failed open is passed on as well, as false.
    if (m_databaseQueries)
        m_databaseQueries->databaseOpened(m_appSettings->database, result == 0);
    return result;
}

// The second test covers a client's call into a window that an operator started, where the process
// is no server but the call still comes from outside.
void MainWindowGui::showDatabaseError(QString databaseName, QString text)
{
    // An automation client learns of the failure from the code its call returns.
    if (isAutomationServer() || isInAutomationCall())
        return;
    MessageBox_Helper::critical(this, tr("Database \"%1\" error").arg(databaseName), text, QMessageBox::Ok);
}

// ---- Colony settings file (IColonySettingsHost) --------------------------------------------

QString MainWindowGui::colonySettingsFileName()
{
    return m_colonySettingsFiles->fileName();
}

bool MainWindowGui::saveColonySettings(const QString& fileName)
{
    return m_colonySettingsFiles->save(fileName);
}

Errors::Type_Error MainWindowGui::loadColonySettings(const QString& fileName, bool notify)
{
    return m_colonySettingsFiles->load(fileName, notify);
}

bool MainWindowGui::newColonySettings(bool lightTable, const QString& fileName, bool notify)
{
    return m_colonySettingsFiles->reset(lightTable, fileName, notify);
}

// setChecked sends toggled but not triggered, and connectActions uses triggered only. Marking the
// actions therefore does not open or close the dock again.
void MainWindowGui::setColonySettingsActionsChecked(bool checked)
{
    m_ui->m_QAction_Menubar_View_ColonySettings->setChecked(checked);
    m_ui->m_QAction_Toolbar_View_ColonySettings->setChecked(checked);
}

Errors::Type_Error MainWindowGui::setColonySettingsFromData(const ColonySettingsData& data, const QString& fileName,
                                                            bool notify)
{
    return m_colonySettingsFiles->takeOver(data, fileName, notify);
}

bool MainWindowGui::analysePictureFile(const QString& path)
{
    return m_pictureCommands->analysePictureFile(path);
}

// ---- Image stitcher settings file (IImageStitcherSettingsHost) -----------------------------

QString MainWindowGui::imageStitcherSettingsFileName()
{
    return m_imageStitcherSettingsFiles->fileName();
}

bool MainWindowGui::saveImageStitcherSettings(const QString& fileName)
{
    // When the save fails, the current file name stays the one before, so fileName does not show
    // whether this file was written.
    return m_imageStitcherSettingsFiles->save(fileName);
}

Errors::Type_Error MainWindowGui::loadImageStitcherSettings(const QString& fileName, bool notify)
{
    return m_imageStitcherSettingsFiles->load(fileName, notify);
}

// Speaks of the last load, save or takeover, each of which clears it at its beginning, so it has
// to be read before the next one. A reset neither sets nor clears it.
QString MainWindowGui::imageStitcherSettingsNotice()
{
    return m_imageStitcherSettingsFiles->notice();
}

// name is passed on as the file path the defaults are bound to; nothing is written to disk.
// Modified settings are not offered for saving here, so a caller who wants that has to ask first.
bool MainWindowGui::newImageStitcherSettings(const QString& name, bool notify)
{
    return m_imageStitcherSettingsFiles->reset(name, notify);
}

void MainWindowGui::setImageStitcherSettingsActionsChecked(bool checked)
{
    m_ui->m_QAction_Menubar_View_ImageStitcherSettings->setChecked(checked);
    m_ui->m_QAction_Toolbar_View_ImageStitcherSettings->setChecked(checked);
}

// The values travel as XML text, so they end up just as a load from a file would give them. A
// wanted save that did not happen, or cross model files that do not load, gives a nonzero code and
// leaves the current settings in place.
Errors::Type_Error MainWindowGui::setImageStitcherSettingsFromData(ImageStitcherSettings& settings,
                                                                   const QString& fileName, bool notify)
{
    return m_imageStitcherSettingsFiles->takeOver(settings, fileName, notify);
}

bool MainWindowGui::stitchPictureFiles(const QStringList& paths)
{
    return m_stitcherCommands->stitchPictureFiles(paths);
}

// ---- Slots ---------------------------------------------------------------------------------

void MainWindowGui::slot_QAction_Menubar_System_Settings_triggered()
{
    m_systemCommands->applicationSettings();
}

void MainWindowGui::slot_QAction_InstrumentSettings_triggered()
{
    m_systemCommands->instrumentSettings();
}

void MainWindowGui::slot_QAction_Menubar_System_Exit_triggered()
{
    // Goes through closeEvent like the window's own close button, so the window may still be there
    // when this returns.
    close();
}

void MainWindowGui::slot_QAction_Menubar_View_ResetWindowLayout()
{
    resetWindowLayout();
}

void MainWindowGui::slot_QAction_Menubar_Help_About_triggered()
{
    m_systemCommands->about();
}

void MainWindowGui::slot_QAction_Menubar_Help_SystemInformation_triggered()
{
    m_systemCommands->systemInformation();
}

void MainWindowGui::slot_QAction_Menubar_Help_PDFManual_triggered()
{
    m_systemCommands->manual();
}

// The error is shown in the second function, because the answer may come only after this slot has
// returned. Text, icon and check mark are not touched here: they follow the camera's open and
// close signals, whoever caused them.
void MainWindowGui::slot_QAction_CameraConnect_triggered()
{
    Gui_Helper_OperatorCall::run(
        [this](Automation_Call* call) { return int(m_cameraOperations->toggleByOperator(call)); },
        [this](int code) {
            if (code != 0)
                CommandFailureBox::showCode(this, tr("Camera error"), Errors::Type_Error(code));
        });
}

void MainWindowGui::toggleDock(QDockWidget* dock, bool raise)
{
    dock->setVisible(!dock->isVisible());
    // Visibility is asked again after the switch, so only a dock that was just opened is raised.
    // One that shares its place with others as a tab then comes to the front.
    if (raise && dock->isVisible())
        dock->raise();
}

void MainWindowGui::slot_QAction_LiveView_triggered()
{
    toggleDock(m_liveViewDock, false);
}

void MainWindowGui::slot_QAction_View_CameraSettings_triggered()
{
    toggleDock(m_cameraSettingsDock, true);
}

void MainWindowGui::slot_QAction_View_ColonySettings_triggered()
{
    toggleDock(m_colonySettingsDock, true);
}

void MainWindowGui::slot_QAction_View_ImageStitcherSettings_triggered()
{
    toggleDock(m_imageStitcherSettingsDock, true);
}

void MainWindowGui::slot_QAction_PictureFromCamera_triggered()
{
    m_pictureCommands->fromCamera();
}

void MainWindowGui::slot_QAction_PictureFromFile_triggered()
{
    m_pictureCommands->fromFile();
}

void MainWindowGui::slot_QAction_PictureFromDatabase_triggered()
{
    m_pictureCommands->fromDatabase();
}

void MainWindowGui::slot_QAction_Colony_Demo_Plate_triggered()
{
    m_pictureCommands->colonyDemo(QStringLiteral("Plate_gray"));
}

void MainWindowGui::slot_QAction_Colony_Demo_PetriPlate_triggered()
{
    m_pictureCommands->colonyDemo(QStringLiteral("PetriPlate_gray"));
}

void MainWindowGui::slot_QAction_Stitcher_Demo_QTrayPlate_triggered()
{
    m_stitcherCommands->demo(QStringLiteral("QTray-Plate"));
}

void MainWindowGui::slot_QAction_Analyse_Analyse_Start_triggered()
{
    m_resultCommands->analyseStart();
}

void MainWindowGui::slot_QAction_Analyse_Database_Save_triggered()
{
    m_resultCommands->databaseSave();
}

void MainWindowGui::slot_QAction_Analyse_EditColonies_triggered()
{
    m_resultCommands->editColonies();
}

void MainWindowGui::slot_QAction_Analyse_ExportColonyResults_triggered()
{
    m_resultCommands->exportColonyResults();
}

// Text and icon name what the next click will do, while the check mark tells the present state:
// with an open camera the actions read "Disconnect" and are checked.
void MainWindowGui::setCameraConnectActions(bool open)
{
    // Written like every other command, and back to the form's words once the camera is closed.
    const QString text = open ? tr("Camera Disconnect") : tr("Camera Connect");
    m_ui->m_QAction_Toolbar_CameraConnect->setText(text);
    m_ui->m_QAction_Toolbar_CameraConnect->setToolTip(text);
    // The menu has its own text because of the "&", which marks the letter that picks the entry by
    // keyboard. The tool tip uses the text without it.
    m_ui->m_QAction_Menubar_System_CameraConnect->setText(open ? tr("&Camera Disconnect") : tr("&Camera Connect"));
    const QIcon icon(symbol(open ? QStringLiteral("CameraDisconnect.png") : QStringLiteral("CameraConnect.png")));
    for (QAction* action : {m_ui->m_QAction_Toolbar_CameraConnect, m_ui->m_QAction_Menubar_System_CameraConnect}) {
        action->setIcon(icon);
        action->setChecked(open);
    }
}

// Reports of the camera settings editor only, which was given the window to report to; the live
// view's come through m_liveViewCallbacks to setLiveViewActionsChecked.
void MainWindowGui::visibilityChanged(bool visible)
{
    m_ui->m_QAction_Menubar_View_CameraSettings->setChecked(visible);
    m_ui->m_QAction_Toolbar_View_CameraSettings->setChecked(visible);
}

void MainWindowGui::titleChanged(QString title)
{
    // Changes the visible title only; the object name that the layout is stored under stays.
    m_cameraSettingsDock->setWindowTitle(title);
}

void MainWindowGui::setLiveViewActionsChecked(bool checked)
{
    m_ui->m_QAction_Menubar_View_LiveView->setChecked(checked);
    m_ui->m_QAction_Toolbar_LiveView->setChecked(checked);
}

void MainWindowGui::slot_Camera_open()
{
    setCameraConnectActions(true);
}

void MainWindowGui::slot_Camera_close()
{
    setCameraConnectActions(false);
}

void MainWindowGui::slot_ColonySettings_custom(ColonySettings::Enum_CustomSignal id, const QVariant&)
{
    if (id == ColonySettings::CustomSignal_PageLeft)
        m_colonySettingsDock->raise();
}

// Reacts to two signals and lets the others pass. A completed load or takeover of stitcher
// settings ends with the first and brings their dock to the front of its tabs; a closed dock is
// not opened by raise. The second starts the colony analysis of a newly stitched picture, except
// on a server.
void MainWindowGui::slot_ImageStitcherSettings_custom(int id, const QVariant&)
{
    if (id == ImageStitcherSettings::CustomSignal_OverviewShown) {
        m_imageStitcherSettingsDock->raise();
        return;
    }
    // The stitcher left the stitched picture as the camera's last picture.
    if (id == ImageStitcherSettings::CustomSignal_StitchedPicture && !isAutomationServer()) {
        // The picture does not come with the signal but is fetched from the camera. If the camera
        // has none to give, no analysis starts and no message is shown.
        Halcon::Hobject picture;
        if (m_camera->GetPicture(picture) == 0)
            m_colonyAnalyserGui->Analyse(picture);
    }
}

void MainWindowGui::slot_CrossModel_ModeChanged(ModelMatching::Enum_Mode mode)
{
    // The stitcher settings editor works on the views of the stitcher page, so that page has to be
    // in front while a model is defined. Leaving this mode does not switch back to the page shown
    // before.
    if (mode == ModelMatching::Mode_DefineModel)
        m_analyserGui->showImageStitcher();
}

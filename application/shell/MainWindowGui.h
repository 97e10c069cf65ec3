/*
 * Joins the two ways of driving the program: menu actions and signals of the parts arrive at the
 * private slots, automation calls at the overrides of the operations interface. Both work on the
 * same settings records, camera and database, which the window holds as pointers and hands out
 * through accessors. The settings helpers reach back through the two host interfaces, and the
 * camera settings editor reports through a callback base. Construction comes first, then
 * startShow(), and closeDatabase() follows the event loop. The order in which the owning members
 * are declared also fixes the order in which they are destroyed.
 */
#pragma once

#include "AppSettingsGui.h"
#include "ApplicationDatabase.h"
#include "Camera_Settings_Gui.h"
#include "ColonyPickList.h"
#include "ColonySettings.h"
#include "DatabaseQueries.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "DefaultWindowLayout.h"
#include "IAutomationOperations.h"
#include "IColonySettingsHost.h"
#include "IImageStitcherSettingsHost.h"
#include "ModelMatching.h"

#include <QMainWindow>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A forward declaration is enough for these classes because the header uses them only as pointers,
// references or unique_ptr arguments. The headers included above are another matter: base classes
// must be complete, and nested types such as DatabaseQueries::Rack or ColonyPickList::HandOut
// cannot be declared without their enclosing class. A signature that names a nested type therefore
// needs the include.
class AnalyserGui;
class AppSettings;
class Camera;
class CameraOperations;
class Camera_LiveView_Gui;
class Camera_Settings;
class ColonyAnalyserGui;
class ColonyAnalysisOperations;
class ColonySettingsFiles;
class ColonySettingsGui;
class Hobject_View_Gui;
class ImageStitcherGui;
class ImageStitcherOperations;
class ImageStitcherSettings;
class ImageStitcherSettingsFiles;
class ImageStitcherSettingsGui;
class InstrumentSettings;
class LiveViewCallbacks;
class LiveViewOperations;
class PictureCommands;
class PictureFileLoader;
class QCloseEvent;
class QDockWidget;
class ResultCommands;
class StitcherCommands;
class SystemCommands;

namespace Ui {
// A different class from the window, although it bears the same name: this is the form class in
// the Ui namespace. Inside the window class the plain name means the window itself, so the form
// must be written with its qualifier.
class MainWindowGui;
}

// The application's one window and the owner of every other part: settings records, the
// database, the camera, the central tab page with the Colony Analyser page, the docks with
// the settings editors. It carries the menus and the tool bar, and it is where the
// automation methods arrive; each operation forwards to the class beside it that does the
// work. GUI thread only.
class MainWindowGui : public QMainWindow,
                      public IAutomationOperations,
                      public IColonySettingsHost,
                      public IImageStitcherSettingsHost,
                      public ApplicationDatabase::ErrorHandler,
                      public AppSettingsGui::CallbackFunctions,
                      private Camera_Settings_Gui::CallbackFunctions {
    Q_OBJECT
public:
    // Static, so the path can be asked for without a window. Instrument_SetChannelOffset() passes
    // it along with each new offset.
    static QString instrumentSettingsFilePath();
    static QString appSettingsFilePath();

    // Neither argument has a default, so the caller states both. The pointer members carry null
    // initialisers, which means that a part not yet created reads as null to anything called back
    // during construction.
    MainWindowGui(QWidget* parent, Qt::WindowFlags flags);
    // Has to be defined in a source file where the classes held by unique_ptr are complete. Left
    // to the compiler, or defaulted here in the header, it would have to delete types that are
    // only declared at this point, and that does not compile. The same holds for the constructor,
    // which must be able to destroy the members if it throws.
    ~MainWindowGui() override;

    // Once after construction: shows the window stand-alone, in the layout the operator left; as
    // automation server it stays hidden, without menus, tool bar and docks, until GUI_Show.
    void startShow();
    // At the end of the program, after the event loop.
    void closeDatabase();
    // Tool bar on top, the settings docks tabbed on the left (closed where the screen leaves
    // the pages too little room beside them), the live view floating hidden.
    void resetWindowLayout();

    // Opens the database the application settings name, by its kind, and checks its version.
    Errors::Type_Error openDatabase() override;
    // The database error box; none in an automation server.
    void showDatabaseError(QString databaseName, QString text) override;

    // The colony settings record's file (IColonySettingsHost).
    QString colonySettingsFileName() override;
    bool saveColonySettings(const QString& fileName) override;
    // Unlike its neighbours that answer with a bool, this one returns an error code in which 0
    // stands for success. Compare it with 0; tested like a bool it would read the wrong way round.
    Errors::Type_Error loadColonySettings(const QString& fileName, bool notify) override;
    bool newColonySettings(bool lightTable, const QString& fileName, bool notify) override;
    // Setting a check mark from code makes a QAction emit toggled but not triggered. Slots bound
    // to triggered are therefore not run again when the mark merely follows the state. The same
    // applies to setImageStitcherSettingsActionsChecked() and setLiveViewActionsChecked().
    void setColonySettingsActionsChecked(bool checked) override;
    // Not part of IColonySettingsHost, so code that knows the window only through that interface
    // cannot call it. The data comes by const reference and stays as the caller filled it.
    Errors::Type_Error setColonySettingsFromData(const ColonySettingsData& data, const QString& fileName, bool notify);

    // Reads a picture file off the GUI thread, then analyses it on the Colony Analyser page;
    // a failure gets its box once it is found. True.
    bool analysePictureFile(const QString& path);

    // The image stitcher settings record's file (IImageStitcherSettingsHost).
    QString imageStitcherSettingsFileName() override;
    bool saveImageStitcherSettings(const QString& fileName) override;
    Errors::Type_Error loadImageStitcherSettings(const QString& fileName, bool notify) override;
    QString imageStitcherSettingsNotice() override;
    bool newImageStitcherSettings(const QString& name, bool notify) override;
    void setImageStitcherSettingsActionsChecked(bool checked) override;
    // Takes the record by non-const reference, where the colony counterpart takes const data. A
    // caller must therefore reckon with its object being changed and cannot pass a temporary.
    Errors::Type_Error setImageStitcherSettingsFromData(ImageStitcherSettings& settings, const QString& fileName,
                                                        bool notify);
    // Resets the Image Stitcher page, reads the pictures off the GUI thread and starts the
    // page on them; false after a box when the reset failed, later failures get theirs when found.
    bool stitchPictureFiles(const QStringList& paths);

    bool isWindowHidden() const override;
    int waitingForDatabase(const std::function<int()>& operation) override;

    // The parts, for the operations beside the window and for tests.
    Ui::MainWindowGui* form() const { return m_ui.get(); }
    // The accessors lend their objects: the caller must neither delete them nor keep them beyond
    // the window's life. They return the member as it stands, without creating anything on demand,
    // so an object not yet made comes back as null.
    AppSettings* appSettings() const { return m_appSettings; }
    QString appSettingsFileName() const { return m_appSettingsFileName; }
    ColonySettings* colonySettings() const { return m_colonySettings; }
    InstrumentSettings* instrumentSettings() const { return m_instrumentSettings; }
    Camera_Settings* cameraSettings() const { return m_cameraSettings; }
    Camera* camera() const { return m_camera; }
    ApplicationDatabase* database() const { return m_database; }
    AnalyserGui* analyserGui() const { return m_analyserGui; }
    ColonyAnalyserGui* colonyAnalyserGui() const { return m_colonyAnalyserGui; }
    ColonySettingsGui* colonySettingsGui() const { return m_colonySettingsGui; }
    QDockWidget* colonySettingsDock() const { return m_colonySettingsDock; }
    QDockWidget* cameraSettingsDock() const { return m_cameraSettingsDock; }
    QDockWidget* liveViewDock() const { return m_liveViewDock; }
    QDockWidget* imageStitcherSettingsDock() const { return m_imageStitcherSettingsDock; }
    Camera_Settings_Gui* cameraSettingsGui() const { return m_cameraSettingsGui; }
    Camera_LiveView_Gui* liveViewGui() const { return m_liveViewGui; }
    ImageStitcherSettings* imageStitcherSettings() const { return m_imageStitcherSettings; }
    ImageStitcherGui* imageStitcherGui() const { return m_imageStitcherGui; }
    ImageStitcherSettingsGui* imageStitcherSettingsGui() const { return m_imageStitcherSettingsGui; }
    ModelMatching* crossModel() const { return m_crossModel; }
    ImageStitcherOperations* imageStitcherOperations() const { return m_imageStitcher.get(); }
    CameraOperations* cameraOperations() const { return m_cameraOperations.get(); }
    // Returns a reference, not a pointer as the accessors above do, so there is no null to test
    // for. It dereferences the unique_ptr at once, and m_databaseQueries must therefore be set
    // before the first call.
    DatabaseQueries& databaseQueries() { return *m_databaseQueries; }

    // Program, window, live view, picture view and camera.
    Errors::Type_Error Application_Get_ProgrammPath(QString& oProgrammPath) override;
    // This and the following operations share one convention: the return value carries the error
    // code, 0 for success, and results leave through the reference parameters. A caller should
    // look at the code first and use the results only when it is 0.
    Errors::Type_Error ApplicationSettings_Get_DatabasePicturePath(QString& oDatabasePicturePath) override;
    Errors::Type_Error GUI_Show(int iMode) override;
    Errors::Type_Error GUI_Hide() override;
    Errors::Type_Error GUI_IsVisible(bool& oIsVisible) override;
    Errors::Type_Error GUI_LiveView_Show(int iMode) override;
    Errors::Type_Error GUI_LiveView_Hide() override;
    Errors::Type_Error GUI_LiveView_IsVisible(bool& oIsVisible) override;
    Errors::Type_Error GUI_LiveView_SavePicture(QString ipicturePath, QString iPictureFormat,
                                                int iPictureSizePercent) override;
    Errors::Type_Error GUI_LiveView_CameraFocus_Show(double iPositionX, double iPositionY, double iSizeX, double iSizeY,
                                                     double iAngle, double iGradientValueThreshold,
                                                     double iGradientValueSensibility) override;
    Errors::Type_Error GUI_LiveView_CameraFocus_GetCurrentValue(double& oCurrentGradientValueThreshold,
                                                                double& oMaximumGradientValueThreshold,
                                                                double& oLowerLimitGradientValueThreshold,
                                                                bool& oValueInTollerance) override;
    Errors::Type_Error GUI_LiveView_CameraAperture_Show(double iPositionX, double iPositionY, double iSizeX,
                                                        double iSizeY, double iAngle, double iGrayValueCenter,
                                                        double iGrayValueSensibility) override;
    // The output order differs from the focus and homogeneous readings. There the second double is
    // a maximum and the third a lower limit; here the second is the lower limit and the third the
    // upper one. All are plain doubles, so a call copied from one reading to another compiles even
    // when its variables are in the wrong places.
    Errors::Type_Error GUI_LiveView_CameraAperture_GetCurrentValue(double& oCurrentGrayValueCenter,
                                                                   double& oLowerLimitGrayValueCenter,
                                                                   double& oUpperLimitGrayValueCenter,
                                                                   bool& oValueInTollerance) override;
    Errors::Type_Error GUI_LiveView_CameraHomogeneous_Show(double iPositionX, double iPositionY, double iSizeX,
                                                           double iSizeY, double iAngle, int iFilterMode,
                                                           double iHomogeneousValueThreshold,
                                                           double iHomogeneousValueSensibility) override;
    Errors::Type_Error GUI_LiveView_CameraHomogeneous_GetCurrentValue(double& oCurrentHomogeneousValue,
                                                                      double& oMaximumHomogeneousValue,
                                                                      double& oLowerLimitHomogeneousValue,
                                                                      bool& oValueInTollerance) override;
    Errors::Type_Error GUI_LiveView_Draw_ClearAll() override;
    Errors::Type_Error GUI_LiveView_Draw_Clear(QString iObjectName) override;
    Errors::Type_Error GUI_LiveView_Draw_Cross(QString iObjectName, double iPositionX, double iPositionY, double iSize,
                                               double iAngle, QString iColor, int iLineSize) override;
    Errors::Type_Error GUI_LiveView_Draw_Ellipse(QString iObjectName, double iPositionX, double iPositionY,
                                                 double iSizeX, double iSizeY, double iAngle, QString iColor,
                                                 int iLineSize, QString iDrawMode) override;
    Errors::Type_Error GUI_LiveView_Draw_Rectangle(QString iObjectName, double iPositionX, double iPositionY,
                                                   double iSizeX, double iSizeY, double iAngle, QString iColor,
                                                   int iLineSize, QString iDrawMode) override;
    Errors::Type_Error GUI_LiveView_Draw_Line(QString iObjectName, double iPosition1X, double iPosition1Y,
                                              double iPosition2X, double iPosition2Y, QString iColor,
                                              int iLineSize) override;
    // Text, colour and font name are three neighbouring QString parameters, and the compiler
    // cannot notice when they are swapped. As in the other drawing operations, the object name
    // comes first; it is also the argument that GUI_LiveView_Draw_Clear() takes.
    Errors::Type_Error GUI_LiveView_Draw_Text(QString iObjectName, double iPositionX, double iPositionY, QString iText,
                                              QString iColor, QString iFontName, int iTextSize) override;
    Errors::Type_Error GUI_PictureView_Clear() override;
    Errors::Type_Error GUI_PictureView_DisplayColony(int iColonyID) override;
    Errors::Type_Error Camera_Open(QString iCameraSettings) override;
    Errors::Type_Error Camera_Close() override;
    Errors::Type_Error Camera_IsOpen(bool& oIsOpen) override;
    Errors::Type_Error Camera_TakePicture() override;
    Errors::Type_Error Camera_SavePicture(QString iPicturePath, QString iPictureFormat,
                                          int iPictureSizePercent) override;
    Errors::Type_Error Camera_LoadPicture(QString iPicturePath) override;

    // Settings selection dialogs.
    Errors::Type_Error Settings_SelectCameraSettings(QString iDefaultCameraSettings, QString& oCameraSettings) override;
    Errors::Type_Error Settings_SelectColonySettings(QString iDefaultColonySettings, QString& oColonySettings) override;
    // The parameter names say colony, but both strings carry image stitcher settings: the
    // selection is made with SettingsSelection::imageStitcher().
    Errors::Type_Error Settings_SelectImageStitcherSettings(QString iDefaultColonySettings,
                                                            QString& oColonySettings) override;

    // Colony analysis.
    Errors::Type_Error AnalyseColonies_Start(QString iColonySettings) override;
    Errors::Type_Error AnalyseColonies_Stop() override;
    Errors::Type_Error AnalyseColonies_Reset() override;
    Errors::Type_Error AnalyseColonies_CheckRunning(bool& oRunning) override;
    Errors::Type_Error AnalyseColonies_GetLLDPosition(bool i_blnSelectByOperator, int i_intChannelNumber,
                                                      double& o_fltPositionX_mm, double& o_fltPositionY_mm) override;
    Errors::Type_Error AnalyseColonies_SetAgarHeight(double i_fltAgarHeightRelativeToReferencePlane_mm) override;
    Errors::Type_Error AnalyseColonies_UserEditColonies() override;
    Errors::Type_Error AnalyseColonies_SaveResult(bool iAsynchronPictureSave, QString iRackBarcode,
                                                  QString iDescription, int& oRackID) override;
    Errors::Type_Error AnalyseColonies_SaveResultWithImageStitcher(bool iAsynchronPictureSave, QString iRackBarcode,
                                                                   QString iDescription, int iImageStitcherID,
                                                                   int& oRackID) override;
    Errors::Type_Error AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(bool& oFinish) override;
    Errors::Type_Error AnalyseColonies_ExportRackPicture(int iRackID, bool iAsynchronPictureSave, QString ipicturePath,
                                                         QString iPictureFormat, bool iPictureCropped,
                                                         int iPictureSizePercent, bool iAnalyserDrawings) override;
    Errors::Type_Error AnalyseColonies_ExportColonyResults(int i_intRackID, QString i_strReportPathName,
                                                           QString i_strReportFormat) override;
    // The rack IDs travel as QVariant elements, so the compiler does not check that they are
    // integers. A wrong element type shows up only at run time.
    Errors::Type_Error AnalyseColonies_ExportToZipArchive(QVariantList i_arrintRackIDs, QString i_strFilename,
                                                          bool i_blnAppend) override;

    // Image stitcher.
    Errors::Type_Error ImageStitcher_AssignPicturePosition(int pictureIndex) override;
    Errors::Type_Error ImageStitcher_Start(QString iImageStitcherSettings) override;
    Errors::Type_Error ImageStitcher_Start2(QString iImageStitcherSettings,
                                            double i_fltAgarHeightBasedOnReferecePoints_mm) override;
    Errors::Type_Error ImageStitcher_Stop() override;
    Errors::Type_Error ImageStitcher_Reset() override;
    Errors::Type_Error ImageStitcher_CheckRunning(bool& oRunning) override;
    Errors::Type_Error ImageStitcher_SaveResult(bool iAsynchronPictureSave, QString iRackBarcode, QString iDescription,
                                                bool iSaveInputPictures, bool iSaveOutputPicture,
                                                int& oImageStitcherID) override;
    Errors::Type_Error ImageStitcher_SaveResult_CheckAsynchronSaveFinish(bool& oFinish) override;
    Errors::Type_Error ImageStitcher_ExportRackPicture(int iRackID, bool iAsynchronPictureSave, QString ipicturePath,
                                                       QString iPictureFormat, bool iPictureCropped,
                                                       int iPictureSizePercent) override;

    // Database queries.
    Errors::Type_Error Database_GetZelvorinRack(int iRackID, DatabaseQueries::Rack& oRack) override;
    Errors::Type_Error Database_SetZelvorinRack_Field_Description(int iRackID, QString iDescription) override;
    Errors::Type_Error Database_GetZelvorinRackID_By_RackBarcode(QString iRackBarcode,
                                                                 QVariantList& o_arrintRackID) override;
    Errors::Type_Error Database_SetZelvorinRack_Field_ImageStitcherID(int iRackID, int iImageStitcherID) override;
    Errors::Type_Error Database_SelectZelvorinRack(int& o_intRackID) override;
    Errors::Type_Error Database_GetZelvorinContainerID_By_ContainerNumber(int iRackID, int iContainerNumber,
                                                                          int& oContainerID) override;
    Errors::Type_Error Database_GetZelvorinContainer(int iContainerID,
                                                     DatabaseTableZelvorinContainer::Dataset& oContainer) override;
    Errors::Type_Error Database_GetZelvorinContainer2(int iContainerID,
                                                      DatabaseTableZelvorinContainer::Dataset& oContainer) override;
    Errors::Type_Error Database_SetZelvorinContainer_Field_Description(int iContainerID, QString iDescription) override;
    Errors::Type_Error Database_GetZelvorinContainerID_By_ContainerName(int iRackID, QString iContainerName,
                                                                        int& oContainerID) override;
    Errors::Type_Error Database_GetZelvorinColonyCount(int i_intRackID, int i_intContainerNumber,
                                                       int& o_intColonyCount) override;
    Errors::Type_Error Database_GetZelvorinColonyPosition_By_ColonyNumber(int iRackID, int iChannelNumber,
                                                                          int iContainerNumber, int iColonyNumber,
                                                                          int& oColonyID, double& oPositionX_mm,
                                                                          double& oPositionY_mm,
                                                                          double& oLoadingTotal_pct) override;
    Errors::Type_Error Database_GetZelvorinContainerIDs(int i_intRackID, QVariantList& o_arrintContainerIDs) override;
    Errors::Type_Error Database_GetZelvorinColonyIDs_IsGoodColony(int i_intContainerID,
                                                                  QVariantList& o_arrintColonyIDs) override;
    Errors::Type_Error Database_GetZelvorinColonyIDs_IsExcludedColony(int i_intContainerID,
                                                                      QVariantList& o_arrintColonyIDs) override;
    Errors::Type_Error Database_RetrieveColonyPositions(int i_intRackID,
                                                        QVariantList i_arrintContainerToMaximumColoniesToPipette,
                                                        QString i_strChannelPattern,
                                                        ColonyPickList::HandOut& oHandOut) override;
    Errors::Type_Error Database_RetrieveColonyPositions2(int i_intRackID,
                                                         QVariantList i_arrintContainerToMaximumColoniesToPipette,
                                                         int i_intSortMode, QString i_strChannelPattern,
                                                         ColonyPickList::HandOut& oHandOut) override;
    Errors::Type_Error Database_GetZelvorinColonyProperties(int i_intColonyID,
                                                            DatabaseTableZelvorinColony::Dataset& oColony) override;
    Errors::Type_Error Database_SetZelvorinColonyPickingState(int i_intColonyID, int i_intPickingState) override;
    Errors::Type_Error Database_SetZelvorinColony_Field_Description(int i_intColonyID,
                                                                    QString i_strDescription) override;

    // Instrument channel offsets.
    Errors::Type_Error Instrument_GetChannelOffset(int i_intChannelNumber, double& o_fltOffsetX_mm,
                                                   double& o_fltOffsetY_mm) override;
    Errors::Type_Error Instrument_SetChannelOffset(int i_intChannelNumber, double i_fltOffsetX_mm,
                                                   double i_fltOffsetY_mm) override;

protected:
    // Qt hides the window when this returns with the event still accepted. A close that has to
    // wait for the analysis must therefore be refused here. With an analysis running, closing
    // takes two passes: the first starts the wait, and the second arrives after the stop and goes
    // through.
    void closeEvent(QCloseEvent* event) override;

private slots:
    // These names do not follow the on_object_signal pattern that Qt connects by itself, so a new
    // slot does nothing until it is connected explicitly, which is the task of connectActions().
    // Most are named after the triggered signal; its checked argument may be dropped, since a Qt
    // slot can take fewer arguments than the signal sends.
    void slot_QAction_Menubar_System_Settings_triggered();
    void slot_QAction_InstrumentSettings_triggered();
    void slot_QAction_Menubar_System_Exit_triggered();
    void slot_QAction_Menubar_View_ResetWindowLayout();
    void slot_QAction_Menubar_Help_About_triggered();
    void slot_QAction_Menubar_Help_SystemInformation_triggered();
    void slot_QAction_Menubar_Help_PDFManual_triggered();
    void slot_QAction_CameraConnect_triggered();
    void slot_QAction_LiveView_triggered();
    void slot_QAction_View_CameraSettings_triggered();
    void slot_QAction_View_ColonySettings_triggered();
    void slot_QAction_View_ImageStitcherSettings_triggered();
    void slot_QAction_PictureFromCamera_triggered();
    void slot_QAction_PictureFromFile_triggered();
    void slot_QAction_PictureFromDatabase_triggered();
    void slot_QAction_Colony_Demo_Plate_triggered();
    void slot_QAction_Colony_Demo_PetriPlate_triggered();
    void slot_QAction_Stitcher_Demo_QTrayPlate_triggered();
    void slot_QAction_Analyse_Analyse_Start_triggered();
    void slot_QAction_Analyse_Database_Save_triggered();
    void slot_QAction_Analyse_EditColonies_triggered();
    void slot_QAction_Analyse_ExportColonyResults_triggered();
    void slot_Camera_open();
    void slot_Camera_close();
    void slot_ColonySettings_custom(ColonySettings::Enum_CustomSignal id, const QVariant& param);
    // The id is a plain int here, whereas the colony slot has a typed enum. ImageStitcherSettings
    // is only forward declared in this header, so no type nested in it could be named in the
    // signature. The QVariant carries no type the compiler could check against the id.
    void slot_ImageStitcherSettings_custom(int id, const QVariant& param);
    void slot_CrossModel_ModeChanged(ModelMatching::Enum_Mode mode);

private:
    // The camera settings editor's reports (Camera_Settings_Gui::CallbackFunctions).
    void visibilityChanged(bool visible) override;
    // The base of these callbacks is inherited privately. Only the window's own code can convert
    // the window to Camera_Settings_Gui::CallbackFunctions, so it has to hand itself to the
    // editor; outside code cannot call these reports through the window.
    void titleChanged(QString title) override;
    void setLiveViewActionsChecked(bool checked);

    void setActionIcons();
    void createDocks();
    // The object name is more than a label: QMainWindow's saveState() and restoreState() identify
    // docks by it. It must be unique among the docks and stay the same between program runs, or a
    // stored state no longer finds its dock.
    QDockWidget* createDock(const QString& title, const QString& objectName);
    static void setScrolledDockWidget(QDockWidget* dock, QWidget* editor);
    void loadDefaultSettingsFiles();
    void createImageStitcherEditor();
    void createOperations();
    void connectActions();
    // Docks tabbed together share one place, so a dock can be shown and still lie behind another;
    // raising is therefore a separate choice. Inside the function the parameter hides
    // QWidget::raise(), which stays reachable through the dock pointer.
    static void toggleDock(QDockWidget* dock, bool raise);
    // The parts of the window a first start lays out.
    DefaultWindowLayout::Parts defaultLayoutParts();
    void setCameraConnectActions(bool open);
    // True when the analysis is over and the close may go on; else its stop is waited for from
    // the event loop and the window is closed again once it has ended.
    bool analysisStoppedForClose();
    // Shows the window, maximised where asked, the first time with the layout the operator left.
    void showWithLayout(bool maximised);

    // Declared first and so destroyed last among the members: the helpers below can still reach
    // the form in their own destructors. The window's child widgets live longer still, because the
    // QWidget base deletes them after the members are gone.
    std::unique_ptr<Ui::MainWindowGui> m_ui;
    // The plain pointers from here on free nothing by themselves. An object stored in one needs a
    // QObject parent or an explicit delete, and assigning a new object does not release the old
    // one.
    AppSettings* m_appSettings = nullptr;
    QString m_appSettingsFileName;
    ColonySettings* m_colonySettings = nullptr;
    Camera_Settings* m_cameraSettings = nullptr;
    InstrumentSettings* m_instrumentSettings = nullptr;
    Camera* m_camera = nullptr;
    ApplicationDatabase* m_database = nullptr;
    QDockWidget* m_cameraSettingsDock = nullptr;
    Camera_Settings_Gui* m_cameraSettingsGui = nullptr;
    QDockWidget* m_liveViewDock = nullptr;
    Camera_LiveView_Gui* m_liveViewGui = nullptr;
    // Freed together with the members, before the QWidget base deletes the child widgets. A live
    // view that is still a child at that point must not call back into this object from its
    // destructor.
    std::unique_ptr<LiveViewCallbacks> m_liveViewCallbacks;
    QDockWidget* m_colonySettingsDock = nullptr;
    ColonySettingsGui* m_colonySettingsGui = nullptr;
    QDockWidget* m_imageStitcherSettingsDock = nullptr;
    AnalyserGui* m_analyserGui = nullptr;
    ColonyAnalyserGui* m_colonyAnalyserGui = nullptr;
    // The only plain pointer among the parts without an accessor, so code outside the window
    // cannot get it from here.
    Hobject_View_Gui* m_imageStitcherResultView = nullptr;
    ImageStitcherSettings* m_imageStitcherSettings = nullptr;
    ModelMatching* m_crossModel = nullptr;
    ImageStitcherGui* m_imageStitcherGui = nullptr;
    ImageStitcherSettingsGui* m_imageStitcherSettingsGui = nullptr;

    std::unique_ptr<ColonySettingsFiles> m_colonySettingsFiles;
    std::unique_ptr<ImageStitcherSettingsFiles> m_imageStitcherSettingsFiles;
    // The automation methods dereference this and the other operations objects without testing for
    // null. They must all exist before the first automation call can arrive, and must not be reset
    // while calls are still possible.
    std::unique_ptr<ImageStitcherOperations> m_imageStitcher;
    std::unique_ptr<CameraOperations> m_cameraOperations;
    std::unique_ptr<LiveViewOperations> m_liveViewOperations;
    std::unique_ptr<ColonyAnalysisOperations> m_colonyAnalysis;
    std::unique_ptr<PictureCommands> m_pictureCommands;
    std::unique_ptr<ResultCommands> m_resultCommands;
    std::unique_ptr<SystemCommands> m_systemCommands;
    std::unique_ptr<StitcherCommands> m_stitcherCommands;
    std::unique_ptr<DatabaseQueries> m_databaseQueries;
    // The operator's picture reads for each page; their answers reach the commands above.
    std::unique_ptr<PictureFileLoader> m_colonyPictureReads;
    // The two readers stand last because members are destroyed in reverse order: this one goes
    // first, then the colony reader, and only afterwards the commands that receive their answers.
    // Moved above the commands, a reader would outlive the objects it reports to.
    std::unique_ptr<PictureFileLoader> m_stitcherPictureReads;
    // A close waits for the analysis' stop; it comes again once that is over.
    bool m_closeWaitsForStop = false;
    // The window was shown with the layout the operator left.
    bool m_layoutShown = false;
};

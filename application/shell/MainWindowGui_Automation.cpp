/*
 * Passes automation calls on to the objects that carry them out and returns their error code,
 * while results go back through the reference parameters. Camera, analysis, stitcher and database
 * requests have their own operations objects, though some analysis requests go straight to the
 * Colony Analyser page. Many calls take Automation_Call::current() along, read at the moment of
 * forwarding. The folder paths and the showing, hiding and testing of the window are settled here.
 * Nothing tests the objects for null, so the window must be fully built before the first call.
 */
#include "MainWindowGui.h"

#include "AppErrors.h"
#include "AppSettings.h"
#include "AutomationState.h"
#include "Automation_Call.h"
#include "CameraOperations.h"
#include "ColonyAnalyserGui.h"
#include "ColonyAnalysisOperations.h"
#include "DatabaseLockWait.h"
#include "DatabaseQueries.h"
#include "ImageStitcherOperations.h"
#include "InstrumentSettings.h"
#include "PictureCommands.h"
#include "SettingsSelection.h"
#include "WindowLayout.h"

#include <QDir>
#include <QDockWidget>

// The operations behind the automation methods, each handed to the part that does the work.

namespace {

// Makes the path absolute and closes it with a separator, so that a caller can append a file name
// directly. On Windows "D:/Pictures" becomes "D:\Pictures\"; elsewhere the slashes stay as they
// are. An empty path stands for the working directory, as QDir defines it. Whether the folder
// exists is not checked.
QString absoluteFolderPath(const QString& path)
{
    return QDir::toNativeSeparators(QDir(path).absolutePath() + QLatin1Char('/'));
}

} // namespace

int MainWindowGui::waitingForDatabase(const std::function<int()>& operation)
{
    // The lambda captures the function by copy and turns its plain int into the error type that
    // run() works with; the outcome goes back as an int. The operations below do not call this
    // themselves. A caller that wants the waiting has to wrap the operation, for example a lambda
    // that calls Database_GetZelvorinRack().
    return DatabaseLockWait::run(m_database, Automation_Call::current(),
                                 [operation] { return Errors::Type_Error(operation()); });
}

Errors::Type_Error MainWindowGui::Application_Get_ProgrammPath(QString& oProgrammPath)
{
    // This is the working directory of the process at the time of the call, not the folder of the
    // executable. If the directory is changed while the program runs, the next call gives a
    // different answer.
    oProgrammPath = absoluteFolderPath(QDir::currentPath());
    return 0;
}

Errors::Type_Error MainWindowGui::ApplicationSettings_Get_DatabasePicturePath(QString& oDatabasePicturePath)
{
    // A relative path in the settings is resolved against the working directory, so the answer
    // depends on both. The setting itself is left unchanged.
    oDatabasePicturePath = absoluteFolderPath(m_appSettings->database.PicturePath);
    return 0;
}

Errors::Type_Error MainWindowGui::GUI_Show(int iMode)
{
    // Stand-alone the operator owns the window.
    if (!isAutomationServer())
        return 0;
    // Reached in an automation server only. Modes 1 and 2 show the window, normal or maximised; 3
    // and 4 are accepted without doing anything. Mode 5 gives ParameterIncorrect here, while
    // stand-alone the same call has already returned 0, because the mode is not looked at there.
    switch (iMode) {
    case 1:
        showWithLayout(false);
        return 0;
    case 2:
        showWithLayout(true);
        return 0;
    case 3:
    case 4:
        return 0;
    default:
        return AppErrors::ParameterIncorrect;
    }
}

Errors::Type_Error MainWindowGui::GUI_Hide()
{
    if (!isAutomationServer())
        return 0;
    // The live view can float as a window of its own, so it is hidden by its own call, even when
    // the main window is hidden already. Doing this first also means that the layout saved below
    // is taken with the live view hidden.
    m_liveViewDock->hide();
    if (!isHidden()) {
        // The layout is saved while the window is still on screen, before hide() changes its
        // state. The test around it makes a repeated GUI_Hide() harmless to the stored layout: the
        // second call finds the window hidden and saves nothing.
        WindowLayout::saveWindowLayout(this, QString());
        hide();
    }
    return 0;
}

Errors::Type_Error MainWindowGui::GUI_IsVisible(bool& oIsVisible)
{
    // Qt counts a minimised or covered window as visible, so true does not mean that the operator
    // can see it. Unlike showing and hiding, this question is answered in both modes of the
    // program.
    oIsVisible = isVisible();
    return 0;
}

Errors::Type_Error MainWindowGui::GUI_PictureView_Clear()
{
    return m_colonyAnalyserGui->PictureView_Clear();
}

Errors::Type_Error MainWindowGui::GUI_PictureView_DisplayColony(int iColonyID)
{
    return m_colonyAnalyserGui->PictureView_DisplayColony(iColonyID);
}

Errors::Type_Error MainWindowGui::Camera_Open(QString iCameraSettings)
{
    // The current automation call is looked up here, during the call itself, and handed down as an
    // argument. Work that continues later should use the one it was given, since current() may
    // answer differently by then.
    return m_cameraOperations->open(iCameraSettings, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Camera_Close()
{
    // The operations object is told whether the program runs as automation server, so that the
    // decision stays in one place and the window does not need two ways of closing.
    return m_cameraOperations->close(isAutomationServer(), Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Camera_IsOpen(bool& oIsOpen)
{
    // Questions about a state take no automation call with them: this one, and the checkRunning()
    // and checkAsynchronSaveFinish() calls for analysis and stitcher. They are the ones a client
    // repeats while it waits.
    return m_cameraOperations->isOpen(oIsOpen);
}

Errors::Type_Error MainWindowGui::Camera_TakePicture()
{
    return m_cameraOperations->takePicture(Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Camera_SavePicture(QString iPicturePath, QString iPictureFormat,
                                                     int iPictureSizePercent)
{
    return m_cameraOperations->savePicture(iPicturePath, iPictureFormat, iPictureSizePercent,
                                           Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Camera_LoadPicture(QString iPicturePath)
{
    return m_cameraOperations->loadPicture(iPicturePath, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Settings_SelectCameraSettings(QString iDefaultCameraSettings,
                                                                QString& oCameraSettings)
{
    // The three selections share one function and differ in the kind of settings, the default name
    // and the file in use. For the camera that file comes from the editor, for the colony settings
    // from colonySettingsFileName().
    return SettingsSelection::select(this, SettingsSelection::camera(), iDefaultCameraSettings,
                                     m_cameraSettingsGui->settingsFileName(), oCameraSettings,
                                     Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Settings_SelectColonySettings(QString iDefaultColonySettings,
                                                                QString& oColonySettings)
{
    return SettingsSelection::select(this, SettingsSelection::colony(), iDefaultColonySettings,
                                     colonySettingsFileName(), oColonySettings, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Settings_SelectImageStitcherSettings(QString iDefaultColonySettings,
                                                                       QString& oColonySettings)
{
    // The window holds no stitcher settings file yet: only a default name is chosen at the start.
    return SettingsSelection::select(this, SettingsSelection::imageStitcher(), iDefaultColonySettings, QString(),
                                     oColonySettings, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_Start(QString iColonySettings)
{
    return m_colonyAnalysis->start(iColonySettings, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_Stop()
{
    return m_colonyAnalysis->stop(Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_Reset()
{
    return m_colonyAnalysis->reset(Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_CheckRunning(bool& oRunning)
{
    return m_colonyAnalysis->checkRunning(oRunning);
}

Errors::Type_Error MainWindowGui::AnalyseColonies_GetLLDPosition(bool, int i_intChannelNumber,
                                                                 double& o_fltPositionX_mm, double& o_fltPositionY_mm)
{
    return m_colonyAnalysis->lldPosition(i_intChannelNumber, o_fltPositionX_mm, o_fltPositionY_mm);
}

Errors::Type_Error MainWindowGui::AnalyseColonies_SetAgarHeight(double i_fltAgarHeightRelativeToReferencePlane_mm)
{
    // Goes to the page and not to the analysis operations. The stitcher has no such separate call;
    // there the height is an argument of ImageStitcher_Start2().
    return m_colonyAnalyserGui->SetAgarHeight(i_fltAgarHeightRelativeToReferencePlane_mm);
}

Errors::Type_Error MainWindowGui::AnalyseColonies_UserEditColonies()
{
    return m_colonyAnalyserGui->UserEditColonies(Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_SaveResult(bool iAsynchronPictureSave, QString iRackBarcode,
                                                             QString iDescription, int& oRackID)
{
    // The -1 stands where AnalyseColonies_SaveResultWithImageStitcher() passes its stitcher ID.
    // Both methods end in the same saveResult(), so calling the other one with -1 does exactly
    // what this one does. A change to saving therefore belongs in saveResult() and reaches both.
    return m_colonyAnalysis->saveResult(iAsynchronPictureSave, iRackBarcode, iDescription, -1, oRackID,
                                        Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_SaveResultWithImageStitcher(bool iAsynchronPictureSave,
                                                                              QString iRackBarcode,
                                                                              QString iDescription,
                                                                              int iImageStitcherID, int& oRackID)
{
    return m_colonyAnalysis->saveResult(iAsynchronPictureSave, iRackBarcode, iDescription, iImageStitcherID, oRackID,
                                        Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(bool& oFinish)
{
    // The return value tells whether the question could be answered; whether the pictures are
    // saved is in oFinish. A client has to look at both, as a 0 alone does not mean the save is
    // over.
    return m_colonyAnalysis->checkAsynchronSaveFinish(oFinish);
}

Errors::Type_Error MainWindowGui::AnalyseColonies_ExportRackPicture(int iRackID, bool iAsynchronPictureSave,
                                                                    QString ipicturePath, QString iPictureFormat,
                                                                    bool iPictureCropped, int iPictureSizePercent,
                                                                    bool iAnalyserDrawings)
{
    return m_colonyAnalyserGui->ExportRackPicture(iRackID, iAsynchronPictureSave, ipicturePath, iPictureFormat,
                                                  iPictureCropped, iPictureSizePercent, iAnalyserDrawings,
                                                  Automation_Call::current());
}

Errors::Type_Error MainWindowGui::AnalyseColonies_ExportColonyResults(int i_intRackID, QString i_strReportPathName,
                                                                      QString i_strReportFormat)
{
    return m_colonyAnalyserGui->ExportColonyResults(i_intRackID, i_strReportPathName, i_strReportFormat);
}

Errors::Type_Error MainWindowGui::AnalyseColonies_ExportToZipArchive(QVariantList i_arrintRackIDs,
                                                                     QString i_strFilename, bool i_blnAppend)
{
    return m_colonyAnalysis->exportToZipArchive(i_arrintRackIDs, i_strFilename, i_blnAppend,
                                                Automation_Call::current());
}

Errors::Type_Error MainWindowGui::ImageStitcher_AssignPicturePosition(int pictureIndex)
{
    return m_imageStitcher->assignPicturePosition(pictureIndex);
}

Errors::Type_Error MainWindowGui::ImageStitcher_Start(QString iImageStitcherSettings)
{
    return m_imageStitcher->start(iImageStitcherSettings, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::ImageStitcher_Start2(QString iImageStitcherSettings,
                                                       double i_fltAgarHeightBasedOnReferecePoints_mm)
{
    // A separate entry and not an optional argument: start() receives no height at all, so no
    // number has to be reserved to mean that none was given.
    return m_imageStitcher->start2(iImageStitcherSettings, i_fltAgarHeightBasedOnReferecePoints_mm,
                                   Automation_Call::current());
}

Errors::Type_Error MainWindowGui::ImageStitcher_Stop()
{
    return m_imageStitcher->stop(Automation_Call::current());
}

Errors::Type_Error MainWindowGui::ImageStitcher_Reset()
{
    return m_imageStitcher->reset(Automation_Call::current());
}

Errors::Type_Error MainWindowGui::ImageStitcher_CheckRunning(bool& oRunning)
{
    return m_imageStitcher->checkRunning(oRunning);
}

Errors::Type_Error MainWindowGui::ImageStitcher_SaveResult(bool iAsynchronPictureSave, QString iRackBarcode,
                                                           QString iDescription, bool iSaveInputPictures,
                                                           bool iSaveOutputPicture, int& oImageStitcherID)
{
    // Three of the arguments are bools, two of them side by side, so a swap of input and output
    // pictures would go unnoticed by the compiler. The ID that comes back is of the kind that
    // AnalyseColonies_SaveResultWithImageStitcher() accepts.
    return m_imageStitcher->saveResult(iAsynchronPictureSave, iRackBarcode, iDescription, iSaveInputPictures,
                                       iSaveOutputPicture, oImageStitcherID, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::ImageStitcher_SaveResult_CheckAsynchronSaveFinish(bool& oFinish)
{
    return m_imageStitcher->checkAsynchronSaveFinish(oFinish);
}

Errors::Type_Error MainWindowGui::ImageStitcher_ExportRackPicture(int, bool, QString, QString, bool, int)
{
    return AppErrors::NotImplemented;
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinRack(int iRackID, DatabaseQueries::Rack& oRack)
{
    // The database methods hand their arguments on unchecked and do not wait for a locked database
    // at this level; see waitingForDatabase(). Checks on IDs belong in DatabaseQueries, where
    // other users of databaseQueries() meet them too.
    return m_databaseQueries->Database_GetZelvorinRack(iRackID, oRack);
}

Errors::Type_Error MainWindowGui::Database_SetZelvorinRack_Field_Description(int iRackID, QString iDescription)
{
    return m_databaseQueries->Database_SetZelvorinRack_Field_Description(iRackID, iDescription);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinRackID_By_RackBarcode(QString iRackBarcode,
                                                                            QVariantList& o_arrintRackID)
{
    return m_databaseQueries->Database_GetZelvorinRackID_By_RackBarcode(iRackBarcode, o_arrintRackID);
}

Errors::Type_Error MainWindowGui::Database_SetZelvorinRack_Field_ImageStitcherID(int iRackID, int iImageStitcherID)
{
    return m_databaseQueries->Database_SetZelvorinRack_Field_ImageStitcherID(iRackID, iImageStitcherID);
}

Errors::Type_Error MainWindowGui::Database_SelectZelvorinRack(int& o_intRackID)
{
    // The one Database method here that is not a query: it goes to the picture commands and takes
    // the automation call along.
    return m_pictureCommands->selectRack(o_intRackID, Automation_Call::current());
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinContainerID_By_ContainerNumber(int iRackID,
                                                                                     int iContainerNumber,
                                                                                     int& oContainerID)
{
    return m_databaseQueries->Database_GetZelvorinContainerID_By_ContainerNumber(iRackID, iContainerNumber,
                                                                                 oContainerID);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinContainer(int iContainerID,
                                                                DatabaseTableZelvorinContainer::Dataset& oContainer)
{
    return m_databaseQueries->Database_GetZelvorinContainer(iContainerID, oContainer);
}

// The same row; the automation method adds its pick order.
Errors::Type_Error MainWindowGui::Database_GetZelvorinContainer2(int iContainerID,
                                                                 DatabaseTableZelvorinContainer::Dataset& oContainer)
{
    return m_databaseQueries->Database_GetZelvorinContainer(iContainerID, oContainer);
}

Errors::Type_Error MainWindowGui::Database_SetZelvorinContainer_Field_Description(int iContainerID,
                                                                                  QString iDescription)
{
    return m_databaseQueries->Database_SetZelvorinContainer_Field_Description(iContainerID, iDescription);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinContainerID_By_ContainerName(int iRackID,
                                                                                   QString iContainerName,
                                                                                   int& oContainerID)
{
    return m_databaseQueries->Database_GetZelvorinContainerID_By_ContainerName(iRackID, iContainerName, oContainerID);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinColonyCount(int i_intRackID, int i_intContainerNumber,
                                                                  int& o_intColonyCount)
{
    return m_databaseQueries->Database_GetZelvorinColonyCount(i_intRackID, i_intContainerNumber, o_intColonyCount);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinColonyPosition_By_ColonyNumber(
    int iRackID, int iChannelNumber, int iContainerNumber, int iColonyNumber, int& oColonyID, double& oPositionX_mm,
    double& oPositionY_mm, double& oLoadingTotal_pct)
{
    return m_databaseQueries->Database_GetZelvorinColonyPosition_By_ColonyNumber(
        iRackID, iChannelNumber, iContainerNumber, iColonyNumber, oColonyID, oPositionX_mm, oPositionY_mm,
        oLoadingTotal_pct);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinContainerIDs(int i_intRackID, QVariantList& o_arrintContainerIDs)
{
    return m_databaseQueries->Database_GetZelvorinContainerIDs(i_intRackID, o_arrintContainerIDs);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinColonyIDs_IsGoodColony(int i_intContainerID,
                                                                             QVariantList& o_arrintColonyIDs)
{
    return m_databaseQueries->Database_GetZelvorinColonyIDs_IsGoodColony(i_intContainerID, o_arrintColonyIDs);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinColonyIDs_IsExcludedColony(int i_intContainerID,
                                                                                 QVariantList& o_arrintColonyIDs)
{
    return m_databaseQueries->Database_GetZelvorinColonyIDs_IsExcludedColony(i_intContainerID, o_arrintColonyIDs);
}

Errors::Type_Error MainWindowGui::Database_RetrieveColonyPositions(
    int i_intRackID, QVariantList i_arrintContainerToMaximumColoniesToPipette, QString i_strChannelPattern,
    ColonyPickList::HandOut& oHandOut)
{
    return m_databaseQueries->Database_RetrieveColonyPositions(i_intRackID, i_arrintContainerToMaximumColoniesToPipette,
                                                               i_strChannelPattern, oHandOut);
}

Errors::Type_Error MainWindowGui::Database_RetrieveColonyPositions2(
    int i_intRackID, QVariantList i_arrintContainerToMaximumColoniesToPipette, int i_intSortMode,
    QString i_strChannelPattern, ColonyPickList::HandOut& oHandOut)
{
    // The sort mode comes before the channel pattern, not at the end, so adding it to a call of
    // the first variant means inserting an argument. The value is passed on as a plain int without
    // a range check here.
    return m_databaseQueries->Database_RetrieveColonyPositions2(
        i_intRackID, i_arrintContainerToMaximumColoniesToPipette, i_intSortMode, i_strChannelPattern, oHandOut);
}

Errors::Type_Error MainWindowGui::Database_GetZelvorinColonyProperties(int i_intColonyID,
                                                                       DatabaseTableZelvorinColony::Dataset& oColony)
{
    return m_databaseQueries->Database_GetZelvorinColonyProperties(i_intColonyID, oColony);
}

Errors::Type_Error MainWindowGui::Database_SetZelvorinColonyPickingState(int i_intColonyID, int i_intPickingState)
{
    return m_databaseQueries->Database_SetZelvorinColonyPickingState(i_intColonyID, i_intPickingState);
}

Errors::Type_Error MainWindowGui::Database_SetZelvorinColony_Field_Description(int i_intColonyID,
                                                                               QString i_strDescription)
{
    return m_databaseQueries->Database_SetZelvorinColony_Field_Description(i_intColonyID, i_strDescription);
}

Errors::Type_Error MainWindowGui::Instrument_GetChannelOffset(int i_intChannelNumber, double& o_fltOffsetX_mm,
                                                              double& o_fltOffsetY_mm)
{
    return m_instrumentSettings->channelOffset(i_intChannelNumber, o_fltOffsetX_mm, o_fltOffsetY_mm);
}

Errors::Type_Error MainWindowGui::Instrument_SetChannelOffset(int i_intChannelNumber, double i_fltOffsetX_mm,
                                                              double i_fltOffsetY_mm)
{
    // Besides the offsets the setter gets the path of the instrument settings file, which the
    // getter does not need. The path comes from the static function, so it does not depend on any
    // state of the window.
    return m_instrumentSettings->setChannelOffset(i_intChannelNumber, i_fltOffsetX_mm, i_fltOffsetY_mm,
                                                  instrumentSettingsFilePath());
}

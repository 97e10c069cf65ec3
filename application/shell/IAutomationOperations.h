/*
 * Declares the calls through which automation clients reach the main window, as an abstract class
 * without data of its own. The return value carries only the code; whatever a client asked for
 * comes back through the reference parameters. Long jobs follow one pattern for colony analysis
 * and for the image stitcher: a start, a running check to poll, a stop or reset, then a save with
 * its own check for pictures still being written. Identifiers given out by a save or a query are
 * the keys the later exports and database calls take. Only waitingForDatabase has a body, which
 * runs the operation once without waiting, so an implementation that has to wait overrides it.
 */
#pragma once

#include "ColonyPickList.h"
#include "DatabaseQueries.h"
#include "DatabaseTableZelvorinColony.h"
#include "DatabaseTableZelvorinContainer.h"
#include "Errors.h"

#include <QString>
#include <QVariantList>

#include <functional>

// The main window's operations behind the automation methods: COM_Class presets the
// outputs and calls the operation of the same name. Every operation runs in the GUI thread,
// shows no message box and answers with a code.
class IAutomationOperations {
public:
    // Virtual, so that an implementation can be destroyed through a pointer to this interface.
    virtual ~IAutomationOperations() = default;

    // Whether the window is hidden (closed by the operator or never shown).
    virtual bool isWindowHidden() const = 0;

    // Runs an operation that reads or writes the results database so that another program's
    // write to it is waited for, as saves wait (DatabaseLockWait): run again as a part of the
    // current call while that write keeps it out. Its code, or Automation_Call::Pending.
    virtual int waitingForDatabase(const std::function<int()>& operation) { return operation(); }

    // Program, window, live view, picture view and camera.
    virtual Errors::Type_Error Application_Get_ProgrammPath(QString& oProgrammPath) = 0;
    virtual Errors::Type_Error ApplicationSettings_Get_DatabasePicturePath(QString& oDatabasePicturePath) = 0;
    // The mode is a plain int and the signature sets no limits to it, so an implementation has to
    // deal with unknown values itself and can report them only by its code.
    virtual Errors::Type_Error GUI_Show(int iMode) = 0;
    virtual Errors::Type_Error GUI_Hide() = 0;
    // The answer is in oIsVisible, not in the return value: a code of 0 says that the question was
    // answered, not that the window is hidden. isWindowHidden above returns its answer directly
    // and has no code.
    virtual Errors::Type_Error GUI_IsVisible(bool& oIsVisible) = 0;
    virtual Errors::Type_Error GUI_LiveView_Show(int iMode) = 0;
    virtual Errors::Type_Error GUI_LiveView_Hide() = 0;
    virtual Errors::Type_Error GUI_LiveView_IsVisible(bool& oIsVisible) = 0;
    // Texts come by value here and throughout the interface. QString shares its data, so the copy
    // is cheap, but an override must repeat the parameter types exactly: with a const reference
    // instead it would be another method and leave the class abstract.
    virtual Errors::Type_Error GUI_LiveView_SavePicture(QString ipicturePath, QString iPictureFormat,
                                                        int iPictureSizePercent)
        = 0;
    // Seven doubles in a row: the compiler accepts them in any order, so callers and overrides
    // have to keep this one, the place and size first, then the angle, the threshold and the
    // sensibility.
    virtual Errors::Type_Error
    GUI_LiveView_CameraFocus_Show(double iPositionX, double iPositionY, double iSizeX, double iSizeY, double iAngle,
                                  double iGradientValueThreshold, double iGradientValueSensibility)
        = 0;
    // The outputs come as current value, maximum, lower limit and flag. As the caller has preset
    // them, an implementation that fails can leave them alone and return its code.
    virtual Errors::Type_Error GUI_LiveView_CameraFocus_GetCurrentValue(double& oCurrentGradientValueThreshold,
                                                                        double& oMaximumGradientValueThreshold,
                                                                        double& oLowerLimitGradientValueThreshold,
                                                                        bool& oValueInTollerance)
        = 0;
    // The parameters match those of the focus call in number and type, but the sixth is the centre
    // of a gray value range here, not a threshold.
    virtual Errors::Type_Error GUI_LiveView_CameraAperture_Show(double iPositionX, double iPositionY, double iSizeX,
                                                                double iSizeY, double iAngle, double iGrayValueCenter,
                                                                double iGrayValueSensibility)
        = 0;
    // The order differs from the focus and homogeneous calls: the lower limit is second and the
    // upper limit third, where those two give a maximum second and the lower limit third. All are
    // double references, so a mix-up compiles.
    virtual Errors::Type_Error
    GUI_LiveView_CameraAperture_GetCurrentValue(double& oCurrentGrayValueCenter, double& oLowerLimitGrayValueCenter,
                                                double& oUpperLimitGrayValueCenter, bool& oValueInTollerance)
        = 0;
    // iFilterMode is an int between doubles. With an argument left out or moved, a double lands in
    // it and is cut to a whole number without an error: a threshold of 0.5 would arrive as filter
    // mode 0.
    virtual Errors::Type_Error GUI_LiveView_CameraHomogeneous_Show(double iPositionX, double iPositionY, double iSizeX,
                                                                   double iSizeY, double iAngle, int iFilterMode,
                                                                   double iHomogeneousValueThreshold,
                                                                   double iHomogeneousValueSensibility)
        = 0;
    // Same order of outputs as for the focus: current value, maximum, lower limit, flag.
    virtual Errors::Type_Error
    GUI_LiveView_CameraHomogeneous_GetCurrentValue(double& oCurrentHomogeneousValue, double& oMaximumHomogeneousValue,
                                                   double& oLowerLimitHomogeneousValue, bool& oValueInTollerance)
        = 0;
    virtual Errors::Type_Error GUI_LiveView_Draw_ClearAll() = 0;
    // The object name is the only handle to a drawing, since the draw calls return nothing but a
    // code. A client that wants to remove a single drawing has to keep the name it drew it with.
    virtual Errors::Type_Error GUI_LiveView_Draw_Clear(QString iObjectName) = 0;
    virtual Errors::Type_Error GUI_LiveView_Draw_Cross(QString iObjectName, double iPositionX, double iPositionY,
                                                       double iSize, double iAngle, QString iColor, int iLineSize)
        = 0;
    // Ellipse and rectangle take the same parameter list, so a change to one usually belongs in
    // the other too.
    virtual Errors::Type_Error GUI_LiveView_Draw_Ellipse(QString iObjectName, double iPositionX, double iPositionY,
                                                         double iSizeX, double iSizeY, double iAngle, QString iColor,
                                                         int iLineSize, QString iDrawMode)
        = 0;
    virtual Errors::Type_Error GUI_LiveView_Draw_Rectangle(QString iObjectName, double iPositionX, double iPositionY,
                                                           double iSizeX, double iSizeY, double iAngle, QString iColor,
                                                           int iLineSize, QString iDrawMode)
        = 0;
    // A line is given by its two end points and therefore has no size, angle or draw mode, unlike
    // the shapes above.
    virtual Errors::Type_Error GUI_LiveView_Draw_Line(QString iObjectName, double iPosition1X, double iPosition1Y,
                                                      double iPosition2X, double iPosition2Y, QString iColor,
                                                      int iLineSize)
        = 0;
    virtual Errors::Type_Error GUI_LiveView_Draw_Text(QString iObjectName, double iPositionX, double iPositionY,
                                                      QString iText, QString iColor, QString iFontName, int iTextSize)
        = 0;
    virtual Errors::Type_Error GUI_PictureView_Clear() = 0;
    virtual Errors::Type_Error GUI_PictureView_DisplayColony(int iColonyID) = 0;
    virtual Errors::Type_Error Camera_Open(QString iCameraSettings) = 0;
    virtual Errors::Type_Error Camera_Close() = 0;
    virtual Errors::Type_Error Camera_IsOpen(bool& oIsOpen) = 0;
    // Hands back no picture, only a code. ImageStitcherOperations, for one, asks the camera object
    // itself for its picture when a position is assigned.
    virtual Errors::Type_Error Camera_TakePicture() = 0;
    virtual Errors::Type_Error Camera_SavePicture(QString iPicturePath, QString iPictureFormat, int iPictureSizePercent)
        = 0;
    virtual Errors::Type_Error Camera_LoadPicture(QString iPicturePath) = 0;

    // Settings selection dialogs.
    virtual Errors::Type_Error Settings_SelectCameraSettings(QString iDefaultCameraSettings, QString& oCameraSettings)
        = 0;
    // The default and the choice are separate parameters, so the caller still has its default when
    // the dialog gives no choice.
    virtual Errors::Type_Error Settings_SelectColonySettings(QString iDefaultColonySettings, QString& oColonySettings)
        = 0;
    virtual Errors::Type_Error Settings_SelectImageStitcherSettings(QString iDefaultColonySettings,
                                                                    QString& oColonySettings)
        = 0;

    // Colony analysis.
    virtual Errors::Type_Error AnalyseColonies_Start(QString iColonySettings) = 0;
    virtual Errors::Type_Error AnalyseColonies_Stop() = 0;
    virtual Errors::Type_Error AnalyseColonies_Reset() = 0;
    // A client polls this after a start; the return value is the code of the query, and oRunning
    // alone tells whether the analysis still runs.
    virtual Errors::Type_Error AnalyseColonies_CheckRunning(bool& oRunning) = 0;
    virtual Errors::Type_Error AnalyseColonies_GetLLDPosition(bool i_blnSelectByOperator, int i_intChannelNumber,
                                                              double& o_fltPositionX_mm, double& o_fltPositionY_mm)
        = 0;
    virtual Errors::Type_Error AnalyseColonies_SetAgarHeight(double i_fltAgarHeightRelativeToReferencePlane_mm) = 0;
    virtual Errors::Type_Error AnalyseColonies_UserEditColonies() = 0;
    virtual Errors::Type_Error AnalyseColonies_SaveResult(bool iAsynchronPictureSave, QString iRackBarcode,
                                                          QString iDescription, int& oRackID)
        = 0;
    // As AnalyseColonies_SaveResult, with the identifier of a stitcher result placed before the
    // output. ImageStitcher_SaveResult gives that identifier out, and ImageStitcherOperations sets
    // it to -1 when nothing was stored, so check it before passing it on.
    virtual Errors::Type_Error AnalyseColonies_SaveResultWithImageStitcher(bool iAsynchronPictureSave,
                                                                           QString iRackBarcode, QString iDescription,
                                                                           int iImageStitcherID, int& oRackID)
        = 0;
    // Belongs to saves made with iAsynchronPictureSave set: their pictures may still be on their
    // way when the save has returned.
    virtual Errors::Type_Error AnalyseColonies_SaveResult_CheckAsynchronSaveFinish(bool& oFinish) = 0;
    // bool and int convert into each other silently, so the order of the last three matters: 50
    // and true swapped in for cropped and size would compile and ask for a cropped picture at 1
    // percent.
    virtual Errors::Type_Error AnalyseColonies_ExportRackPicture(int iRackID, bool iAsynchronPictureSave,
                                                                 QString ipicturePath, QString iPictureFormat,
                                                                 bool iPictureCropped, int iPictureSizePercent,
                                                                 bool iAnalyserDrawings)
        = 0;
    virtual Errors::Type_Error AnalyseColonies_ExportColonyResults(int i_intRackID, QString i_strReportPathName,
                                                                   QString i_strReportFormat)
        = 0;
    // The rack IDs come as variants whose types are known only at run time. QVariant::toInt gives
    // 0 for an entry it cannot convert, so its ok flag is needed to tell that from a real 0.
    virtual Errors::Type_Error AnalyseColonies_ExportToZipArchive(QVariantList i_arrintRackIDs, QString i_strFilename,
                                                                  bool i_blnAppend)
        = 0;

    // Image stitcher.
    virtual Errors::Type_Error ImageStitcher_AssignPicturePosition(int pictureIndex) = 0;
    // The positions have to be filled first: the start answers 212 unless six pictures were
    // placed.
    virtual Errors::Type_Error ImageStitcher_Start(QString iImageStitcherSettings) = 0;
    virtual Errors::Type_Error ImageStitcher_Start2(QString iImageStitcherSettings,
                                                    double i_fltAgarHeightBasedOnReferecePoints_mm)
        = 0;
    // In ImageStitcherOperations a stop keeps the placed pictures for another start, while a reset
    // forgets them.
    virtual Errors::Type_Error ImageStitcher_Stop() = 0;
    virtual Errors::Type_Error ImageStitcher_Reset() = 0;
    // ImageStitcherOperations also answers true while pictures for an operator's command are still
    // being read, before any stitching has begun.
    virtual Errors::Type_Error ImageStitcher_CheckRunning(bool& oRunning) = 0;
    // The identifier may be written only when the pictures have been saved as part of a waiting
    // call, so the variable behind oImageStitcherID has to live as long as that call.
    virtual Errors::Type_Error ImageStitcher_SaveResult(bool iAsynchronPictureSave, QString iRackBarcode,
                                                        QString iDescription, bool iSaveInputPictures,
                                                        bool iSaveOutputPicture, int& oImageStitcherID)
        = 0;
    virtual Errors::Type_Error ImageStitcher_SaveResult_CheckAsynchronSaveFinish(bool& oFinish) = 0;
    virtual Errors::Type_Error ImageStitcher_ExportRackPicture(int iRackID, bool iAsynchronPictureSave,
                                                               QString ipicturePath, QString iPictureFormat,
                                                               bool iPictureCropped, int iPictureSizePercent)
        = 0;

    // Database queries. Rows and the hand-out go out as records; COM_Class hands their fields
    // to the client.
    virtual Errors::Type_Error Database_GetZelvorinRack(int iRackID, DatabaseQueries::Rack& oRack) = 0;
    virtual Errors::Type_Error Database_SetZelvorinRack_Field_Description(int iRackID, QString iDescription) = 0;
    // The answer is a list, where the container lookups by number and by name give a single ID:
    // callers have to handle an empty list and more than one rack.
    virtual Errors::Type_Error Database_GetZelvorinRackID_By_RackBarcode(QString iRackBarcode,
                                                                         QVariantList& o_arrintRackID)
        = 0;
    virtual Errors::Type_Error Database_SetZelvorinRack_Field_ImageStitcherID(int iRackID, int iImageStitcherID) = 0;
    virtual Errors::Type_Error Database_SelectZelvorinRack(int& o_intRackID) = 0;
    virtual Errors::Type_Error Database_GetZelvorinContainerID_By_ContainerNumber(int iRackID, int iContainerNumber,
                                                                                  int& oContainerID)
        = 0;
    virtual Errors::Type_Error Database_GetZelvorinContainer(int iContainerID,
                                                             DatabaseTableZelvorinContainer::Dataset& oContainer)
        = 0;
    // Same parameters and record as the call above, so only the name separates the two and the
    // compiler cannot notice the wrong one.
    virtual Errors::Type_Error Database_GetZelvorinContainer2(int iContainerID,
                                                              DatabaseTableZelvorinContainer::Dataset& oContainer)
        = 0;
    virtual Errors::Type_Error Database_SetZelvorinContainer_Field_Description(int iContainerID, QString iDescription)
        = 0;
    virtual Errors::Type_Error Database_GetZelvorinContainerID_By_ContainerName(int iRackID, QString iContainerName,
                                                                                int& oContainerID)
        = 0;
    virtual Errors::Type_Error Database_GetZelvorinColonyCount(int i_intRackID, int i_intContainerNumber,
                                                               int& o_intColonyCount)
        = 0;
    // The channel number stands before the container number, although the container lookup above
    // takes the container straight after the rack. All four inputs are ints, so swapped values
    // compile.
    virtual Errors::Type_Error
    Database_GetZelvorinColonyPosition_By_ColonyNumber(int iRackID, int iChannelNumber, int iContainerNumber,
                                                       int iColonyNumber, int& oColonyID, double& oPositionX_mm,
                                                       double& oPositionY_mm, double& oLoadingTotal_pct)
        = 0;
    virtual Errors::Type_Error Database_GetZelvorinContainerIDs(int i_intRackID, QVariantList& o_arrintContainerIDs)
        = 0;
    virtual Errors::Type_Error Database_GetZelvorinColonyIDs_IsGoodColony(int i_intContainerID,
                                                                          QVariantList& o_arrintColonyIDs)
        = 0;
    virtual Errors::Type_Error Database_GetZelvorinColonyIDs_IsExcludedColony(int i_intContainerID,
                                                                              QVariantList& o_arrintColonyIDs)
        = 0;
    virtual Errors::Type_Error Database_RetrieveColonyPositions(
        int i_intRackID, QVariantList i_arrintContainerToMaximumColoniesToPipette, QString i_strChannelPattern,
        ColonyPickList::HandOut& oHandOut)
        = 0;
    // The sort mode sits between the container list and the channel pattern, not at the end. Both
    // variants fill the same HandOut record, so the caller can pass the result on in one way.
    virtual Errors::Type_Error Database_RetrieveColonyPositions2(
        int i_intRackID, QVariantList i_arrintContainerToMaximumColoniesToPipette, int i_intSortMode,
        QString i_strChannelPattern, ColonyPickList::HandOut& oHandOut)
        = 0;
    // A row that was not read stays not valid: the client's outputs keep their values.
    virtual Errors::Type_Error Database_GetZelvorinColonyProperties(int i_intColonyID,
                                                                    DatabaseTableZelvorinColony::Dataset& oColony)
        = 0;
    // The state is a bare int: this signature neither names the values nor limits them.
    virtual Errors::Type_Error Database_SetZelvorinColonyPickingState(int i_intColonyID, int i_intPickingState) = 0;
    virtual Errors::Type_Error Database_SetZelvorinColony_Field_Description(int i_intColonyID, QString i_strDescription)
        = 0;

    // Instrument channel offsets.
    virtual Errors::Type_Error Instrument_GetChannelOffset(int i_intChannelNumber, double& o_fltOffsetX_mm,
                                                           double& o_fltOffsetY_mm)
        = 0;
    // Takes the offsets in the order in which the getter gives them, X before Y and both in
    // millimetres, so a pair that was read can be written back unchanged.
    virtual Errors::Type_Error Instrument_SetChannelOffset(int i_intChannelNumber, double i_fltOffsetX_mm,
                                                           double i_fltOffsetY_mm)
        = 0;
};

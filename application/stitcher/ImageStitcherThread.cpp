/*
 * Runs one stitching job as a chain of steps in which each step returns the next state. Operations
 * called by the page copy their inputs into members and then start the run, and the steps read
 * those members on the worker thread. Picture, view and index of the current position move
 * together from picture to picture, while the crosses collect in a list that the final stitch
 * consumes. Failures go into the run error, which decides the closing state text and what a later
 * status query returns. Drawing and reports go through the page and its viewers, and a missing
 * viewer skips the drawing but not the search.
 */
#include "ImageStitcherThread.h"

#include "Automation_Call.h"
#include "IImageStitcherPage.h"
#include "PictureCrossSearch.h"
#include "PictureStitching.h"

#include <Halcon_Helper.h>
#include <Hobject_View_Gui.h>
#include <LabwareGrid.h>
#include <ModelMatching.h>
#include <ModelMatching_Analyse_CreateModel.h>
#include <ModelMatching_Analyse_SearchModel.h>
#include <ModelMatching_ModelPicture.h>
#include <PictureUnitConverter.h>

#include <Halcon.h>

#include <QCoreApplication>

#include <mutex>

namespace {

// Shared by the create worker, the search worker on the live cross model and the search worker on
// the snapshot.
const QString kWorkerName = QStringLiteral("modelmatching.referenceposition");
const QString kPictureNormal = QStringLiteral("HalconPicture_Stitcher_Normal.");
const QString kPictureFiltered = QStringLiteral("HalconPicture_Stitcher_Filtered.");
const QString kBackground = QStringLiteral(".Background");
const QString kObjectCross = QStringLiteral("HalconObject_Stitcher_Cross.");
const QString kObjectFiltered = QStringLiteral("HalconObject_Stitcher_Filtered.");
// Built from kObjectCross, so it must stay below it: constants in one source file are initialised
// in the order they are written.
const QString kModelPrefix = kObjectCross + QStringLiteral("Model.");
const QString kSearchAreaPrefix = kObjectCross + QStringLiteral("SearchArea.");

// Shows picture as both background layers of the viewer.
void setBackground(Hobject_View_Gui* view, const Halcon::Hobject& picture)
{
    view->setPicture(picture, kPictureNormal + kBackground, false);
    view->setPicture(picture, kPictureFiltered + kBackground, false);
}

} // namespace

// The snapshot facade gets the address of m_snapshotSettings, so that member is declared before it
// and outlives it; the snapshot's picture and search worker are declared after it and go first.
// The thread starts on the last line because its steps use the members set up above.
ImageStitcherThread::ImageStitcherThread(IImageStitcherPage* page, const AppSettingsData& appSettings,
                                         const ImageStitcherSettingsData& settings, ModelMatching* crossModel,
                                         QObject* parent)
    : StepWorker_Thread(StateFinish, parent)
    , m_page(page)
    , m_crossModel(crossModel)
    , m_appSettings(appSettings)
    , m_settings(settings)
{
    Hobject_View_Gui* modelView = m_page->getHobjectView();
    m_createWorker = new ModelMatching_Analyse_CreateModel(m_crossModel, kWorkerName, modelView, this);
    m_searchWorker = new ModelMatching_Analyse_SearchModel(m_crossModel, kWorkerName, modelView, this);
    m_snapshotModel = std::make_unique<ModelMatching>(QStringLiteral("CrossModelSnapshot"), &m_snapshotSettings);
    m_snapshotSearch = std::make_unique<ModelMatching_Analyse_SearchModel>(m_snapshotModel.get(), kWorkerName, modelView);
    m_view = m_page->getPictureViews().value(0, nullptr);
    start(QThread::NormalPriority);
}

ImageStitcherThread::~ImageStitcherThread()
{
    // The thread has to end before anything is deleted, since a running step may still be using
    // the workers, the snapshot or the lists.
    endThread();
    delete m_createWorker;
    delete m_searchWorker;
}

// ---- Operations of the page (GUI thread) -----------------------------------------------------

void ImageStitcherThread::takeInputs(const AppSettingsData& appSettings, const ImageStitcherSettingsData& settings)
{
    m_appSettings = appSettings;
    m_settings = settings;
    // Fills the factor through its reference parameter. Both callers have checked
    // distancesUsable() before they get here.
    settings.crossToAgarFactor(m_crossToAgarFactor);
    {
        // The snapshot facade works on this very settings object through its pointer, so the copy
        // is made under that facade's lock. The inner block releases the lock before the new
        // template source is made on the same facade.
        const std::unique_lock<QMutex> lock = m_snapshotModel->LockSettings();
        m_snapshotSettings = settings.CrossModel;
    }
    // A fresh template source: one without a template must not keep the previous one.
    m_snapshotPicture = std::make_unique<ModelMatching_ModelPicture>(m_snapshotModel.get(), QStringLiteral("modelmatching"),
                                                                     false);
    // The model comes from the search worker the live facade has at this moment. Without a facade
    // or a worker the snapshot gets null, which replaces the model of the previous run.
    ModelMatching_Analyse_SearchModel* searcher = m_crossModel ? m_crossModel->GetSearchWorker() : nullptr;
    m_snapshotSearch->SetModel(searcher ? searcher->GetModel() : nullptr);
    if (m_crossModel) {
        const Halcon::Hobject modelPicture = m_crossModel->GetModelPictureCopy();
        if (!modelPicture.IsEmpty())
            m_snapshotPicture->SetModelPicture(modelPicture);
    }
}

Errors::Type_Error ImageStitcherThread::Start(const AppSettingsData& appSettings,
                                              const ImageStitcherSettingsData& settings,
                                              const QList<Halcon::Hobject>& pictures)
{
    // Refusals come before any member is written, so a busy worker keeps the inputs it is running
    // on.
    if (!isIdle())
        return ErrorInProgress;
    if (!settings.distancesUsable())
        return ErrorParameter;
    // Inputs first, then the state, then the wake-up: the worker reads them only after that.
    takeInputs(appSettings, settings);
    // These pictures stay held after the run, and StartWithSettings works on them again.
    m_pictures = pictures;
    startRun(StateStart);
    return 0;
}

Errors::Type_Error ImageStitcherThread::StartWithSettings(const AppSettingsData& appSettings,
                                                          const ImageStitcherSettingsData& settings)
{
    // Checked before the restart is requested, so unusable distances do not stop the job that is
    // running.
    if (!settings.distancesUsable())
        return ErrorParameter;
    // The new run follows the one it stops; the GUI thread goes on meanwhile.
    const bool accepted = restartWhenIdle([this, appSettings, settings] {
        // This may run after StartWithSettings has returned, which is why the lambda holds its own
        // copies of both settings. m_pictures is left alone, so the new run uses the pictures of
        // the last Start.
        takeInputs(appSettings, settings);
        startRun(StateStartWithSettings);
    });
    return accepted ? Errors::Type_Error(0) : ErrorAborted;
}

Errors::Type_Error ImageStitcherThread::Reset(Automation_Call* call)
{
    // The clearing is passed on as a continuation, so it follows the stop instead of racing with a
    // step that still draws. If the stop reports an error, that code is handed on and error, views
    // and text stay as they are.
    return Errors::Type_Error(Automation_Call::then(call, Stop(call), [this](int code) {
        if (code != 0)
            return code;
        setRunError(0);
        m_page->clearAllViews(true);
        m_page->emitReset();
        m_page->emitStateSetText(QString());
        return 0;
    }));
}

Errors::Type_Error ImageStitcherThread::CheckRunning(bool& running)
{
    // An error recorded during a run is held back until the worker is idle. After a run that
    // missed a cross, for example, running is false and the result can be 201; during that run it
    // is 0.
    running = !isIdle();
    return running ? Errors::Type_Error(0) : runError();
}

// ---- Step machine (worker thread) --------------------------------------------------------------

void ImageStitcherThread::setStateText(const QString& text)
{
    m_page->emitStateSetText(text);
}

// A full run goes 1, 3, then 4, 5, 6, 7 for each picture, then 8 and back to 0. With two pictures
// that is 1, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 0. In define-model mode it goes 1, 3, 9, 10, 8, 0. A
// new state needs a case here, or the run fails with ErrorGeneral.
qint32 ImageStitcherThread::step(qint32 state)
{
    switch (state) {
    case StateStart:
        return StepStart(true);
    case StateStartWithSettings:
        return StepStart(false);
    case StatePrepare:
        return StepPrepare();
    case StateShowPicture:
        return StepShowPicture();
    case StateNoWork:
        return StateFindCrosses;
    case StateFindCrosses:
        return StepFindCrosses();
    case StateNextPictureOrStitch:
        return StepNextPictureOrStitch();
    case StateFinish:
        return StepFinish();
    case StateShowModelPicture:
        return StepShowModelPicture();
    case StateCreateModel:
        return StepCreateModel();
    default:
        return failWith(ErrorGeneral);
    }
}

// Both kinds of start meet in StatePrepare; they differ just in whether the views are cleared
// first.
qint32 ImageStitcherThread::StepStart(bool clearViews)
{
    m_page->emitAnalyserStarted();
    setStateText(tr("Start image stitching..."));
    if (clearViews) {
        m_page->clearAllViews(false);
        m_page->updateAllViews(true);
    }
    return StatePrepare;
}

qint32 ImageStitcherThread::StepPrepare()
{
    m_page->removeObjectsFromAllViews(QString(), false);
    m_page->removePicturesFromAllViews(kPictureFiltered, false);
    m_page->emitReset();
    if (Hobject_View_Gui* modelView = m_page->getHobjectView()) {
        modelView->removeObjects(QString(), false);
        modelView->removePictures(kPictureFiltered, false);
        if (m_crossModel)
            setBackground(modelView, m_crossModel->GetModelPictureCopy());
        modelView->updateView(true);
    }
    // The mode is read from the live cross model when this step runs, not from the snapshot, and
    // it decides between model creation and stitching.
    const int mode = m_crossModel ? m_crossModel->GetMode() : 0;
    m_page->updateAllViews(true);
    if (mode == ModelMatching::Mode_DefineModel)
        return StateShowModelPicture;
    // Without a template source there is no cross model to search with.
    if (mode != ModelMatching::Mode_Analyse)
        return failWith(ErrorNoCrossModel);
    // Fewer pictures than a full set are let through: their crosses are still searched and shown,
    // and the stitch is judged at the end. An empty list or one that is too long stops here.
    if (m_pictures.isEmpty() || m_pictures.size() > PictureStitching::PicturesCount)
        return failWith(ErrorPictureCount);
    // StepFindCrosses appends, so results left from an earlier run on the same pictures would
    // shift the pairs.
    m_crosses.clear();
    m_tiles.clear();
    setCurrentPicture(0);
    return StateShowPicture;
}

// Keeps index, picture and viewer in step. An index outside a list gives an empty picture or a
// null viewer rather than an invalid access.
void ImageStitcherThread::setCurrentPicture(int index)
{
    m_index = index;
    m_picture = m_pictures.value(index);
    m_view = m_page->getPictureViews().value(index, nullptr);
}

qint32 ImageStitcherThread::StepShowPicture()
{
    if (m_view) {
        m_view->removeObjects(QString(), false);
        setBackground(m_view, m_picture);
        m_view->updateView(true);
    }
    return StateNoWork;
}

qint32 ImageStitcherThread::StepFindCrosses()
{
    // Protects the access to ReferencePoints below; m_index is -1 until a run has chosen its first
    // picture.
    if (m_index < 0 || m_index >= PictureStitching::PicturesCount)
        return StateFinish;
    const ImageStitcherSettingsData::PictureSearchAreas& areas = m_settings.ReferencePoints[size_t(m_index)];
    PictureCross cross0;
    PictureCross cross1;
    // The return codes are not needed here. Both crosses are reported and appended even after a
    // failure, so the list holds two entries per picture in picture order: picture index 2, point
    // index 1 lies at 2 * 2 + 1 = 5.
    FindPictureCross(true, m_index, 0, areas.Area1, cross0);
    FindPictureCross(true, m_index, 1, areas.Area2, cross1);
    m_page->emitAddPictureCrosses(m_index, m_picture, cross0, cross1);
    m_crosses.append(cross0);
    m_crosses.append(cross1);
    return StateNextPictureOrStitch;
}

// Has three ways to fail. A search that returns an error ends at once, with the code also in
// cross.errorCode. A search that runs but finds nothing sets ErrorCrossNotFound on the run and
// returns 0. A cross that is found but fails its evaluation has its contour drawn before that
// error is returned. Without a view the same search runs and nothing is drawn.
Errors::Type_Error ImageStitcherThread::FindPictureCross(bool draw, int pictureIndex, int pointIndex,
                                                         const SearchAreaSettings& area, PictureCross& cross)
{
    cross.pictureIndex = pictureIndex;
    cross.pointIndex = pointIndex;
    int width = 0, height = 0;
    Halcon_Helper::GetImageSize(m_picture, width, height);
    PictureUnitConverter units(m_picture);
    const Halcon::Hobject region = pictureIndex >= 0 ? GenerateRotatedRectangleContour(&units, area.PosX, area.PosY,
                                                                                      area.SizeX, area.SizeY, area.Angle)
                                                     : Halcon::Hobject();
    Hobject_View_Gui* const view = draw ? m_view : nullptr;
    if (view) {
        // Object names count from 0 and the caption from 1: the area named with 2.0 is labelled
        // "Picture 3: Point 1".
        view->addObject(region, QStringLiteral("light blue"), QStringLiteral("margin"), 1,
                        kSearchAreaPrefix + QStringLiteral("%1.%2.").arg(pictureIndex).arg(pointIndex), false, true);
        double x = 0.0, y = 0.0;
        RotatedRectanglePoint(view, 0, 1, 1, area.PosX, area.PosY, area.SizeX, area.SizeY, 0.0, 0.0, area.Angle, x, y);
        view->addText(tr("Picture %1: Point %2").arg(pictureIndex + 1).arg(pointIndex + 1), x, y,
                      QStringLiteral("cadet blue"), "Arial", 6,
                      kSearchAreaPrefix + QStringLiteral("Text.%1.%2").arg(pictureIndex).arg(pointIndex), false, false);
    }

    ModelMatchingSearchResult result;
    // m_crossModel is tested only for presence; the search itself runs on the snapshot.
    const Errors::Type_Error code =
        m_crossModel ? m_snapshotModel->SearchModel(PictureCrossSearch::searchParameters(m_picture, region), result)
                     : ErrorNoCrossModel;
    if (code != 0) {
        setRunError(code);
        cross.errorCode = code;
        setStateText(tr("%1.").arg(Errors::getErrorText(code)));
        return code;
    }
    // Evaluated before Found is looked at, but its code counts only once a cross was found, so a
    // miss is reported as ErrorCrossNotFound and not as an evaluation error.
    const Errors::Type_Error evaluated =
        PictureCrossSearch::evaluate(result, m_crossToAgarFactor, width, height, cross);
    if (view)
        view->addObject(result.SearchPicture, QString(), QString(), 0,
                        kObjectFiltered + QStringLiteral("ReferencePosition.SearchArea."), false, false);
    if (!result.Found) {
        setRunError(ErrorCrossNotFound);
        setStateText(tr("%1!").arg(Errors::getErrorText(ErrorCrossNotFound)));
        return 0;
    }
    if (view)
        view->addObject(cross.hobjContour, QStringLiteral("orange"), QStringLiteral("margin"), 1,
                        cross.name + QStringLiteral("Contour"), false, false);
    if (evaluated != 0) {
        setRunError(evaluated);
        setStateText(tr("%1!").arg(Errors::getErrorText(evaluated)));
        return evaluated;
    }
    if (view) {
        // Adds a mark only if HALCON could create its contour, so a failed mark is left out
        // without affecting the result.
        const auto addCross = [&](double row, double col, const char* colour, const QString& part) {
            Halcon::Hobject mark;
            if (Halcon::gen_cross_contour_xld(&mark, row, col, 10.0, 0.0) == Halcon::kSuccess)
                view->addObject(mark, QLatin1String(colour), QStringLiteral("margin"), 1, cross.name + part, false,
                                false);
        };
        addCross(cross.rowCenter, cross.colCenter, "red", QStringLiteral("Center"));
        addCross(cross.rowCenterOnAgar, cross.colCenterOnAgar, "green", QStringLiteral("CenterOnAgar"));
        view->addObject(PictureCrossSearch::cutLine(cross, width, height), QStringLiteral("gray"),
                        QStringLiteral("margin"), 1, cross.name + QStringLiteral("CutLine"), false, false);
    }
    return 0;
}

qint32 ImageStitcherThread::StepNextPictureOrStitch()
{
    // With six pictures, indices 0 to 4 move on to the next one and index 5 goes on to the stitch,
    // which runs within this same step.
    if (!m_pictures.isEmpty() && m_index < m_pictures.size() - 1) {
        setCurrentPicture(m_index + 1);
        return StateShowPicture;
    }
    return StitchPictures();
}

qint32 ImageStitcherThread::StitchPictures()
{
    // An error already recorded, such as a missed cross, is kept as the cause. Only a run without
    // one gets a code here: ErrorPictureCount for an incomplete set, otherwise ErrorCrossNotFound.
    if (!PictureStitching::canStitch(m_pictures, m_crosses)) {
        // A run that ends without a stitched picture never reports success.
        if (runError() == 0)
            return failWith(m_pictures.size() != PictureStitching::PicturesCount ? ErrorPictureCount
                                                                                 : ErrorCrossNotFound);
        return StateFinish;
    }
    Halcon::Hobject stitched;
    // The order matters: layoutTiles fills m_tiles, and tilePictures is called only if that
    // succeeded.
    if (!PictureStitching::layoutTiles(m_pictures, m_crosses, m_tiles)
        || PictureStitching::tilePictures(m_tiles, stitched) != Halcon::kSuccess)
        return failWith(ErrorCrossNotFound);

    PictureStitching::drawTiles(m_tiles, m_crosses, m_page->getPictureViews(), m_page->getResultView());
    // Moves the picture's centre into the stitched picture. With halves of 500 rows and 600
    // columns and offsets of 20 and 1000, the axis is reported at row 520, column 1600.
    for (const ImageStitcherTile& tile : m_tiles)
        m_page->emitAddOpticalAxis(tile.index, tile.halfHeight + tile.rowOffset, tile.halfWidth + tile.colOffset);
    m_page->emitAddStitchedPicture(stitched);
    return StateFinish;
}

qint32 ImageStitcherThread::StepFinish()
{
    // After an error the text set by the failing step is left standing.
    if (runError() == 0)
        setStateText(tr("Done!"));
    m_page->emitAnalyserStopped();
    if (m_view)
        m_view->updateView(false);
    // Called on the worker thread, so it handles events pending for that thread, not those of the
    // GUI thread.
    QCoreApplication::processEvents();
    return StateIdle;
}

qint32 ImageStitcherThread::StepShowModelPicture()
{
    setStateText(tr("Start model creation..."));
    if (Hobject_View_Gui* modelView = m_page->getHobjectView()) {
        setBackground(modelView, m_crossModel ? m_crossModel->GetModelPictureCopy() : Halcon::Hobject());
        modelView->updateView(true);
    }
    return StateCreateModel;
}

qint32 ImageStitcherThread::StepCreateModel()
{
    setStateText(tr("Model creation 'Cross position' ..."));
    ModelMatchingCreateResult result;
    // Creation works on the live facade, not on the snapshot, so the snapshot of this run does not
    // follow it. A later run copies from the live facade again in takeInputs.
    const Errors::Type_Error code = m_crossModel
        ? m_crossModel->CreateModel(PictureCrossSearch::createParameters(), result)
        : ErrorNoCrossModel;
    Hobject_View_Gui* modelView = m_page->getHobjectView();
    if (code != 0) {
        // The ROI contours are drawn on failure too, which shows the operator the region the
        // attempt was made with; template picture and model contour are added only on success.
        if (modelView) {
            modelView->addObject(result.RoiContours, QStringLiteral("yellow"), QStringLiteral("margin"), 1,
                                 kModelPrefix + QStringLiteral("ROI."), false, false);
            modelView->updateView(true);
        }
        setRunError(code);
        setStateText(tr("%1.").arg(Errors::getErrorText(code)));
        return StateFinish;
    }
    if (modelView) {
        modelView->addObject(result.ModelPicture, QString(), QString(), 0, kObjectFiltered, false, false);
        modelView->addObject(result.RoiContours, QStringLiteral("yellow"), QStringLiteral("margin"), 1,
                             kModelPrefix + QStringLiteral("ROI."), false, false);
        modelView->addObject(result.ModelContour, QStringLiteral("yellow"), QStringLiteral("margin"), 1,
                             kModelPrefix + QStringLiteral("Contour."), false, false);
        modelView->updateView(true);
    }
    return StateFinish;
}

/*
 * Runs the colony analysis of one picture as a step machine on a worker thread. The page's calls
 * store the picture and settings and start a run; step() then leads from preparing the picture
 * through colour filter and threshold to a loop over the containers, each passing search area,
 * margins and properties. Containers may be measured ahead on a pool, but their results are handed
 * over in container order. The steps read the member pictures and settings without a lock, so
 * these may be replaced only while the worker is idle. An error given to SetError is stored and
 * leads to the finish step.
 */
#include "ColonyAnalyserThread.h"

#include "Automation_Call.h"
#include "CalculateColorThresholdLimits.h"
#include "ColonySettings.h"
#include "CorrectionInfo.h"
#include "HalconFunctions.h"
#include "Halcon_Helper.h"
#include "IColonyAnalyserHost.h"
#include "LabwareGrid.h"
#include "PictureUnitConverter.h"

#include <Halcon.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutexLocker>

#include <cmath>

namespace {

// 180 divided by pi; an angle in degrees divided by this gives radians, so 90 becomes about
// 1.5708.
constexpr double kDegreesPerRadian = 57.295779513082;

// Application error codes of the worker.
constexpr Errors::Type_Error kGeneralError = 3;
// Also the answer of Reanalyse and CheckRunning while the stored picture size is 0.
constexpr Errors::Type_Error kNoPicture = 102;
constexpr Errors::Type_Error kParameter = 104;
constexpr Errors::Type_Error kUnusableColorImage = 103;
constexpr Errors::Type_Error kIncorrectSettings = 152;
constexpr Errors::Type_Error kExpectColorPicture = 131;

// StepPreparePicture addresses the preprocessed and colour pictures by the part of these names
// before "Background.", so a renamed picture has to be changed there too.
const QString kPictureNormal = QStringLiteral("HalconPicture_Colonies_Normal.Background.");
const QString kPicturePreprocessed = QStringLiteral("HalconPicture_Colonies_Preprocessed.Background.");
const QString kPictureColorPreprocessed = QStringLiteral("HalconPicture_Colonies_Color_Preprocessed.Background.");
const QString kPictureRed = QStringLiteral("HalconPicture_Colonies_Color_Red.Background.");
const QString kPictureGreen = QStringLiteral("HalconPicture_Colonies_Color_Green.Background.");
const QString kPictureBlue = QStringLiteral("HalconPicture_Colonies_Color_Blue.Background.");
const QString kPictureHue = QStringLiteral("HalconPicture_Colonies_Color_Hue.Background.");
const QString kPictureSaturation = QStringLiteral("HalconPicture_Colonies_Color_Saturation.Background.");
const QString kPictureIntensity = QStringLiteral("HalconPicture_Colonies_Color_Intensity.Background.");
const QString kSearchAreaName = QStringLiteral("HalconObject_Colonies_SearchArea.Area.");
const QString kContainerAreaName = QStringLiteral("HalconObject_Colonies_SearchArea.Area.%1.");
const QString kContainerTextPrefix = QStringLiteral("HalconObject_Colonies_SearchArea.Text");

// Goes through nanoseconds to keep fractions of a millisecond: 1500000 ns gives 1.5, where
// elapsed() would give 1.
double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1.0e6;
}

} // namespace

ColonyAnalyserThread::ColonyAnalyserThread(IColonyAnalyserHost* host, const AppSettingsData* appSettings,
                                           const ColonySettingsData* settings, QObject* parent)
    : StepWorker_Thread(StateFinish, parent)
    , m_host(host)
{
    // Either record may be null; the member then keeps its default values. The host is used below
    // without a check and must not be null.
    if (appSettings)
        m_appSettings = *appSettings;
    if (settings)
        m_settings = *settings;

    IHalconView* view = m_host->halconView();
    m_referencePointSearch.init(view, m_host->imageRefPointsTable());
    // The worker's own engines draw straight into the host's view and get this thread as their
    // partner for contours, cancelling and texts. The properties engine is given the margin
    // engine, because it works on the margins found there.
    m_marginAnalysis.init(view, this, &m_plateCoordinates, this, this);
    m_marginAnalysis.setDeferredRelease(&m_release);
    m_propertiesAnalysis.init(view, m_host->imageColoniesTable(), this, &m_plateCoordinates, &m_marginAnalysis,
                              this);
    m_propertiesAnalysis.setDeferredRelease(&m_release);
    m_propertiesAnalysis.setSettings(&m_settings);

    // Started last: the new thread may call step() at once, and the engines must be set up by
    // then.
    start(QThread::NormalPriority);
}

ColonyAnalyserThread::~ColonyAnalyserThread()
{
    // The thread calls step() on this object, so it is ended here while the members still exist.
    // In the base destructor that override would already be gone.
    endThread();
}

// ---- Operations of the page (GUI thread) -----------------------------------------------------

Errors::Type_Error ColonyAnalyserThread::validateSettings(const ColonySettingsData& settings) const
{
    QString message;
    if (!ColonySettings::validate(settings, message))
        return kIncorrectSettings;
    return 0;
}

Errors::Type_Error ColonyAnalyserThread::Analyse(const AppSettingsData& appSettings,
                                                 const ColonySettingsData& settings, const Halcon::Hobject& picture)
{
    // A run in progress reads the members replaced below, so a second picture is refused instead
    // of queued.
    if (!isIdle())
        return ErrorInProgress;
    if (const Errors::Type_Error code = validateSettings(settings); code != 0)
        return code;

    // The size is fetched before a member is touched. A picture that fails here leaves the former
    // picture and settings in place, and Reanalyse can still use them.
    int width = 0;
    int height = 0;
    if (const Errors::Type_Error code = Halcon_Helper::GetImageSize(picture, width, height); code != 0)
        return code;

    // Inputs first, then the state, then the wake-up: the worker reads them only after that.
    m_picture = picture;
    // The two sizes double as the sign that a picture is loaded: 0 means there is none, which
    // Reanalyse and CheckRunning test.
    m_width.store(width);
    m_height.store(height);
    m_appSettings = appSettings;
    m_settings = settings;
    m_propertiesAnalysis.setSettings(&m_settings);
    startRun(StateStart);
    return 0;
}

Errors::Type_Error ColonyAnalyserThread::Reanalyse(const AppSettingsData& appSettings,
                                                   const ColonySettingsData& settings)
{
    if (m_width.load() == 0 || m_height.load() == 0)
        return kNoPicture;
    // Checked before the restart is requested, so wrong settings do not stop a run that is under
    // way.
    if (const Errors::Type_Error code = validateSettings(settings); code != 0)
        return code;
    // The new run follows the one it stops; the GUI thread goes on meanwhile.
    const bool accepted = restartWhenIdle([this, appSettings, settings] {
        // Runs later than the call itself, which is why the lambda captures copies of both records
        // and not references. m_picture stays as it is, since this run works on the same picture
        // again.
        m_appSettings = appSettings;
        m_settings = settings;
        m_propertiesAnalysis.setSettings(&m_settings);
        startRun(StateRestart);
    });
    return accepted ? Errors::Type_Error(0) : ErrorAborted;
}

Errors::Type_Error ColonyAnalyserThread::CheckRunning(bool& running)
{
    running = false;
    if (m_width.load() == 0 || m_height.load() == 0)
        return kNoPicture;
    // The returned code is the stored error of the run, apart from the running flag: after a
    // failed run the caller gets false together with that error.
    running = !isIdle();
    return runError();
}

Errors::Type_Error ColonyAnalyserThread::Reset(Automation_Call* call)
{
    // The clearing is the continuation of Stop and waits for its result. If Stop reports an error,
    // that code is passed on and picture, sizes and view stay as they are.
    return Errors::Type_Error(Automation_Call::then(call, Stop(call), [this](int code) {
        if (code != 0)
            return code;
        // From here on Reanalyse and CheckRunning answer that there is no picture.
        m_width.store(0);
        m_height.store(0);
        m_picture = Halcon::Hobject();
        setRunError(0);
        m_host->viewClear(true);
        m_host->emitRackReset(Halcon::Hobject());
        setStateText(QString());
        return 0;
    }));
}

Errors::Type_Error ColonyAnalyserThread::SetAgarHeight(double heightMillimetres)
{
    // The run reads this record and the transform it rebuilds.
    if (!isIdle())
        return ErrorInProgress;
    // The height is stored with the rack, and an agar plane at the camera (or as far beyond the
    // reference plane) leaves no picture scale. Without a camera distance nothing is scaled.
    const double cameraDistance = std::fabs(m_settings.ReferencePoints.DistanceCameraToRefPointPlane);
    // The sign does not matter for the limit. With a camera distance of 300, heights of -299 and
    // 299 pass, while 300 and -300 are refused; NaN and infinity are refused even with a distance
    // of 0.
    if (!std::isfinite(heightMillimetres) || (cameraDistance > 0.0 && std::fabs(heightMillimetres) >= cameraDistance))
        return kParameter;
    // The height has to be stored before the transform is computed again, since the transform
    // depends on it.
    m_settings.ReferencePoints.DistanceRefPointPlaneToAgarPlane = heightMillimetres;
    return m_referencePointSearch.computeScaleTransform();
}

double ColonyAnalyserThread::crossSize() const
{
    // The mean of the two resolutions: 10 horizontally and 12 vertically give 11.
    const ImageRefPointsMetrics metrics = m_referencePointSearch.metrics();
    return (metrics.HorizontalResolution + metrics.VerticalResolution) * 0.5;
}

ColonyAnalyserThread::StepTimes ColonyAnalyserThread::stepTimes() const
{
    // The worker writes the times during a run, so the caller gets a copy made under the lock.
    QMutexLocker lock(&m_timesMutex);
    return m_times;
}

int ColonyAnalyserThread::thresholdHue(const Halcon::Hobject& hue, int minimum, int maximum, Halcon::Hobject& region)
{
    region = Halcon::Hobject();
    // Hue is a circle, so a minimum above the maximum is a valid range across its zero point. With
    // minimum 240 and maximum 20, the values from 20 to 240 are selected first and then inverted,
    // which leaves both ends of the scale.
    if (minimum <= maximum)
        return Halcon::threshold(hue, &region, minimum, maximum);
    // The range wraps around: everything but the values between the two limits.
    Halcon::Hobject between;
    if (const Halcon::Herror e = Halcon::threshold(hue, &between, maximum, minimum); e != Halcon::kSuccess)
        return e;
    return Halcon::complement(between, &region);
}

bool ColonyAnalyserThread::filterMaskSize(int mode, int& maskSize)
{
    // Modes count from 1, so mode 1 gives a mask of 3 and mode 4 a mask of 11. Outside 1 to 6 the
    // result is false and the mask is 0, which smoothPicture turns into an error.
    static constexpr int sizes[] = {3, 5, 7, 11, 15, 20};
    maskSize = 0;
    if (mode < 1 || mode > 6)
        return false;
    maskSize = sizes[mode - 1];
    return true;
}

// Cuts the picture down to the rotated labware rectangle. The contour is filled to a region, the
// region limits the picture's domain, and cropping shrinks the picture to the box around that
// domain. Corners outside a rotated rectangle stay in the box but not in the domain.
Errors::Type_Error ColonyAnalyserThread::cutSearchArea(Halcon::Hobject& picture, const ColonySettingsData& settings)
{
    const ColonySettingsData::LabwareData& labware = settings.Labware;
    PictureUnitConverter converter(picture);
    const Halcon::Hobject rectangle = GenerateRotatedRectangleContour(
        &converter, labware.PositionX, labware.PositionY, labware.SizeX, labware.SizeY, labware.Angle);
    Halcon::Hobject region;
    Halcon::Hobject reduced;
    Halcon::Hobject cropped;
    Halcon::Herror result = Halcon::gen_region_contour_xld(rectangle, &region, "filled");
    // Each operator needs the output of the one before it, so the first failure skips the rest and
    // its code is the one reported.
    if (result == Halcon::kSuccess)
        result = Halcon::reduce_domain(picture, region, &reduced);
    if (result == Halcon::kSuccess)
        result = Halcon::crop_domain(reduced, &cropped);
    if (result != Halcon::kSuccess) {
        HalconRecordError(result);
        return Errors::Type_Error(result);
    }
    // The caller's picture is replaced only after the whole chain succeeded; on an error it is
    // unchanged.
    picture = cropped;
    return 0;
}

// Median, then mean, as the settings ask; a failing filter is the run's error, not a silent
// pass with the unfiltered picture.
Errors::Type_Error ColonyAnalyserThread::smoothPicture(Halcon::Hobject& picture, bool median, int medianMode,
                                                       bool mean, int meanMode)
{
    int mask = 0;
    // A mode is checked only if its filter is switched on, so a wrong mode of an unused filter
    // does no harm to the run.
    if (median) {
        if (!filterMaskSize(medianMode, mask))
            return kGeneralError;
        if (const Halcon::Herror e = Halcon::median_image(picture, &picture, "circle", mask, "continued");
            e != Halcon::kSuccess) {
            HalconRecordError(e);
            return Errors::Type_Error(e);
        }
    }
    // Works on the output of the median when both are on. If the mean fails, the caller's picture
    // may therefore already be median filtered.
    if (mean) {
        if (!filterMaskSize(meanMode, mask))
            return kGeneralError;
        if (const Halcon::Herror e = Halcon::mean_image(picture, &picture, mask, mask); e != Halcon::kSuccess) {
            HalconRecordError(e);
            return Errors::Type_Error(e);
        }
    }
    return 0;
}

// ---- Containers on a pool of threads (worker thread) ------------------------------------------

qint32 ColonyAnalyserThread::containerNumber(qint32 index) const
{
    // The index counts containers in the order of the run; the number depends on the grid's size
    // and on the direction in which the positions are counted.
    const ColonySettingsData::LabwareData& labware = m_settings.Labware;
    return ContainerNumberFromIndex(index, labware.SectionsX, labware.SectionsY, labware.PositionDirection);
}

// Gives a pool engine the same inputs that StepPreparePicture and StepThreshold give the worker's
// own engine. A new input has to be added in both places, or containers would be measured
// differently on the pool. The colour pictures and regions must be finished before this runs.
void ColonyAnalyserThread::setPropertiesInputs(ColonyPropertiesAnalysis& properties)
{
    properties.setSettings(&m_settings);
    properties.setInputObjects(m_preparedPicture, m_picture);
    if (m_settings.ColorModel == ColonySettingsData::ColorModelRgb)
        properties.setThresholdRegions(m_red, m_green, m_blue);
    else if (m_settings.ColorModel == ColonySettingsData::ColorModelHsi)
        properties.setThresholdImages({m_red, m_green, m_blue, m_hue, m_saturation, m_intensity, m_hueRegion,
                                       m_saturationRegion, m_intensityRegion});
}

// Starts measuring the containers ahead on a pool if Halcon allows parallel work and there is more
// than one thread and container. On an early return no pool is started; StepSearchColonies uses
// the worker's own engines for a container the pool does not hold.
void ColonyAnalyserThread::startParallelContainers()
{
    Halcon::HTuple parallel;
    Halcon::HTuple threads;
    if (Halcon::get_system("parallelize_operators", &parallel) != Halcon::kSuccess || parallel.S() != "true"
        || Halcon::get_system("thread_num", &threads) != Halcon::kSuccess || threads.Length() != 1)
        return;
    const ColonySettingsData::LabwareData& labware = m_settings.Labware;
    const int count = labware.SectionsX * labware.SectionsY;
    if (threads.L() < 2 || count < 2)
        return;
    IHalconView* view = m_host->halconView();
    // Gives an engine pair its partners. Where the worker's engines get this thread, the host's
    // table and the view, these get m_parallel and their own recorder, so that their output is
    // kept until the worker takes it over in finish().
    const auto setup = [this, view](ParallelContainerAnalysis::Engines& engines) {
        // Drawings only when the page draws at all, as for the worker's own engines.
        IHalconView* recorded = view ? &engines.recorder : nullptr;
        engines.margins.init(recorded, this, &m_plateCoordinates, &m_parallel, &engines.recorder);
        engines.properties.init(recorded, &engines.recorder, &m_parallel, &m_plateCoordinates, &engines.margins,
                                &engines.recorder);
        engines.margins.setDeferredRelease(&m_release);
        engines.properties.setDeferredRelease(&m_release);
        setPropertiesInputs(engines.properties);
    };
    // More threads than containers would have nothing to do: 8 threads for 6 containers give 6,
    // and 4 threads for 24 containers give 4.
    const int poolThreads = int(std::min<Halcon::Hlong>(threads.L(), count));
    {
        QMutexLocker lock(&m_timesMutex);
        m_times.containerThreads = poolThreads;
    }
    // The task builds its own contour and number from the index. m_searchArea and
    // m_containerNumber belong to the container the worker is at, which may be a different one.
    m_parallel.start(count, poolThreads, view, setup,
                     [this](int index, ParallelContainerAnalysis::Engines& engines) {
                         Halcon::Hobject searchArea;
                         containerContour(searchArea, index, 0.0);
                         return analyseContainer(engines.margins, engines.properties, index, containerNumber(index),
                                                 searchArea);
                     });
}

// ---- Engine interfaces (worker thread) --------------------------------------------------------

Errors::Type_Error ColonyAnalyserThread::containerContour(Halcon::Hobject& contour, qint32 containerIndex,
                                                          double offset)
{
    // The offset is passed on to the contour; StepSearchArea and the pool task both use 0.0, so
    // either path measures the same area.
    const ColonySettingsData::LabwareData& labware = m_settings.Labware;
    return GenerateContainerContour(m_host->view(), contour, containerIndex, labware.RoundArea, labware.SectionsX,
                                    labware.SectionsY, labware.PositionX, labware.PositionY, labware.SizeX,
                                    labware.SizeY, labware.GapX, labware.GapY, labware.Angle, offset);
}

bool ColonyAnalyserThread::isCancelled()
{
    // Lets a long engine run notice a stop request without waiting for the end of the step.
    return stopRequested();
}

void ColonyAnalyserThread::setProgressText(const QString& text)
{
    m_host->emitStateSetText(text);
}

// ---- Step machine ------------------------------------------------------------------------------

void ColonyAnalyserThread::setStateText(const QString& text)
{
    m_host->emitStateSetText(text);
}

qint32 ColonyAnalyserThread::SetError(Errors::Type_Error code)
{
    // Returns the finish state so that a step can fail with a single return. StepFinish leaves the
    // error text in place, because it writes its own text only when no error is stored.
    setRunError(code);
    setStateText(Errors::getErrorText(code));
    return StateFinish;
}

void ColonyAnalyserThread::quitting()
{
    // The pool's tasks use this object's settings and pictures, so they have to end with the
    // worker thread.
    m_parallel.stop();
}

qint32 ColonyAnalyserThread::step(qint32 state)
{
    // Each step returns the state that follows it, so the order of a run is set by the return
    // values and not by this list.
    switch (state) {
    case StateStart:
        return StepStart();
    case StateRestart:
        return StepRestart();
    case StatePreparePicture:
        return StepPreparePicture();
    case StateColorFilter:
        return StepColorFilter();
    case StateThreshold:
        return StepThreshold();
    case StateSearchArea:
        return StepSearchArea();
    case StateSearchColonies:
        return StepSearchColonies();
    case StateNextContainer:
        return StepNextContainer();
    case StateFinish:
        return StepFinish();
    default:
        return failWith(kGeneralError);
    }
}

qint32 ColonyAnalyserThread::StepStart()
{
    return beginRun(true);
}

qint32 ColonyAnalyserThread::StepRestart()
{
    return beginRun(false);
}

// Common start of both kinds of run. A new picture clears the view first; a restart keeps what is
// shown, since the picture is the same.
qint32 ColonyAnalyserThread::beginRun(bool clearView)
{
    {
        QMutexLocker lock(&m_timesMutex);
        // The container steps add to their times, so without this reset a run would go on counting
        // from the one before.
        m_times = StepTimes();
    }
    QElapsedTimer timer;
    timer.start();
    m_host->emitAnalyserStarted();
    setStateText(tr("Search colonies ..."));
    if (clearView) {
        m_host->viewClear(false);
        m_host->viewUpdate(true);
    }
    setTime(&StepTimes::start, timer);
    return StatePreparePicture;
}

// Takes the field as a pointer to member and overwrites it, which suits steps that run once per
// run. The container steps add up their times themselves.
void ColonyAnalyserThread::setTime(double StepTimes::*step, const QElapsedTimer& timer)
{
    QMutexLocker lock(&m_timesMutex);
    m_times.*step = elapsedMs(timer);
}

qint32 ColonyAnalyserThread::StepPreparePicture()
{
    QElapsedTimer timer;
    timer.start();
    const int colorModel = m_settings.ColorModel;
    const bool anyColor = colorModel == ColonySettingsData::ColorModelRgb || colorModel == ColonySettingsData::ColorModelHsi;
    const bool hsi = colorModel == ColonySettingsData::ColorModelHsi;

    // RGB shows the three channel selectors; HSI shows these and the ones for hue, saturation,
    // intensity, the colour preprocessing and the thresholds. With another colour model they are
    // hidden.
    m_host->viewSetPictureSelectorsVisible(QStringLiteral("HalconPicture_Colonies_Color_Preprocessed."), hsi, false);
    m_host->viewSetPictureSelectorsVisible(QStringLiteral("HalconPicture_Colonies_Color_Hue."), hsi, false);
    m_host->viewSetPictureSelectorsVisible(QStringLiteral("HalconPicture_Colonies_Color_Saturation."), hsi, false);
    m_host->viewSetPictureSelectorsVisible(QStringLiteral("HalconPicture_Colonies_Color_Intensity."), hsi, false);
    m_host->viewSetPictureSelectorsVisible(QStringLiteral("HalconPicture_Colonies_Color_Red."), anyColor, false);
    m_host->viewSetPictureSelectorsVisible(QStringLiteral("HalconPicture_Colonies_Color_Green."), anyColor, false);
    m_host->viewSetPictureSelectorsVisible(QStringLiteral("HalconPicture_Colonies_Color_Blue."), anyColor, false);
    m_host->viewSetObjectSelectorsVisible(QStringLiteral("HalconObject_Colonies_Threshold_Combined."), hsi, false);
    m_host->viewSetObjectSelectorsVisible(QStringLiteral("HalconObject_Colonies_Threshold_Hue."), hsi, false);
    m_host->viewSetObjectSelectorsVisible(QStringLiteral("HalconObject_Colonies_Threshold_Saturation."), hsi, false);
    m_host->viewSetObjectSelectorsVisible(QStringLiteral("HalconObject_Colonies_Threshold_Intensity."), hsi, false);

    // StepSearchArea starts the pool at index 0 and StepNextContainer counts on from here, so a
    // restart has to begin at 0 again.
    m_containerIndex = 0;

    m_host->viewRemoveObjects(QString(), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Preprocessed."), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Color_Preprocessed."), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Color_Hue."), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Color_Saturation."), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Color_Intensity."), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Color_Red."), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Color_Green."), false);
    m_host->viewRemovePictures(QStringLiteral("HalconPicture_Colonies_Color_Blue."), false);

    m_host->emitRackReset(m_picture);
    m_host->viewSetPicture(m_picture, kPictureNormal, false);

    Halcon::Hlong channels = 0;
    if (Halcon::count_channels(m_picture, &channels) != Halcon::kSuccess)
        return failWith(kNoPicture);

    // Three or more channels count as colour and are turned to grey. With fewer, the picture
    // itself serves as the grey one, and a colour model ends the run: a one-channel picture with
    // HSI gives kExpectColorPicture.
    if (channels >= 3) {
        if (Halcon::rgb1_to_gray(m_picture, &m_grayPicture) != Halcon::kSuccess)
            return failWith(kUnusableColorImage);
    } else {
        m_grayPicture = m_picture;
        if (anyColor)
            return failWith(kExpectColorPicture);
    }

    const ColonySettingsData::ColonyData& colony = m_settings.Colony;
    // The filters replace this object and not m_picture, which is still needed unfiltered for the
    // rack and the colour steps.
    Halcon::Hobject filtered = m_picture;
    if (const Errors::Type_Error code =
            smoothPicture(filtered, colony.PreprocessingMedianEnabled, colony.PreprocessingMedianMode,
                          colony.PreprocessingMeanEnabled, colony.PreprocessingMeanMode);
        code != 0)
        return failWith(code);

    if (!colony.PreprocessingMedianEnabled && !colony.PreprocessingMeanEnabled) {
        // Unfiltered: the prepared picture is the grey picture made above.
        m_preparedPicture = m_grayPicture;
    } else if (channels >= 3) {
        // A colour picture is filtered first and turned to grey afterwards, so a second conversion
        // is needed besides m_grayPicture.
        if (Halcon::rgb1_to_gray(filtered, &m_preparedPicture) != Halcon::kSuccess)
            return failWith(kUnusableColorImage);
    } else {
        m_preparedPicture = filtered;
    }

    // Drops the channels of the former run, which a run without a colour model would not
    // overwrite.
    m_red = Halcon::Hobject();
    m_green = Halcon::Hobject();
    m_blue = Halcon::Hobject();
    m_hue = Halcon::Hobject();
    m_saturation = Halcon::Hobject();
    m_intensity = Halcon::Hobject();

    m_propertiesAnalysis.setInputObjects(m_preparedPicture, m_picture);

    m_host->viewSetPicture(m_preparedPicture, kPicturePreprocessed, false);
    m_host->emitRackAdd(m_picture, QDateTime::currentDateTime(), QString());

    const ColonySettingsData::LabwareData& labware = m_settings.Labware;
    double x0 = 0.0;
    double y0 = 0.0;
    double width = 0.0;
    double height = 0.0;
    // Labware position and size are percentages of the picture and become pixels here.
    m_host->viewPercentToPixel(labware.PositionX, labware.PositionY, x0, y0);
    m_host->viewPercentToPixel(labware.SizeX, labware.SizeY, width, height);
    Halcon::Hobject rectangle;
    // Halcon wants the row before the column, the centre instead of the corner, half the side
    // lengths and radians. With x0 at 100 and a width of 400 the centre column is 300 and the half
    // length 200.
    Halcon::gen_rectangle2_contour_xld(&rectangle, y0 + 0.5 * height, x0 + 0.5 * width,
                                       labware.Angle / kDegreesPerRadian, 0.5 * width, 0.5 * height);
    m_host->viewAddObject(rectangle, "magenta", "margin", 1, kSearchAreaName, false, false);

    // With a fixed position the correction keeps its default values; otherwise the current one
    // goes into the search.
    CorrectionInfo correction;
    if (!m_settings.ReferencePoints.FixedPosition)
        correction = CorrectionInfo::current();

    // Timed on its own, although the search is also part of the preparation time written below.
    QElapsedTimer searchTimer;
    searchTimer.start();
    const Errors::Type_Error result =
        m_referencePointSearch.run(m_grayPicture, &m_settings.ReferencePoints, &correction);
    const double searchMs = elapsedMs(searchTimer);
    if (result != 0)
        return SetError(result);

    m_host->viewUpdate(true);
    // Both times are written under one lock, so stepTimes() cannot return the new value of one
    // with the old value of the other.
    QMutexLocker lock(&m_timesMutex);
    m_times.referencePoints = searchMs;
    m_times.prepare = elapsedMs(timer);
    return StateColorFilter;
}

qint32 ColonyAnalyserThread::StepColorFilter()
{
    QElapsedTimer timer;
    timer.start();
    setStateText(tr("Filter ..."));
    // Starts as the unfiltered picture; in the HSI case below it is smoothed with the colour
    // filter's own settings, apart from the filter used for the grey picture.
    m_colorPicture = m_picture;

    if (m_settings.ColorModel == ColonySettingsData::ColorModelRgb) {
        // RGB splits the picture without smoothing it.
        if (const Halcon::Herror e = Halcon::decompose3(m_picture, &m_red, &m_green, &m_blue); e != Halcon::kSuccess)
            return SetError(Errors::Type_Error(e));
        showColorChannels();
    } else if (m_settings.ColorModel == ColonySettingsData::ColorModelHsi) {
        const ColonySettingsData::ColonyColorData& color = m_settings.ColonyColor;
        if (const Errors::Type_Error code =
                smoothPicture(m_colorPicture, color.MedianUsed, color.MedianMode, color.MeanUsed, color.MeanMode);
            code != 0)
            return failWith(code);
        m_host->viewSetPicture(m_colorPicture, kPictureColorPreprocessed, false);

        if (const Halcon::Herror e = Halcon::decompose3(m_colorPicture, &m_red, &m_green, &m_blue);
            e != Halcon::kSuccess)
            return SetError(Errors::Type_Error(e));
        // Hue, saturation and intensity are made from the smoothed channels, so the colour filter
        // affects the thresholds as well as the display.
        if (const Halcon::Herror e =
                Halcon::trans_from_rgb(m_red, m_green, m_blue, &m_hue, &m_saturation, &m_intensity, "hsv");
            e != Halcon::kSuccess)
            return SetError(Errors::Type_Error(e));

        // Hue shown as a fully saturated, full-value colour picture.
        Halcon::Hobject constant;
        // A picture of the same size as the hue, filled with 255, stands in for saturation and
        // value. The result is for display; the threshold step goes on using m_hue.
        Halcon::gen_image_proto(m_hue, &constant, 255.0);
        Halcon::Hobject hueRed;
        Halcon::Hobject hueGreen;
        Halcon::Hobject hueBlue;
        Halcon::trans_to_rgb(m_hue, constant, constant, &hueRed, &hueGreen, &hueBlue, "hsv");
        Halcon::Hobject hueDisplay;
        Halcon::compose3(hueRed, hueGreen, hueBlue, &hueDisplay);

        m_host->viewSetPicture(hueDisplay, kPictureHue, false);
        m_host->viewSetPicture(m_saturation, kPictureSaturation, false);
        m_host->viewSetPicture(m_intensity, kPictureIntensity, false);
        showColorChannels();
    }
    setTime(&StepTimes::colorFilter, timer);
    return StateThreshold;
}

void ColonyAnalyserThread::showColorChannels()
{
    m_host->viewSetPicture(m_red, kPictureRed, false);
    m_host->viewSetPicture(m_green, kPictureGreen, false);
    m_host->viewSetPicture(m_blue, kPictureBlue, false);
    m_host->viewUpdate(true);
}

// Gives the properties engine its colour inputs. In the RGB case these are the channels
// themselves; in the HSI case limits are computed and a region is made for hue, saturation and
// intensity.
qint32 ColonyAnalyserThread::StepThreshold()
{
    QElapsedTimer timer;
    timer.start();
    setStateText(tr("Threshold ..."));

    if (m_settings.ColorModel == ColonySettingsData::ColorModelRgb) {
        m_propertiesAnalysis.setThresholdRegions(m_red, m_green, m_blue);
    } else if (m_settings.ColorModel == ColonySettingsData::ColorModelHsi) {
        const ColonySettingsData::ColonyColorData& c = m_settings.ColonyColor;
        int hueMin = 0;
        int hueMax = 0;
        int saturationMin = 0;
        int saturationMax = 0;
        int intensityMin = 0;
        int intensityMax = 0;
        // Turns each start and end with its percentage into whole limits on a scale up to 255.
        CalculateColorThresholdLimits(c.StartHue, c.EndHue, c.StartHuePercent, c.EndHuePercent, 255.0,
                                      c.StartSaturation, c.EndSaturation, c.StartSaturationPercent,
                                      c.EndSaturationPercent, 255.0, c.StartIntensity, c.EndIntensity,
                                      c.StartIntensityPercent, c.EndIntensityPercent, 255.0, hueMin, hueMax,
                                      saturationMin, saturationMax, intensityMin, intensityMax);
        // Hue needs its own function because its range may wrap around; saturation and intensity
        // are plain ranges.
        if (const int e = thresholdHue(m_hue, hueMin, hueMax, m_hueRegion); e != Halcon::kSuccess)
            return SetError(Errors::Type_Error(e));
        Halcon::threshold(m_saturation, &m_saturationRegion, saturationMin, saturationMax);
        Halcon::threshold(m_intensity, &m_intensityRegion, intensityMin, intensityMax);
        m_propertiesAnalysis.setThresholdImages({m_red, m_green, m_blue, m_hue, m_saturation, m_intensity,
                                                 m_hueRegion, m_saturationRegion, m_intensityRegion});
    }
    setTime(&StepTimes::threshold, timer);
    return StateSearchArea;
}

qint32 ColonyAnalyserThread::StepSearchArea()
{
    QElapsedTimer timer;
    timer.start();
    const ColonySettingsData::LabwareData& labware = m_settings.Labware;
    const int i = m_containerIndex;
    // The first container is the earliest point at which the prepared picture and the colour
    // regions that the pool reads are finished.
    if (i == 0)
        startParallelContainers();
    m_containerNumber = containerNumber(i);
    const QString label = GenerateGridLabelText(i, labware.SectionsX, labware.SectionsY, labware.PositionDirection);

    m_searchArea = Halcon::Hobject();
    containerContour(m_searchArea, i, 0.0);
    DrawContainerLabel(m_host->view(), i, labware.SectionsX, labware.SectionsY, labware.PositionX, labware.PositionY,
                       labware.SizeX, labware.SizeY, labware.GapX, labware.GapY, labware.Angle,
                       labware.PositionDirection, kContainerTextPrefix, nullptr, nullptr, 6);

    // The index makes the name distinct for each container: index 0 gives
    // "HalconObject_Colonies_SearchArea.Area.0.". The list entry and the drawn contour share it.
    const QString name = kContainerAreaName.arg(i);
    m_host->emitContainerListAdd(name, m_containerNumber, label, QString(), i, m_searchArea);
    m_host->viewAddObject(m_searchArea, "magenta", "margin", 1, name, false, false);

    QMutexLocker lock(&m_timesMutex);
    // Adds up over the containers; the first one's share includes starting the pool.
    m_times.searchArea += elapsedMs(timer);
    return StateSearchColonies;
}

// Measures one container with the engines it is given: margins first, then the properties of the
// colonies found. Worker and pool both call it, so it must not write members of this class; the
// result goes back in the outcome.
ParallelContainerAnalysis::Outcome ColonyAnalyserThread::analyseContainer(ColonyMarginAnalysis& margins,
                                                                         ColonyPropertiesAnalysis& properties,
                                                                         qint32 index, qint32 number,
                                                                         const Halcon::Hobject& searchArea)
{
    ParallelContainerAnalysis::Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    outcome.result = margins.run(m_preparedPicture, &m_settings, false, index, searchArea);
    outcome.marginsMs = elapsedMs(timer);
    // Without valid margins there is nothing to measure, so an error skips the properties and is
    // returned as it is.
    if (outcome.result == 0) {
        timer.restart();
        outcome.result = properties.run(false, number, m_settings.Colony.FastCalculation);
        outcome.propertiesMs = elapsedMs(timer);
    }
    return outcome;
}

qint32 ColonyAnalyserThread::StepSearchColonies()
{
    // A container the pool measured hands over its reports here, in container order.
    const ParallelContainerAnalysis::Outcome outcome = m_parallel.holds(m_containerIndex)
        ? m_parallel.finish(m_containerIndex, m_host->halconView(), m_host->imageColoniesTable(), this)
        : analyseContainer(m_marginAnalysis, m_propertiesAnalysis, m_containerIndex, m_containerNumber,
                           m_searchArea);
    const Errors::Type_Error result = outcome.result;
    {
        // For pool containers these are times spent on the pool's threads. Four containers of 100
        // ms measured side by side add 400 ms, though far less time has passed. A failed container
        // is counted too, as the error is checked afterwards.
        QMutexLocker lock(&m_timesMutex);
        m_times.margins += outcome.marginsMs;
        m_times.properties += outcome.propertiesMs;
        ++m_times.containers;
    }
    if (result != 0)
        return SetError(result);
    m_host->viewUpdate(true);
    return StateNextContainer;
}

qint32 ColonyAnalyserThread::StepNextContainer()
{
    // The count is compared after the step forward: a grid of 3 by 2 measures the indices 0 to 5
    // and finishes when the index reaches 6.
    ++m_containerIndex;
    const ColonySettingsData::LabwareData& labware = m_settings.Labware;
    if (m_containerIndex < labware.SectionsX * labware.SectionsY)
        return StateSearchArea;
    return StateFinish;
}

qint32 ColonyAnalyserThread::StepFinish()
{
    QElapsedTimer timer;
    timer.start();
    // Stopped before the worker turns idle, because from then on the page may replace the pictures
    // and settings that the pool's tasks read. This also ends tasks left over when a run fails at
    // an early container.
    m_parallel.stop();
    if (runError() == 0)
        setStateText(tr("Done!"));
    m_host->emitAnalyserStopped();
    m_host->viewUpdate(false);
    QCoreApplication::processEvents();
    setTime(&StepTimes::finish, timer);
    // The idle state is what lets Analyse and SetAgarHeight through again, so it comes after the
    // last work of the run.
    return StateIdle;
}

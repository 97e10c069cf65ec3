/*
 * Drives a stitching worker from the GUI thread and keeps what it finds. Starts, settings changes
 * and cross model events hand the worker copies of the settings; its reports come back as queued
 * signals, whose slots fill the result, the cross table and the viewers one after another. Two
 * counters join the sides: units of m_pendingUpdates stand for result reports not yet applied, and
 * m_stopsSeen is compared with the runs the worker has begun. Saving needs both at rest, then
 * stores the collected result either at once or in steps tied to an Automation_Call. The viewers
 * must exist before the worker and outlive it.
 */
#include "ImageStitcherGui.h"

#include "ui_ImageStitcherGui.h"

#include "ImageStitcherSettings.h"
#include "StitcherResultSave.h"
#include "WindowLayout.h"

#include <AppSettings.h>
#include <Automation_Call.h>
#include <DatabaseLockWait.h>
#include <Camera.h>
#include <Gui_Helper.h>
#include <Gui_Helper_OperatorCall.h>
#include <HalconViewImpl.h>
#include <Halcon_AsynchronImageSave.h>
#include <Halcon_Helper.h>
#include <Hobject_View_Gui.h>
#include <Hobject_View_MouseDraw_Rectangle_Area.h>
#include <MessageBox_Helper.h>
#include <NumericSortTreeWidgetItem.h>
#include <QuendralLibrary.h>
#include <RunStateDisplay.h>

#include <QDateTime>

#include <atomic>

namespace {

// Column widths follow the contents of the first finished run only, then stay as the
// operator leaves them.
std::atomic<bool> g_columnsFitted{false};

} // namespace

ImageStitcherGui::ImageStitcherGui(ApplicationDatabase* database, AppSettings* appSettings,
                                   Camera_Settings* cameraSettings, ImageStitcherSettings* settings,
                                   ModelMatching* crossModel, Hobject_View_Gui* resultView, Camera* camera,
                                   QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::ImageStitcherGui>())
    , m_database(database)
    , m_appSettings(appSettings)
    , m_cameraSettings(cameraSettings)
    , m_camera(camera)
    , m_settings(settings)
    , m_crossModel(crossModel)
    , m_resultView(resultView)
{
    m_ui->setupUi(this);
    // One empty object for each position, so that SetCurrentTabPicture can replace a single entry
    // by index before a whole set has been given to Start.
    for (int i = 0; i < PositionsCount; ++i)
        m_pictures.append(Halcon::Hobject());

    // Queued connections copy their arguments into an event, which Qt can only do for registered
    // types. Without these two registrations the picture and cross reports would not reach their
    // slots.
    qRegisterMetaType<Halcon::Hobject>("Halcon::Hobject");
    PictureCross::registerMetaType();

    if (QLayout* layout = m_ui->m_QWidget_Info->layout())
        layout->setContentsMargins(0, 0, 0, 0);
    m_runState = std::make_unique<RunStateDisplay>(m_ui->m_QPushButton_StartStop, m_ui->m_QLabel_Duration,
                                                   m_ui->m_QLabel_RunningState, "ImageStitcherGui");
    m_ui->m_ReferencePointsTable->sortByColumn(0, Qt::AscendingOrder);

    m_imageSaver = new Halcon_AsynchronImageSave(QThread::NormalPriority, this);

    m_crossModelView = createView(m_ui->m_QFrame_CrossModel, QStringLiteral("Cross Model"));
    QWidget* const frames[] = {m_ui->m_QFrame_Picture1, m_ui->m_QFrame_Picture2, m_ui->m_QFrame_Picture3,
                               m_ui->m_QFrame_Picture4, m_ui->m_QFrame_Picture5, m_ui->m_QFrame_Picture6};
    // Viewer i belongs to tab i + 1, since tab 0 holds the cross model. The frame list above must
    // have an entry for every position.
    for (int i = 0; i < PositionsCount; ++i) {
        Hobject_View_Gui* view = createView(frames[i], QStringLiteral("Image Stitcher %1").arg(i + 1));
        m_pictureViews.append(view);
        m_halconViews.append(new HalconViewImpl(view));
    }

    // The worker gets the page itself, through which it can ask for the viewers, so it is created
    // after them. The settings go in as copies; later changes reach it only with a new start.
    m_worker = new ImageStitcherThread(this, appSettingsData(), settingsData(), m_crossModel, this);

    if (QuendralLibrary::IsAutomationServer())
        m_ui->m_QPushButton_StartStop->hide();

    connect(m_ui->m_QPushButton_StartStop, &QPushButton::clicked, this,
            &ImageStitcherGui::slot_QPushButton_StartStop_clicked);
    if (m_appSettings)
        connect(m_appSettings, SIGNAL(signal_changed()), this, SLOT(slot_AppSettings_changed()));
    if (m_settings) {
        connect(m_settings, &ImageStitcherSettings::signal_changed, this,
                &ImageStitcherGui::slot_ImageStitcherSettings_changed);
        connect(m_settings, &ImageStitcherSettings::signal_custom, this,
                &ImageStitcherGui::slot_ImageStitcherSettings_custom);
    }
    // Queued even when emitted on the GUI thread: reports are applied in the order sent.
    connect(this, &ImageStitcherGui::signal_AnalyserStarted, this, &ImageStitcherGui::slot_AnalyserStarted,
            Qt::QueuedConnection);
    connect(this, &ImageStitcherGui::signal_AnalyserStopped, this, &ImageStitcherGui::slot_AnalyserStopped,
            Qt::QueuedConnection);
    connect(this, &ImageStitcherGui::signal_StateSetText, this, &ImageStitcherGui::slot_StateSetText,
            Qt::QueuedConnection);
    connect(this, &ImageStitcherGui::signal_ImageStitcher_Reset, this, &ImageStitcherGui::slot_ImageStitcher_Reset,
            Qt::QueuedConnection);
    connect(this, &ImageStitcherGui::signal_ImageStitcher_AddStitchedPicture, this,
            &ImageStitcherGui::slot_ImageStitcher_AddStitchedPicture, Qt::QueuedConnection);
    connect(this, &ImageStitcherGui::signal_ImageStitcher_AddPictureCrosses, this,
            &ImageStitcherGui::slot_ImageStitcher_AddPictureCrosses, Qt::QueuedConnection);
    connect(this, &ImageStitcherGui::signal_ImageStitcher_AddOpticalAxis, this,
            &ImageStitcherGui::slot_ImageStitcher_AddOpticalAxis, Qt::QueuedConnection);
    connect(m_ui->m_TabWidgetPictures, &QTabWidget::currentChanged, this,
            &ImageStitcherGui::slot_TabWidgetPictures_currentChanged);
    if (m_crossModel) {
        connect(m_crossModel, &ModelMatching::signal_UseCurrentPicture, this,
                &ImageStitcherGui::slot_CrossModel_UseCurrentPicture);
        connect(m_crossModel, &ModelMatching::signal_ModeChanged, this, &ImageStitcherGui::slot_CrossModel_ModeChanged);
        connect(m_crossModel, &ModelMatching::signal_LoadFromFile, this,
                &ImageStitcherGui::slot_CrossModel_LoadFromFile);
    }

    // The order is fixed by setCrossRow, which writes its texts by column number from 0 (picture)
    // to 7 (error text).
    const QStringList headers = {tr("Picture"), tr("RefPoint"), tr("Score"), tr("Angle [deg]"),
                                 tr("Scale"),   tr("X [px]"),   tr("Y [px]"), tr("Staus")};
    m_ui->m_ReferencePointsTable->setHeaderLabels(headers);
    // Until a run fills it, the table shows its headers whole.
    Gui_Helper::widenColumnsToContents(m_ui->m_ReferencePointsTable);

    Gui_Helper::setObjectName(this, QString());
    // A parent with a layout places the page through that layout; only a parent without one is
    // filled here.
    if (parent && !parent->layout())
        Gui_Helper::fillParentWidget(this, false, true);
    Gui_Helper::applyWidgetStyles(this, true, true, true);
    // The pictures have two thirds of the page until the operator moves the splitter.
    WindowLayout::setSplitterWeights(m_ui->splitter, {2, 1});
    WindowLayout::restoreWindowLayout(this, QString());
}

ImageStitcherGui::~ImageStitcherGui()
{
    // Saved first, while the splitter and the other widgets still have the state the operator
    // left.
    WindowLayout::saveWindowLayout(this, QString());
    // The worker first: it draws on the viewers and reports to this page.
    endWorker();
    // It was given the button and labels of m_ui, so it goes while they still exist.
    m_runState.reset();
    // Although a child of the page, the saver is deleted by hand to fix its place in the order. A
    // deleted QObject leaves its parent's list, so it is not deleted twice.
    delete m_imageSaver;
    m_imageSaver = nullptr;
    // Each wrapper was built on a viewer, so the wrappers go before the viewers they point to.
    qDeleteAll(m_halconViews);
    m_halconViews.clear();
    delete m_crossModelView;
    m_crossModelView = nullptr;
    qDeleteAll(m_pictureViews);
    m_pictureViews.clear();
}

// Builds a viewer with the same groups and name prefixes for the cross model and for every
// position. A prefix handed to removePicturesFromAllViews or removeObjectsFromAllViews therefore
// means the same in each of them.
Hobject_View_Gui* ImageStitcherGui::createView(QWidget* frame, const QString& name)
{
    auto* view = new Hobject_View_Gui(frame, name);
    Gui_Helper::fillParentWidget(view, false, true);
    view->setSelectionStyle(QStringLiteral("yellow"), 4, true);
    view->addPictureGroup(tr("Normal"), QStringLiteral("HalconPicture_Stitcher_Normal."), true);
    view->addPictureGroup(tr("Filtered"), QStringLiteral("HalconPicture_Stitcher_Filtered."), true);
    view->addPictureSelector(tr("Normal"), QStringLiteral("HalconPicture_Stitcher_Normal."), tr("Normal"), true, true);
    view->addPictureSelector(tr("Preprocessed"), QStringLiteral("HalconPicture_Stitcher_Filtered."), tr("Filtered"),
                             true, false);
    view->addObjectGroup(tr("Cross"), QStringLiteral("HalconObject_Stitcher_Cross."), true);
    view->addObjectSelector(tr("Cross"), QStringLiteral("HalconObject_Stitcher_Cross."), tr("Stitcher Cross"), true,
                            true);
    view->addObjectGroup(tr("Filtered"), QStringLiteral("HalconObject_Stitcher_Filtered."), false);
    view->addSelectorEntry(tr("Filtered"), QStringLiteral("HalconPicture_Stitcher_Filtered."),
                           QStringLiteral("HalconObject_Stitcher_Filtered."), false, true);
    connect(view, qOverload<QString>(&Hobject_View_Gui::signal_HalconObjectSelected), this,
            &ImageStitcherGui::slot_HalconObjectSelected);
    return view;
}

// The list is a copy, but the views in it stay the page's and end with it.
QList<IHalconView*> ImageStitcherGui::getHalconViews() const
{
    return m_halconViews;
}

ImageStitcherThread::AppSettingsData ImageStitcherGui::appSettingsData() const
{
    return WorkerAppSettings::of(m_appSettings);
}

// Returns a copy of the settings, so the worker never reads the object the operator is editing.
// Without a settings object the defaults are used.
ImageStitcherSettingsData ImageStitcherGui::settingsData() const
{
    if (!m_settings)
        return ImageStitcherSettingsData();
    if (!m_crossModel)
        return m_settings->data();
    // The cross model's part is written under the facade's lock by its editors.
    const auto lock = m_crossModel->LockSettings();
    // The copy is made before the lock is released at the end of the scope, so it cannot mix old
    // and new values of the cross model.
    return m_settings->data();
}

// ---- Bridges for the worker ---------------------------------------------------------------------

void ImageStitcherGui::emitAnalyserStarted()
{
    // The mutex is held across the emit. This works only because the connections are queued: a
    // direct slot would lock the same non-recursive mutex in takeHandOver and hang.
    QMutexLocker handOver(&m_reportHandOver);
    emit signal_AnalyserStarted();
}

void ImageStitcherGui::emitAnalyserStopped()
{
    QMutexLocker handOver(&m_reportHandOver);
    emit signal_AnalyserStopped();
}

void ImageStitcherGui::emitStateSetText(const QString& text)
{
    // A state text takes no unit of m_pendingUpdates: it is display only, and CheckRunning need
    // not wait for it.
    QMutexLocker handOver(&m_reportHandOver);
    emit signal_StateSetText(text);
}

void ImageStitcherGui::emitReset()
{
    QMutexLocker handOver(&m_reportHandOver);
    // Counted before it is queued. CheckRunning does not take the mutex, so with the other order
    // it could read zero while a report already lies in the event queue.
    m_pendingUpdates.release(1);
    emit signal_ImageStitcher_Reset();
}

void ImageStitcherGui::emitAddStitchedPicture(const Halcon::Hobject& picture)
{
    QMutexLocker handOver(&m_reportHandOver);
    m_pendingUpdates.release(1);
    emit signal_ImageStitcher_AddStitchedPicture(picture);
}

// The references need to live only until this returns, because the queued signal carries its own
// copies of the picture and both crosses.
void ImageStitcherGui::emitAddPictureCrosses(int pictureIndex, const Halcon::Hobject& picture,
                                             const PictureCross& cross1, const PictureCross& cross2)
{
    QMutexLocker handOver(&m_reportHandOver);
    m_pendingUpdates.release(1);
    emit signal_ImageStitcher_AddPictureCrosses(pictureIndex, picture, cross1, cross2);
}

void ImageStitcherGui::emitAddOpticalAxis(int pictureIndex, double rowOpticalAxis, double colOpticalAxis)
{
    QMutexLocker handOver(&m_reportHandOver);
    m_pendingUpdates.release(1);
    emit signal_ImageStitcher_AddOpticalAxis(pictureIndex, rowOpticalAxis, colOpticalAxis);
}

// Covers the position viewers and the cross model's viewer. The result viewer is not among them;
// slot_ImageStitcher_Reset clears that one.
void ImageStitcherGui::clearAllViews(bool update)
{
    for (Hobject_View_Gui* view : m_pictureViews)
        view->clear(update);
    m_crossModelView->clear(update);
}

void ImageStitcherGui::updateAllViews(bool onlyIfChanged)
{
    for (Hobject_View_Gui* view : m_pictureViews)
        view->updateView(onlyIfChanged);
    m_crossModelView->updateView(onlyIfChanged);
}

void ImageStitcherGui::removePicturesFromAllViews(const QString& prefix, bool update)
{
    for (Hobject_View_Gui* view : m_pictureViews)
        view->removePictures(prefix, update);
    m_crossModelView->removePictures(prefix, update);
}

void ImageStitcherGui::removeObjectsFromAllViews(const QString& prefix, bool update)
{
    for (Hobject_View_Gui* view : m_pictureViews)
        view->removeObjects(prefix, update);
    m_crossModelView->removeObjects(prefix, update);
}

// ---- Operations of the shell ----------------------------------------------------------------------

Errors::Type_Error ImageStitcherGui::reportFailure(Errors::Type_Error code)
{
    // Success writes nothing, so an earlier message stays until another text replaces it.
    if (code != 0)
        m_ui->m_QLabel_State->setText(tr("Operation failed: %1").arg(Errors::getErrorText(code)));
    return code;
}

// With 3 runs begun and 2 stops seen, 2 < 3 says that one stop report is still due; once
// slot_AnalyserStopped has counted it, 3 < 3 is false. After endWorker there is no worker to
// compare with and the answer is false.
bool ImageStitcherGui::stopReportOnItsWay() const
{
    // Every run begun ends with exactly one queued stop report: the page stays busy until it
    // took each, even when the worker ends before its start report is shown. Runs are counted
    // where they begin, so an accepted restart that a stop or reset calls off counts for nothing.
    return m_worker && m_stopsSeen < m_worker->runsStarted();
}

Errors::Type_Error ImageStitcherGui::startWorker(const QList<Halcon::Hobject>& pictures)
{
    if (!m_worker)
        return ImageStitcherThread::ErrorGeneral;
    return m_worker->Start(appSettingsData(), settingsData(), pictures);
}

// The null pointer is what the other methods test to refuse work, and it makes a second call
// harmless, such as the one from the destructor after the owner has already ended the worker.
void ImageStitcherGui::endWorker()
{
    delete m_worker;
    m_worker = nullptr;
}

// Takes a new set of pictures only as a whole: the count and every picture are checked before
// m_pictures changes, so a refused set leaves the previous one in place. These refusals are only
// returned, while a failure of the worker to start also goes into the state line.
Errors::Type_Error ImageStitcherGui::Start(const QList<Halcon::Hobject>& pictures)
{
    Hobject_View_MouseDraw_Rectangle_cancelAll();
    if (pictures.size() != PositionsCount)
        return ErrorPictureCount;
    for (const Halcon::Hobject& picture : pictures)
        if (Halcon_Helper::CheckImage(picture) != 0)
            return ErrorPictureCount;
    m_pictures = pictures;
    return reportFailure(startWorker(m_pictures));
}

// Puts a picture where the current tab points and stitches again with the whole set. Tab 0 passes
// it to the cross model; tabs 1 to 6 are positions 0 to 5, so tab 3 replaces m_pictures[2] and
// leaves the other five as they were.
Errors::Type_Error ImageStitcherGui::SetCurrentTabPicture(const Halcon::Hobject& picture)
{
    Hobject_View_MouseDraw_Rectangle_cancelAll();
    if (const Errors::Type_Error code = Halcon_Helper::CheckImage(picture); code != 0)
        return reportFailure(code);
    const int tab = m_ui->m_TabWidgetPictures->currentIndex();
    if (tab == 0) {
        if (!m_crossModel)
            return reportFailure(ErrorNoImage);
        if (const Errors::Type_Error code = m_crossModel->SetModelPicture(picture); code != 0)
            return reportFailure(code);
    } else if (tab >= 1 && tab <= PositionsCount) {
        m_pictures[tab - 1] = picture;
    }
    return reportFailure(startWorker(m_pictures));
}

// Without a worker there is nothing to stop, which counts as success. The code passes through
// reportFailure in the continuation, so a stop that ends later within a call is reported like one
// that ends at once.
Errors::Type_Error ImageStitcherGui::Stop(Automation_Call* call)
{
    const Errors::Type_Error code = m_worker ? m_worker->Stop(call) : Errors::Type_Error(0);
    return Errors::Type_Error(
        Automation_Call::then(call, code, [this](int code) { return reportFailure(Errors::Type_Error(code)); }));
}

Errors::Type_Error ImageStitcherGui::Reset(Automation_Call* call)
{
    Hobject_View_MouseDraw_Rectangle_cancelAll();
    if (!m_worker)
        return reportFailure(ImageStitcherThread::ErrorGeneral);
    return Errors::Type_Error(Automation_Call::then(call, m_worker->Reset(call), [this](int code) {
        // Only a reset that succeeded empties the duration. The result and the table are emptied
        // elsewhere, in slot_ImageStitcher_Reset.
        if (code == 0)
            m_ui->m_QLabel_Duration->setText(QString());
        return reportFailure(Errors::Type_Error(code));
    }));
}

Errors::Type_Error ImageStitcherGui::CheckRunning(bool& running)
{
    running = false;
    if (!m_worker)
        return ImageStitcherThread::ErrorGeneral;
    if (const Errors::Type_Error code = m_worker->CheckRunning(running); code != 0)
        return code;
    // The page's counters are read after the worker was asked. In the other order, a report sent
    // between the two looks could be missed, and the page would seem finished while that report
    // waits.
    if (stopReportOnItsWay())
        running = true;
    if (m_pendingUpdates.available() > 0)
        running = true;
    return 0;
}

Errors::Type_Error ImageStitcherGui::SaveResult(bool asynchronPictureSave, const QString& rackBarcode,
                                                const QString& description, bool saveInputPictures,
                                                bool saveOutputPicture, Database::ID& o_stitcherID,
                                                Automation_Call* call)
{
    // With a call the new ID is written only in the last step, so a save that breaks off on the
    // way leaves -1.
    o_stitcherID = -1;
    bool running = false;
    const Errors::Type_Error runError = CheckRunning(running);
    // Just this error ends the save here. Any other error of the run is handed on to the saver as
    // runError, together with the result.
    if (runError == ErrorNoPictureData)
        return ErrorNoPictureData;
    if (running)
        return ErrorInProgress;
    // A result without a stitched picture and without any position is no result.
    if (Halcon_Helper::CheckImage(m_result.stitchedPicture()) != 0 && m_result.pictureSlots().isEmpty())
        return ErrorNoPictureData;

    StitcherResultSave::Options options;
    options.asynchronPictureSave = asynchronPictureSave;
    options.rackBarcode = rackBarcode;
    options.description = description;
    options.saveInputPictures = saveInputPictures;
    options.saveOutputPicture = saveOutputPicture;
    // Shared, because the steps of a save with a call go on after this function has returned; each
    // step holds the saver until the last one is done.
    const auto saver = std::make_shared<StitcherResultSave>(
        m_database, m_imageSaver, m_appSettings ? m_appSettings->database.PicturePath : QString());
    if (!call)
        return saver->save(m_result, runError, options, o_stitcherID);

    // Encoding seven large pictures takes seconds: for a client they are written on another
    // thread, and the page may run and reset meanwhile. The save holds what it stores. What it
    // writes into the database waits for another program's write to end.
    if (const Errors::Type_Error code = saver->begin(m_result, runError, options); code != 0)
        return code;
    // Remembers which result is being saved. If the save begins at generation 5 and a reset makes
    // it 6 before the end, the caller still gets its ID, but applyTo is skipped, since m_result by
    // then holds another run.
    const quint64 generation = m_resultGeneration;
    const int planned = DatabaseLockWait::run(m_database, call, [saver] { return saver->plan(); });
    return Errors::Type_Error(Automation_Call::then(call, planned, [this, call, saver, generation, &o_stitcherID](int code) {
        if (code != 0)
            return code;
        // The first function runs on the other thread and holds nothing but the writer, which is
        // taken from the saver before that thread starts. The page is touched again only in the
        // second function.
        return call->runElsewhere(
            [writer = saver->pictureWriter()]() mutable { return int(writer()); },
            [this, call, saver, generation, &o_stitcherID](int code) -> int {
                if (code != 0)
                    return code;
                // Held on the heap because finish may still have to wait for the database after
                // this function has returned. The caller's ID is set from it only on success.
                const auto stored = std::make_shared<Database::ID>(-1);
                const int finished =
                    DatabaseLockWait::run(m_database, call, [saver, stored] { return saver->finish(*stored); });
                return Automation_Call::then(call, finished, [this, saver, generation, stored, &o_stitcherID](int code) {
                    if (code != 0)
                        return code;
                    if (generation == m_resultGeneration)
                        saver->applyTo(m_result);
                    o_stitcherID = *stored;
                    return 0;
                });
            });
    }));
}

Errors::Type_Error ImageStitcherGui::SaveResult_CheckAsynchronSaveFinish(bool& finished)
{
    finished = false;
    return m_imageSaver->isIdle(finished);
}

void ImageStitcherGui::finishPictureWrites()
{
    m_imageSaver->waitUntilWritten();
}

// ---- Reports of the worker --------------------------------------------------------------------

void ImageStitcherGui::takeHandOver()
{
    // Locked and released at once: the slot needs no protection while it works, only the certainty
    // that the emitter has let go of the mutex, which puts its writes before the reads here.
    const QMutexLocker handOver(&m_reportHandOver);
}

void ImageStitcherGui::slot_AnalyserStarted()
{
    takeHandOver();
    m_runState->started();
    // With sorting on, a row could move each time one of its cells is set. It is switched on again
    // at the stop, which also sorts the finished rows.
    m_ui->m_ReferencePointsTable->setSortingEnabled(false);
}

void ImageStitcherGui::slot_AnalyserStopped()
{
    takeHandOver();
    m_runState->stopped();
    // The stop of an earlier run can arrive while the next one already works: reports are
    // counted against the runs begun (stopReportOnItsWay).
    ++m_stopsSeen;
    m_ui->m_ReferencePointsTable->setSortingEnabled(true);
    // The exchange returns the old value, so only the first stop finds false and fits the columns.
    // The flag belongs to the program, not to the page, so a second page leaves its columns alone.
    if (!g_columnsFitted.exchange(true))
        ResizeTreeWidgetColumnsToContents(m_ui->m_ReferencePointsTable);
}

void ImageStitcherGui::slot_StateSetText(const QString& text)
{
    takeHandOver();
    m_ui->m_QLabel_State->setText(text);
}

void ImageStitcherGui::slot_ImageStitcher_Reset()
{
    takeHandOver();
    m_result.reset(QDateTime::currentDateTime(), m_settings ? m_settings->toXmlString() : QString());
    ++m_resultGeneration;
    // Clearing the table deletes its items, so the row pointers must be dropped with it;
    // setCrossRow would otherwise write into deleted items.
    m_ui->m_ReferencePointsTable->clear();
    m_crossRows.clear();
    if (m_resultView)
        m_resultView->clear(true);
    // Given back last, so that CheckRunning counts this report until its effects are complete. It
    // does not block, because emitReset released the unit before queuing the signal.
    m_pendingUpdates.acquire(1);
}

void ImageStitcherGui::slot_ImageStitcher_AddPictureCrosses(int pictureIndex, const Halcon::Hobject& hobjPicture,
                                                            const PictureCross& cross1, const PictureCross& cross2)
{
    takeHandOver();
    // A report the result does not accept adds no rows, but its unit is still given back below;
    // otherwise CheckRunning would stay true for good.
    if (m_result.addPictureCrosses(pictureIndex, hobjPicture, cross1, cross2)) {
        setCrossRow(cross1);
        setCrossRow(cross2);
    }
    m_pendingUpdates.acquire(1);
}

// Writes one cross into its fixed row, creating rows as needed. Picture 2 with point 1 gives row 2
// * 2 + 1 = 5; in an empty table rows 0 to 5 are created, and those before it stay blank until
// their own cross arrives. The table shows both indices counted from 1, here 3 and 2.
void ImageStitcherGui::setCrossRow(const PictureCross& cross)
{
    if (cross.pointIndex < 0 || cross.pointIndex > 1)
        return;
    // Rows are kept by position, not by their place in the table, which sorting may change.
    const int row = 2 * cross.pictureIndex + cross.pointIndex;
    while (m_crossRows.size() <= row) {
        // Built with the table as parent, the item is appended to it and owned by it; m_crossRows
        // only remembers it.
        auto* item = new NumericSortTreeWidgetItem(m_ui->m_ReferencePointsTable);
        item->setExpanded(true);
        m_crossRows.append(item);
    }
    QTreeWidgetItem* item = m_crossRows.at(row);
    item->setText(0, QString::asprintf("%d", cross.pictureIndex + 1));
    item->setText(1, QString::asprintf("%d", cross.pointIndex + 1));
    item->setText(2, QString::asprintf("%.3f", cross.score));
    item->setText(3, QString::asprintf("%.3f", cross.angle));
    item->setText(4, QString::asprintf("%.3f", cross.scale));
    // X is the image column and Y the image row, hence the column centre comes first.
    item->setText(5, QString::asprintf("%.1f", cross.colCenter));
    item->setText(6, QString::asprintf("%.1f", cross.rowCenter));
    item->setText(7, cross.errorCode == 0 ? QString() : Errors::getErrorText(cross.errorCode));
}

void ImageStitcherGui::slot_ImageStitcher_AddOpticalAxis(int pictureIndex, double rowOpticalAxis,
                                                         double colOpticalAxis)
{
    takeHandOver();
    m_result.addOpticalAxis(pictureIndex, rowOpticalAxis, colOpticalAxis);
    m_pendingUpdates.acquire(1);
}

void ImageStitcherGui::slot_ImageStitcher_AddStitchedPicture(const Halcon::Hobject& hobjPicture)
{
    takeHandOver();
    if (m_resultView)
        m_resultView->setPicture(hobjPicture, QString(), true);
    // The result decides whether the picture counts: the camera receives it only when the result
    // has taken it, whereas the result viewer has already been given it above.
    const Errors::Type_Error code = m_result.addStitchedPicture(hobjPicture, settingsData());
    if (code == 0 && m_camera)
        m_camera->SetPicture(hobjPicture);
    // Given back before anything is announced, so that a listener to the custom signal who calls
    // CheckRunning does not find this very report still waiting.
    m_pendingUpdates.acquire(1);
    if (code != 0) {
        reportFailure(code);
        return;
    }
    if (m_settings)
        m_settings->emitCustom(ImageStitcherSettings::CustomSignal_StitchedPicture, QVariant());
}

// ---- Operator and settings -----------------------------------------------------------------------

void ImageStitcherGui::slot_QPushButton_StartStop_clicked()
{
    bool busy = false;
    // Asks the worker alone, not the page's CheckRunning: reports still waiting to be shown do not
    // turn a click meant as a start into a stop.
    if (m_worker)
        m_worker->CheckRunning(busy);
    // The empty continuation is enough, because Stop already puts a failure into the state line.
    if (busy)
        stopThen([](Errors::Type_Error) {});
    else
        slot_ImageStitcherSettings_changed();
}

// The continuation is moved into the call because the stop may end long after this function has
// returned.
void ImageStitcherGui::stopThen(std::function<void(Errors::Type_Error code)> next)
{
    Gui_Helper_OperatorCall::run([this](Automation_Call* call) { return int(Stop(call)); },
                                 [next = std::move(next)](int code) { next(Errors::Type_Error(code)); });
}

void ImageStitcherGui::slot_AppSettings_changed()
{
    slot_ImageStitcherSettings_changed();
}

Errors::Type_Error ImageStitcherGui::slot_ImageStitcherSettings_changed()
{
    Hobject_View_MouseDraw_Rectangle_cancelAll();
    // No pictures are passed, only fresh copies of the settings; the run uses the pictures the
    // worker already has.
    const Errors::Type_Error code
        = m_worker ? m_worker->StartWithSettings(appSettingsData(), settingsData()) : ImageStitcherThread::ErrorGeneral;
    if (code != 0)
        m_ui->m_QLabel_State->setText(tr("Failed to stitch images: %1").arg(Errors::getErrorText(code)));
    return code;
}

void ImageStitcherGui::slot_ImageStitcherSettings_custom(int id, const QVariant& data)
{
    if (id == ImageStitcherSettings::CustomSignal_AbortStitching) {
        stopThen([](Errors::Type_Error) {});
        return;
    }
    if (id != ImageStitcherSettings::CustomSignal_PositionSelected)
        return;
    bool ok = false;
    const int position = data.toInt(&ok);
    // Positions count from 0 and tab 0 is the cross model, so position 2 opens tab 3. If
    // slot_TabWidgetPictures_currentChanged sends the same position back here, the tab is already
    // current and Qt emits no further change, which ends the round.
    if (ok && position >= 0 && position < PositionsCount)
        m_ui->m_TabWidgetPictures->setCurrentIndex(position + 1);
}

void ImageStitcherGui::slot_HalconObjectSelected(QString)
{
}

void ImageStitcherGui::slot_TabWidgetPictures_currentChanged(int index)
{
    // The reverse of the mapping above: tab 3 is announced as position 2. The cross model's tab
    // has no position and is not announced.
    if (m_settings && index >= 1 && index <= PositionsCount)
        m_settings->emitCustom(ImageStitcherSettings::CustomSignal_PositionSelected, index - 1);
}

// ---- Cross model ---------------------------------------------------------------------------------

void ImageStitcherGui::crossModelBox(const QString& text)
{
    MessageBox_Helper::critical(this, tr("Model matching"), text);
}

// The model picture is replaced only after the run has stopped, so the work sits in the
// continuation. The tab that counts is the one open at that moment, not at the click.
void ImageStitcherGui::slot_CrossModel_UseCurrentPicture()
{
    stopThen([this](Errors::Type_Error code) {
        if (code != 0) {
            crossModelBox(
                tr("Cannot set the current picture for the model!\n\nError: %1!").arg(Errors::getErrorText(code)));
            return;
        }
        useCurrentPictureForModel();
    });
}

void ImageStitcherGui::useCurrentPictureForModel()
{
    const int tab = m_ui->m_TabWidgetPictures->currentIndex();
    if (tab == 0) {
        crossModelBox(tr("Cross Model already contains current picture."));
        return;
    }
    if (tab < 1 || tab > m_pictures.size()) {
        crossModelBox(tr("Current Picture is not available."));
        return;
    }
    // A position that was never filled still holds the empty object from the constructor; the
    // image check turns it away here.
    const Halcon::Hobject picture = m_pictures.at(tab - 1);
    if (!m_crossModel || Halcon_Helper::CheckImage(picture) != 0) {
        crossModelBox(tr("Current picture is not valid!"));
        return;
    }
    // The picture goes in before the mode, so that defining the model begins on the new picture.
    // The cross model's tab is opened last to show it.
    m_crossModel->SetModelPicture(picture);
    m_crossModel->SetModelPictureMode(ModelMatching::Mode_DefineModel);
    m_ui->m_TabWidgetPictures->setCurrentIndex(0);
}

void ImageStitcherGui::slot_CrossModel_ModeChanged(ModelMatching::Enum_Mode mode)
{
    // A run going on stops and the new one follows it, without a wait here.
    const Errors::Type_Error code = slot_ImageStitcherSettings_changed();
    // Only this mode opens the cross model's tab, and only if the run was accepted; after a
    // failure the operator stays on the current tab and gets a message.
    if (mode == ModelMatching::Mode_DefineModel) {
        if (code == 0)
            m_ui->m_TabWidgetPictures->setCurrentIndex(0);
        else
            crossModelBox(tr("Cannot start the analysing!\n\nError: %1!").arg(Errors::getErrorText(code)));
    } else if (code != 0) {
        crossModelBox(tr("Cannot restart the analysing!\n\nError: %1!").arg(Errors::getErrorText(code)));
    }
}

void ImageStitcherGui::slot_CrossModel_LoadFromFile()
{
    if (!m_crossModel)
        return;
    // This slot only switches the mode. It does not handle the picture itself, and a refused
    // switch is shown in a message box.
    if (const Errors::Type_Error code = m_crossModel->SetModelPictureMode(ModelMatching::Mode_DefineModel); code != 0)
        crossModelBox(tr("%1!").arg(Errors::getErrorText(code)));
}

/*
 * Runs the colony analysis page: it hands pictures and settings to a worker thread, shows what the
 * worker reports and keeps the result in m_rack for editing, saving and export. The worker calls
 * the emit methods, whose signals reach the report slots in the GUI thread; those fill the rack,
 * the tables and the picture view. The page counts as busy until the worker is idle, the stop
 * report is handled and every counted report is shown. Saving, resetting and editing also hold the
 * page through m_exclusiveWork, so that no new run changes the rack beneath them.
 */
#include "ColonyAnalyserGui.h"
#include "ui_ColonyAnalyserGui.h"

#include "AppSettings.h"
#include "ApplicationDatabase.h"
#include "Automation_Call.h"
#include "Camera_Settings.h"
#include "ColonyAnalyserExport.h"
#include "ColonyAnalyserLayout.h"
#include "ColonyAnalyserViewGroups.h"
#include "ColonyEditApply.h"
#include "ColonyEditorGui.h"
#include "ColonyPicking.h"
#include "ColonyRackSaving.h"
#include "ColonyResultTables.h"
#include "ColonyTablesRoom.h"
#include "DatabaseTableAll.h"
#include "DrawSettings.h"
#include "ExportTarget_Guard.h"
#include "Gui_Helper.h"
#include "Gui_Helper_OperatorCall.h"
#include "HalconFunctions.h"
#include "Halcon_AsynchronImageSave.h"
#include "Halcon_Helper.h"
#include "Hobject_View_Gui.h"
#include "Hobject_View_MouseDraw_Rectangle_Area.h"
#include "MessageBox_Helper.h"
#include "NumericSortTreeWidgetItem.h"
#include "QuendralLibrary.h"
#include "ReferencePointSearch.h"
#include "ResultPictureNames.h"
#include "RunStateDisplay.h"
#include "WindowLayout.h"

#include <Halcon.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTreeWidget>

namespace {

// Start of the view object names that belong to colonies; a confirmed colour selection uses it to
// clear the selection marks of just these objects.
const QString kColoniesPrefix = QStringLiteral("HalconObject_Colonies.");
// How often a wait looks whether the page is free or idle.
constexpr int kWaitStepMs = 20;

} // namespace

// ---- Report interfaces -----------------------------------------------------------------------------

void ColonyAnalyserGui::ImageRefPointsTable::add(const QString& text, const ImageRefPoint& item)
{
    // The report tables write nothing themselves: a row given to them by the worker becomes a
    // signal of the page, because widgets may only be touched in the GUI thread.
    m_page->emitImageRefPointsAdd(text, item);
}

void ColonyAnalyserGui::ImageRefPointsTable::clear()
{
    m_page->emitImageRefPointsClear();
}

void ColonyAnalyserGui::ImageRefPointsTable::addMetrics(const ImageRefPointsMetrics& item)
{
    m_page->emitImageRefPointsAddMetrics(item);
}

void ColonyAnalyserGui::ImageColoniesTable::add(const ImageColony& item)
{
    m_page->emitColonyAdd(item);
}

// ---- Construction ---------------------------------------------------------------------------------

ColonyAnalyserGui::ColonyAnalyserGui(ApplicationDatabase* database, AppSettings* appSettings,
                                     CameraSettingsText cameraSettingsText, ColonySettings* colonySettings,
                                     QWidget* parent)
    : QWidget(parent)
    , m_imageRefPointsTable(this)
    , m_imageColoniesTable(this)
    , m_ui(std::make_unique<Ui::ColonyAnalyserGui>())
    , m_database(database)
    , m_appSettings(appSettings)
    , m_cameraSettingsText(std::move(cameraSettingsText))
    , m_colonySettings(colonySettings)
{
    // Qt can carry an argument of a signal from one thread to another only when its type is
    // registered; without these calls the worker's queued reports would not be delivered.
    qRegisterMetaType<Halcon::Hobject>("Halcon::Hobject");
    ImageRefPoint::registerMetaType();
    ImageColony::registerMetaType();
    ImageRefPointsMetrics::registerMetaType();

    // Creates the widgets every later step refers to, so nothing that reads m_ui may move above
    // it.
    m_ui->setupUi(this);
    Gui_Helper::setObjectName(this, QString());
    // A parent that has its own layout places the page itself; only a bare parent is filled here.
    if (parent && !parent->layout())
        Gui_Helper::fillParentWidget(this, false, true);
    m_tables = std::make_unique<ColonyResultTables>(*m_ui);
    // The tab widget around the page and the frames of the report's tab pages set them apart:
    // margins of their own would take the picture's and the tables' room on small screens.
    for (QWidget* part : {static_cast<QWidget*>(this), m_ui->m_QWidget_Info})
        part->layout()->setContentsMargins(0, 0, 0, 0);
    for (QWidget* tabPage : {m_ui->m_ReferencePointsPage, m_ui->m_ColoniesPage})
        tabPage->layout()->setContentsMargins(2, 2, 2, 2);

    m_runState = std::make_unique<RunStateDisplay>(m_ui->m_QPushButton_StartStop, m_ui->m_QLabel_Duration,
                                                   m_ui->m_QLabel_RunningState, "ColonyAnalyserGui");

    // Has the page as parent, but the destructor deletes it by hand because the order matters
    // there.
    m_imageSaver = new Halcon_AsynchronImageSave(QThread::NormalPriority, this);

    m_view = new Hobject_View_Gui(m_ui->m_QFrame_Picture, QStringLiteral("Colony Analyser"));
    m_halconView = std::make_unique<HalconViewImpl>(m_view);
    // Works on the page's own rack, view and tables, so it sees each change to the rack without
    // being told.
    m_picking = std::make_unique<ColonyPicking>(m_rack, m_view, m_ui->m_ColoniesTable, m_ui->m_RejectedColoniesTable);
    Gui_Helper::fillParentWidget(m_view, false, true);
    m_view->setSelectionStyle(QStringLiteral("yellow"), 4, true);
    ColonyAnalyserViewGroups::install(*m_view);

    // The worker is made after the tables and the view, since its reports end up in both.
    const ColonyAnalyserThread::AppSettingsData appData = appSettingsData();
    m_worker = new ColonyAnalyserThread(this, &appData, m_colonySettings ? &m_colonySettings->data() : nullptr, this);

    // As an automation server the program gets its runs through calls, so the operator is not
    // offered the button.
    if (QuendralLibrary::IsAutomationServer())
        m_ui->m_QPushButton_StartStop->hide();

    Gui_Helper::applyWidgetStyles(this, true, true, true);
    // The picture has the most of the page, the tables their rows and columns, until the
    // operator moves the splitters; a layout kept from then replaces these sizes.
    m_tablesRoom = std::make_unique<ColonyTablesRoom>(
        *m_ui, [view = m_view](int pictureWidth, int width) { return view->heightToDraw(pictureWidth, width); });
    // The size functions hold a plain pointer to the m_tablesRoom object: it must stay the same
    // object for as long as the splitters may ask for sizes.
    WindowLayout::setSplitterSizes(
        m_ui->m_QSplitter_Info, [room = m_tablesRoom.get()](int length) { return room->pictureAndTables(length); },
        [room = m_tablesRoom.get()] { room->arrange(); });
    WindowLayout::setSplitterSizes(m_ui->m_QSplitter_Colonies,
                                   [room = m_tablesRoom.get()](int length) { return room->goodAndRejected(length); });
    WindowLayout::setSplitterSizes(m_ui->m_QSplitter_ReferencePoints,
                                   [room = m_tablesRoom.get()](int length) { return room->positionsAndMetrics(length); });
    // Has to follow the setSplitterSizes calls, otherwise the default sizes would replace the
    // layout the operator left.
    WindowLayout::restoreWindowLayout(this, QString());

    connect(m_ui->m_QPushButton_StartStop, &QPushButton::clicked, this,
            &ColonyAnalyserGui::slot_QPushButton_StartStop_clicked);
    // Good and rejected colonies share their slots; the row's item tells which colony is meant,
    // not the table that sent the signal.
    for (QTreeWidget* table : {m_ui->m_ColoniesTable, m_ui->m_RejectedColoniesTable}) {
        connect(table, &QTreeWidget::currentItemChanged, this, &ColonyAnalyserGui::slot_ColoniesTable_currentItemChanged);
        connect(table, &QTreeWidget::itemDoubleClicked, this, &ColonyAnalyserGui::slot_ColoniesTable_itemDoubleClicked);
    }
    // Both settings objects may be null: the page then works with default data and never
    // re-analyses because of a change.
    if (m_appSettings)
        connect(m_appSettings, &Settings_Change_Helper::signal_changed, this, &ColonyAnalyserGui::slot_AppSettings_changed);
    if (m_colonySettings) {
        connect(m_colonySettings, &Settings_Change_Helper::signal_changed, this,
                &ColonyAnalyserGui::slot_ColonySettings_changed);
        connect(m_colonySettings, &ColonySettings::signal_custom, this, &ColonyAnalyserGui::slot_ColonySettings_custom);
    }
    connect(m_view, &Hobject_View_Gui::signal_HalconMousePressEvent, this, &ColonyAnalyserGui::slot_HalconMousePressEvent);
    connect(m_view, &Hobject_View_Gui::signal_HalconMouseMoveEvent, this, &ColonyAnalyserGui::slot_HalconMouseMoveEvent);
    connect(m_view, &Hobject_View_Gui::signal_HalconMouseReleaseEvent, this,
            &ColonyAnalyserGui::slot_HalconMouseReleaseEvent);
    connect(m_view, qOverload<QString>(&Hobject_View_Gui::signal_HalconObjectSelected), this,
            &ColonyAnalyserGui::slot_HalconObjectSelected);

    // Emitted in the worker thread and received by an object of the GUI thread, these default
    // connections are queued. Qt delivers queued signals between the same two threads in the order
    // they were sent, so the stop report is handled after all reports of its run.
    // slot_AnalyserStopped relies on this when it counts the colonies and fits the columns.
    connect(this, &ColonyAnalyserGui::signal_AnalyserStarted, this, &ColonyAnalyserGui::slot_AnalyserStarted);
    connect(this, &ColonyAnalyserGui::signal_AnalyserStopped, this, &ColonyAnalyserGui::slot_AnalyserStopped);
    connect(this, &ColonyAnalyserGui::signal_StateSetText, this, &ColonyAnalyserGui::slot_StateSetText);
    connect(this, &ColonyAnalyserGui::signal_rack_reset, this, &ColonyAnalyserGui::slot_rack_reset);
    connect(this, &ColonyAnalyserGui::signal_containerlist_reset, this, &ColonyAnalyserGui::slot_containerlist_reset);
    connect(this, &ColonyAnalyserGui::signal_rack_add, this, &ColonyAnalyserGui::slot_rack_add);
    connect(this, &ColonyAnalyserGui::signal_containerlist_add, this, &ColonyAnalyserGui::slot_containerlist_add);
    connect(this, &ColonyAnalyserGui::signal_ColonyAdd, this, &ColonyAnalyserGui::slot_ColonyAdd);
    connect(this, &ColonyAnalyserGui::signal_ImageRefPointsAdd, this, &ColonyAnalyserGui::slot_ImageRefPointsAdd);
    connect(this, &ColonyAnalyserGui::signal_ImageRefPointsClear, this, &ColonyAnalyserGui::slot_ImageRefPointsClear);
    connect(this, &ColonyAnalyserGui::signal_ImageRefPointsAddMetrics, this,
            &ColonyAnalyserGui::slot_ImageRefPointsAddMetrics);

    m_columns.setHeaders(m_ui->m_ColoniesTable);
    m_columns.setHeaders(m_ui->m_RejectedColoniesTable);
    // Follows setHeaders, so that the kept layout meets tables that already have their columns.
    ColonyAnalyserLayout::restore(*m_ui);

    m_actionResize = new QAction(tr("Size All Columns to Fit"), this);
    m_actionShowInImage = new QAction(tr("Show in Image"), this);
    connect(m_actionResize, &QAction::triggered, this, &ColonyAnalyserGui::slot_Action_ResizeColumns);
    connect(m_actionShowInImage, &QAction::triggered, this, &ColonyAnalyserGui::slot_Action_ShowInHalconView);
    m_tables->addContextActions(m_actionResize, m_actionShowInImage);
}

// The camera settings are read through the pointer each time slot_rack_reset asks for their text,
// not once here. A rack therefore gets the settings in force when its run began to report, and
// cameraSettings, unless null, has to live as long as the page.
ColonyAnalyserGui::ColonyAnalyserGui(ApplicationDatabase* database, AppSettings* appSettings,
                                     Camera_Settings* cameraSettings, ColonySettings* colonySettings, QWidget* parent)
    : ColonyAnalyserGui(
          database, appSettings, [cameraSettings] { return cameraSettings ? cameraSettings->ToXmlString() : QString(); },
          colonySettings, parent)
{
}

ColonyAnalyserGui::~ColonyAnalyserGui()
{
    // Nothing from outside may start work on a page that is going.
    if (m_appSettings)
        disconnect(m_appSettings, nullptr, this, nullptr);
    // Also keeps the settings' custom signals from starting a stop or a colour selection during
    // the steps below.
    if (m_colonySettings)
        disconnect(m_colonySettings, nullptr, this, nullptr);
    // The layout is read from the live widgets, so it is kept before anything is taken apart.
    WindowLayout::saveWindowLayout(this, QString());
    ColonyAnalyserLayout::save(*m_ui, m_columns);
    // The saver turns the event loop while it writes what is queued, so it goes while the
    // worker can still take the reports that arrive; the worker reports into the tables and
    // the view, so it goes before them.
    delete m_imageSaver;
    m_imageSaver = nullptr;
    // As a child of the page the worker would otherwise go only in the QWidget destructor, which
    // runs after the page's own members, the tables and the view wrapper among them, are
    // destroyed.
    delete m_worker;
    m_worker = nullptr;
    m_rack.clear();
}

// Gives the worker a copy, so that a change in the settings dialog does not reach a run already
// going. Without settings the data keeps its defaults.
ColonyAnalyserThread::AppSettingsData ColonyAnalyserGui::appSettingsData() const
{
    ColonyAnalyserThread::AppSettingsData data;
    if (m_appSettings) {
        data.name = m_appSettings->name;
        data.database = m_appSettings->database;
    }
    return data;
}

// A copy as well; a run, a save or an export keeps the values from the moment it asked.
ColonySettingsData ColonyAnalyserGui::currentSettings() const
{
    return m_colonySettings ? m_colonySettings->data() : ColonySettingsData();
}

QTreeWidget* ColonyAnalyserGui::goodColoniesTable() const
{
    return m_ui->m_ColoniesTable;
}

int ColonyAnalyserGui::leastTablesWidth() const
{
    return m_tablesRoom->leastPageWidth();
}

int ColonyAnalyserGui::leastStackedWidth() const
{
    return m_tablesRoom->leastStackedWidth();
}

QTreeWidget* ColonyAnalyserGui::rejectedColoniesTable() const
{
    return m_ui->m_RejectedColoniesTable;
}

QTreeWidget* ColonyAnalyserGui::referencePointsTable() const
{
    return m_ui->m_ReferencePointsPositions;
}

QTreeWidget* ColonyAnalyserGui::metricsTable() const
{
    return m_ui->m_ReferencePointsMetrics;
}

// ---- Entry points ----------------------------------------------------------------------------------

void ColonyAnalyserGui::endColourSelection()
{
    // Counted up even when no selection is active: a request to enter the mode may still be
    // waiting for its stop, and the new number makes it give up. If request 7 waits and this sets
    // the counter to 8, the continuation in slot_ColonySettings_custom finds 7 != 8 and returns.
    ++m_colourRequests;
    if (!m_colourSelection.isActive())
        return;
    // Ended before the signal goes out, so that whoever reacts to it finds the selection inactive
    // already. The signal tells the settings' other listeners that the mode is off.
    m_colourSelection.end();
    if (m_colonySettings)
        m_colonySettings->emitCustom(ColonySettings::CustomSignal_ColorSelectionEnabled, QVariant(0));
}

void ColonyAnalyserGui::stopThen(std::function<void()> next)
{
    // The code of the stop is not passed on: next also runs when Stop answered an error such as
    // ErrorBusy, so it must not assume that the run has ended.
    Gui_Helper_OperatorCall::run([this](Automation_Call* call) { return int(Stop(call)); },
                                 [next = std::move(next)](int) { next(); });
}

void ColonyAnalyserGui::cancelMouseTools()
{
    Hobject_View_MouseDraw_Rectangle_cancelAll();
}

// Answers busy while any of three things holds: the worker runs, its stop report is not handled
// yet, or counted reports are still under way. With the worker idle and 3 reports waiting it sets
// busy and returns 0; the error of a failed run is returned only when all three have cleared.
Errors::Type_Error ColonyAnalyserGui::busyState(bool& busy)
{
    bool workerBusy = false;
    const Errors::Type_Error code = m_worker->CheckRunning(workerBusy);
    // Busy before the error: a failed run still has reports on their way, and its error is
    // the answer only once every one of them is shown. The worker is read first; it goes
    // idle only after its last report was queued.
    busy = workerBusy || m_runningDisplayed || m_pendingUpdates.available() > 0;
    return busy ? Errors::Type_Error(0) : code;
}

// The common gate for calls that need a finished, good result: ErrorBusy while something is going
// on, the worker's error after a failed run, 0 otherwise. A failed run therefore also refuses
// GetLLDPosition, SetAgarHeight and UserEditColonies until the worker answers 0 again.
Errors::Type_Error ColonyAnalyserGui::refusal()
{
    // Work in progress answers busy even when the finished run left an error behind.
    if (m_exclusiveWork != WorkNone)
        return ErrorBusy;
    bool busy = false;
    const Errors::Type_Error code = busyState(busy);
    return busy ? ErrorBusy : code;
}

bool ColonyAnalyserGui::isBusy()
{
    bool busy = false;
    busyState(busy);
    return busy;
}

// The handle is shared because the work goes on in continuations that may run after the calling
// method has returned. Each continuation that needs the page held has to capture a copy; the hold
// lasts until the last copy is gone.
ColonyAnalyserGui::HeldWork ColonyAnalyserGui::holdWork(ExclusiveWork kind)
{
    return std::make_shared<ExclusiveWorkScope>(m_exclusiveWork, kind);
}

Errors::Type_Error ColonyAnalyserGui::whenFreeThen(Automation_Call* call, const std::function<int()>& next)
{
    // Without a call there is nothing to answer later, so a held page is refused at once instead
    // of waited for.
    if (!call)
        return m_exclusiveWork != WorkNone ? ErrorBusy : Errors::Type_Error(next());
    // The limit is clamped because QDeadlineTimer takes -1 as "never expires"; a negative setting
    // means no wait here. A deadline rather than a duration is handed on so that repeated waits
    // share one limit.
    return whenFreeThen(call, next, QDeadlineTimer(qint64(std::max(0, m_otherWorkTimeoutMs)), Qt::PreciseTimer));
}

Errors::Type_Error ColonyAnalyserGui::whenFreeThen(Automation_Call* call, const std::function<int()>& next,
                                                   QDeadlineTimer deadline)
{
    // Waits only for the time left. With a limit of 5000 ms and a page that is seen free after
    // 3000 ms but taken again by another call, the next round gets 2000 ms and not another 5000.
    return Errors::Type_Error(Gui_Helper::waitThen(
        call, [this] { return m_exclusiveWork == WorkNone; }, int(deadline.remainingTime()), kWaitStepMs,
        [this, call, next, deadline](bool free) -> int {
            if (!free)
                return ErrorBusy;
            // The rest comes through the event loop: another call that saw the page free in the
            // same pass may have taken it meanwhile.
            if (m_exclusiveWork != WorkNone)
                return whenFreeThen(call, next, deadline);
            // Nothing runs between the check above and this call, so next can take the hold itself
            // as its first step.
            return next();
        }));
}

Errors::Type_Error ColonyAnalyserGui::whenIdleThen(Automation_Call* call, const IdleNext& next)
{
    // Shared by the two functions below, which may both run after this method has returned: the
    // condition stores the worker's latest code in it and the continuation reads it.
    const auto workerError = std::make_shared<Errors::Type_Error>(0);
    return Errors::Type_Error(Gui_Helper::waitThen(
        call,
        [this, workerError] {
            bool busy = false;
            *workerError = busyState(busy);
            // As busyState answers 0 while busy, the stored error is the run's own only once this
            // returns true.
            return !busy;
        },
        m_saveWaitTimeoutMs, kWaitStepMs,
        [next, workerError](bool idle) { return next(idle ? Errors::Type_Error(0) : ErrorBusy, *workerError); }));
}

// Clears the worker in steps: wait until the page is free, hold it, stop the run, wait until its
// reports are shown, then reset the worker. Each step starts only when the one before answered 0,
// and the captured work keeps other operations out until the last one has ended.
Errors::Type_Error ColonyAnalyserGui::Reset(Automation_Call* call)
{
    return whenFreeThen(call, [this, call] {
        const HeldWork work = holdWork(WorkResetting);
        // Both tools work on the picture and colonies that are about to change, so they end before
        // the worker is touched.
        endColourSelection();
        cancelMouseTools();
        // The reports of a run still on their way would fill the cleared rack again: the run
        // stops and every report it sent is shown before the worker forgets it.
        return Automation_Call::then(call, m_worker->Stop(call), [this, call, work](int code) -> int {
            if (code != 0)
                return code;
            // The second argument, the error of the stopped run, is ignored: a run that failed or
            // was aborted must not keep the page from being reset.
            return whenIdleThen(call, [this, call, work](Errors::Type_Error code, Errors::Type_Error) -> int {
                if (code != 0)
                    return code;
                return Automation_Call::then(call, m_worker->Reset(call), [this, work](int code) {
                    if (code == 0)
                        m_ui->m_QLabel_Duration->clear();
                    return code;
                });
            });
        });
    });
}

// Starts a run and returns without waiting for its result. Only exclusive work is refused here;
// whether a run already going allows another is the worker's answer, and markRunningWhenAccepted
// marks the page only if that answer is 0.
Errors::Type_Error ColonyAnalyserGui::Analyse(const Halcon::Hobject& picture)
{
    if (m_exclusiveWork != WorkNone)
        return ErrorBusy;
    endColourSelection();
    cancelMouseTools();
    return markRunningWhenAccepted(m_worker->Analyse(appSettingsData(), currentSettings(), picture));
}

// The same start without a picture argument: only settings are handed over, copied at this moment,
// so a change has to be in the settings objects before the call.
Errors::Type_Error ColonyAnalyserGui::Reanalyse()
{
    if (m_exclusiveWork != WorkNone)
        return ErrorBusy;
    endColourSelection();
    cancelMouseTools();
    return markRunningWhenAccepted(m_worker->Reanalyse(appSettingsData(), currentSettings()));
}

Errors::Type_Error ColonyAnalyserGui::markRunningWhenAccepted(Errors::Type_Error code)
{
    // Every accepted run ends with the queued stop report, which clears the mark. Marking here
    // keeps the page busy even when the worker finishes before its start report is handled.
    if (code == 0)
        m_runningDisplayed = true;
    return code;
}

Errors::Type_Error ColonyAnalyserGui::Stop(Automation_Call* call)
{
    // A stop in the middle of a save's wait would store an aborted result.
    if (m_exclusiveWork != WorkNone)
        return ErrorBusy;
    return m_worker->Stop(call);
}

// Answers for the whole page, not just the worker: a client that polls until running is false can
// then read a complete rack.
Errors::Type_Error ColonyAnalyserGui::CheckRunning(bool& running)
{
    return busyState(running);
}

// Gives the middle of the picture in plate millimetres. Halcon works with row before column, so x
// comes from the column and y from the row. Both outputs are 0 when the call is refused, and the
// number passed first has no influence.
Errors::Type_Error ColonyAnalyserGui::GetLLDPosition(int, double& x, double& y)
{
    x = 0.0;
    y = 0.0;
    if (const Errors::Type_Error code = refusal(); code != 0)
        return code;
    const double row = double(m_worker->pictureHeight() / 2);
    const double column = double(m_worker->pictureWidth() / 2);
    double yMillimetres = 0.0;
    double xMillimetres = 0.0;
    m_worker->referencePointSearch().transformPlateCoordinates(row, column, &yMillimetres, &xMillimetres);
    x = xMillimetres;
    y = yMillimetres;
    return 0;
}

Errors::Type_Error ColonyAnalyserGui::SetAgarHeight(double agarHeight)
{
    if (const Errors::Type_Error code = refusal(); code != 0)
        return code;
    // The worker takes the height first, because placeColony reads its reference point search; if
    // it refuses the height, no colony is moved.
    if (const Errors::Type_Error code = m_worker->SetAgarHeight(agarHeight); code != 0)
        return code;

    // Every colony, good and rejected, so that the stored rows never mix two heights.
    for (const auto& container : m_rack.containers) {
        for (const auto& colony : container->colonies)
            placeColony(*colony);
    }
    // Redrawn once after the loops, when every cross has its new place.
    m_view->updateView(true);
    return 0;
}

// Works out a colony's millimetres from its pixel position: first the correction for the height,
// then the plate coordinates. The pixel position in the row is left as it was, so a second height
// starts from the measured place again and corrections do not add up.
void ColonyAnalyserGui::placeColony(ColonyEntry& colony)
{
    const ReferencePointSearch& search = m_worker->referencePointSearch();
    DatabaseTableZelvorinColony::Dataset& row = colony.row;
    double rowCorrected = row.PosY_px;
    double columnCorrected = row.PosX_px;
    search.transformHeightScale(row.PosY_px, row.PosX_px, &rowCorrected, &columnCorrected);
    double yMillimetres = 0.0;
    double xMillimetres = 0.0;
    search.transformPlateCoordinates(rowCorrected, columnCorrected, &yMillimetres, &xMillimetres);
    row.PosX_mm = xMillimetres;
    row.PosY_mm = yMillimetres;
    ColonyResultTables::writeColonyPosition(colony);
    // Only good colonies carry a light-table cross.
    if (row.IsGoodColony && !colony.objectName.isEmpty()) {
        const QString name = colony.objectName + QStringLiteral("Center.LightTable");
        // The cross is replaced under the same name; without the removal the one for the former
        // height would remain in the picture.
        m_view->removeObjects(name, false);
        m_halconView->addObject(HalconGenCross(rowCorrected, columnCorrected, m_worker->crossSize(), 0.0),
                               DrawSettings::instance().at(DrawSettings::Center_LightTable), name, true);
    }
}

Errors::Type_Error ColonyAnalyserGui::PictureView_Clear()
{
    m_view->setObjectsVisible(QString(), false, false);
    return 0;
}

// Searches the containers in their order and shows the first colony with this ID. An empty rack
// and an unknown ID give the same error.
Errors::Type_Error ColonyAnalyserGui::PictureView_DisplayColony(int colonyId)
{
    if (m_rack.containers.empty())
        return ErrorColonyNotFound;
    for (const auto& container : m_rack.containers) {
        for (const auto& colony : container->colonies) {
            if (colony->row.ColonyID == colonyId) {
                m_view->setObjectsVisible(colony->objectName, true, true);
                return 0;
            }
        }
    }
    return ErrorColonyNotFound;
}

// ---- Colony editor ---------------------------------------------------------------------------------

Errors::Type_Error ColonyAnalyserGui::UserEditColonies(Automation_Call* call)
{
    if (const Errors::Type_Error code = refusal(); code != 0)
        return code;
    // The editor stays open while events flow: nothing may change the rack until its edit is
    // applied.
    const HeldWork work = holdWork(WorkEditing);
    // The editor gets a rack built for it and not m_rack itself, so a cancelled edit has nothing
    // to undo.
    auto* dialog = new ColonyEditorGui(m_colonySettings, ColonyEditApply::editRack(m_rack), this, true);
    const QPointer<ColonyEditorGui> editor(dialog);
    // Carries the hold along: the page stays closed to other work until the dialog has answered
    // and the edit is applied. The guarded pointer turns null if the dialog is destroyed first,
    // for instance together with the page, and then nothing is applied.
    const auto apply = [this, editor, work](int result) -> int {
        if (result != QDialog::Accepted || !editor)
            return 0;
        return ColonyEditApply::apply(*this, editor->editRack());
    };
    // A runner, when set, takes the place of the message box helper and answers at once. The
    // dialog is then owned here and lives just long enough for apply to read its edit.
    if (m_editorRunner) {
        const std::unique_ptr<ColonyEditorGui> owned(dialog);
        return Errors::Type_Error(apply(m_editorRunner(*dialog)));
    }
    return Errors::Type_Error(MessageBox_Helper::open(call, dialog, apply));
}

// ---- Saving and export ---------------------------------------------------------------------------

QString ColonyAnalyserGui::rackPictureFileName(Database::ID rackId)
{
    return ResultPictureNames::fileName(ResultPictureNames::Rack, rackId);
}

QString ColonyAnalyserGui::rackPicturePath(const QString& pictureFolder, Database::ID rackId)
{
    return ResultPictureNames::path(pictureFolder, ResultPictureNames::Rack, rackId);
}

Errors::Type_Error ColonyAnalyserGui::SaveResult(bool asynchronPictureSave, const QString& rackBarcode,
                                                 const QString& description, int imageStitcherID, int& rackID,
                                                 Errors::Type_Error* pruneError, Automation_Call* call)
{
    // -1 stays the answer for every path that stores no rack; it becomes the new ID only when
    // ColonyRackSaving reports one. rackID and pruneError are written from continuations, so with
    // a call both must stay valid until that call is answered.
    rackID = -1;
    if (pruneError)
        *pruneError = 0;
    return whenFreeThen(call, [=, this, &rackID] {
        // Held through the wait for the run: the save then takes its own copy of the rack, and
        // the page is free again while that copy is written.
        const HeldWork work = holdWork(WorkSaving);
        const auto save = [this, work, call, asynchronPictureSave, rackBarcode, description, imageStitcherID,
                           pruneError, &rackID](Errors::Type_Error code, Errors::Type_Error workerError) -> int {
            // Reached when the page did not become idle in time: nothing is stored, as the rack
            // would lack the colonies still on their way.
            if (code != 0)
                return code;
            const QString folder = m_appSettings ? m_appSettings->database.PicturePath : QString();
            // Without the saver the picture is written as part of the save itself; with it the
            // picture is queued, and SaveResult_CheckAsynchronSaveFinish tells when the queue is
            // done.
            return ColonyRackSaving::run(
                call, m_database, asynchronPictureSave ? m_imageSaver : nullptr, folder, m_rack,
                rackRow(rackBarcode, description, imageStitcherID, workerError), [this] { return pruneOldRacks(); },
                [&rackID](Database::ID stored) { rackID = int(stored); },
                [this, pruneError](Errors::Type_Error pruned) {
                    // Deleting old racks can fail although this rack is stored, so its error is
                    // kept apart from the result of the save.
                    m_lastPruneError = pruned;
                    if (pruneError)
                        *pruneError = m_lastPruneError;
                });
        };
        return whenIdleThen(call, save);
    });
}

// Builds the database row on a copy, so the rack on screen keeps its own values and can be saved
// again with another barcode or description.
DatabaseTableZelvorinRack::Dataset ColonyAnalyserGui::rackRow(const QString& rackBarcode, const QString& description,
                                                              int imageStitcherID, Errors::Type_Error workerError) const
{
    DatabaseTableZelvorinRack::Dataset row = m_rack.row;
    if (m_appSettings)
        row.XMLSettings = m_appSettings->toXmlString();
    ColonySettings used;
    // The settings the worker analysed with, not those on the page now: they may have been edited
    // since, and the stored ones must match the stored colonies.
    used.data() = m_worker->settings();
    row.XMLColonySettings = used.toXmlString();
    row.ReferencePointsCorrection = m_rack.correction.toText();
    row.RackBarcode = rackBarcode;
    // A failed run is stored as well, with its error, so the record shows why its colonies may be
    // incomplete.
    row.ErrorCode = workerError;
    row.Description = description;
    // A path left over in the held row must not be stored as that of the picture this save writes.
    row.PictureFilePath.clear();
    row.ImageStitcherID = imageStitcherID;
    return row;
}

// The replaceable function comes first, then the database. Without settings there is no rule for
// what counts as old, so nothing is deleted and 0 is returned; the same goes for a missing
// database.
Errors::Type_Error ColonyAnalyserGui::pruneOldRacks()
{
    if (!m_appSettings)
        return 0;
    if (m_pruneFunction)
        return m_pruneFunction(m_appSettings->database);
    if (m_database && m_database->tableAll())
        return m_database->tableAll()->DeleteOldRacksBySettings(m_appSettings->database, true);
    return 0;
}

Errors::Type_Error ColonyAnalyserGui::SaveResult_CheckAsynchronSaveFinish(bool& finish)
{
    // Set before the saver is asked, so a failing query is never taken for finished.
    finish = false;
    return m_imageSaver->isIdle(finish);
}

void ColonyAnalyserGui::finishPictureWrites()
{
    // Holds the caller until the queue is written, while SaveResult_CheckAsynchronSaveFinish only
    // asks.
    m_imageSaver->waitUntilWritten();
}

Errors::Type_Error ColonyAnalyserGui::ExportRackPicture(int rackID, bool asynchronPictureSave,
                                                        const QString& picturePath, const QString& pictureFormat,
                                                        bool pictureCropped, int pictureSizePercent,
                                                        bool analyserDrawings, Automation_Call* call)
{
    // -1 stands for the rack on screen; its own ID means the same, so a client that just saved it
    // may pass the ID it got and still have the drawings.
    const bool shownRack = rackID == -1 || rackID == m_rack.row.RackID;
    // Drawings exist only in the viewer, and that shows just the current rack.
    if (analyserDrawings && !shownRack)
        return ErrorRackNotShown;
    if (const Errors::Type_Error code = ColonyAnalyserExport::checkPictureTarget(picturePath, pictureFormat);
        code != 0)
        return code;

    // Only what the page and the database hold is read here; the stored picture is read with
    // the rest of the work.
    Halcon::Hobject picture;
    QString pictureFile;
    ColonySettingsData settings;
    // The drawings are drawn with the rest of the work, from the viewer's layers as they are now.
    std::function<Halcon::Hobject(bool withOverlays)> drawings;
    if (!shownRack) {
        // Reads only the file name and settings of the stored rack; the file itself is loaded in
        // write, after any queued save of it has finished.
        if (const Errors::Type_Error code =
                ColonyAnalyserExport::readStoredRack(m_database, rackID, pictureFile, settings);
            code != 0)
            return code;
    } else {
        if (analyserDrawings)
            drawings = m_view->viewImageDrawer();
        else
            picture = m_rack.picture;
        // The crop area for the rack on screen follows the settings as they are now, while a
        // stored rack uses those kept with it.
        settings = currentSettings();
    }
    Halcon_AsynchronImageSave* saver = asynchronPictureSave ? m_imageSaver : nullptr;
    // Captures copies and nothing of the page, since runForCall may run it on another thread while
    // the page goes on changing.
    const auto write = [=]() -> int {
        Halcon::Hobject source = picture;
        if (drawings) {
            source = drawings(true);
            // Drawing can leave no usable image, for example when the view holds none; that is
            // answered here instead of handing it on to be scaled.
            if (Halcon_Helper::CheckImage(source) != 0)
                return ErrorGeneral;
        }
        // The name is filled only for a stored rack; for the rack on screen the source is already
        // set.
        if (!pictureFile.isEmpty())
            if (const Errors::Type_Error code = Halcon_Helper::LoadImageFile(pictureFile, source); code != 0)
                return code;
        return ColonyAnalyserExport::rackPicture(source, settings, pictureCropped, pictureSizePercent, saver,
                                                 picturePath, pictureFormat);
    };
    // A stored picture this program still writes from its queue is read once written. Scaling
    // and writing a large picture takes seconds: for a client it runs on another thread.
    return Errors::Type_Error(Halcon_AsynchronImageSave::whenWritten(
        call, {pictureFile}, [call, write](int) { return Automation_Call::runForCall(call, write); }));
}

Errors::Type_Error ColonyAnalyserGui::ExportColonyResultsCurrentRack(const QString& fileName, const QString& options)
{
    // Passing the rack's own ID makes the comparison in ExportColonyResults come out equal, so the
    // held result is exported even if it was never saved.
    return ExportColonyResults(m_rack.row.RackID, fileName, options);
}

Errors::Type_Error ColonyAnalyserGui::ExportColonyResults(Database::ID rackId, const QString& fileName,
                                                          const QString& options)
{
    if (const Errors::Type_Error code = ExportTarget_Guard::check(fileName); code != 0)
        return code;
    // The held result is incomplete while a run reports into it.
    if (m_exclusiveWork != WorkNone || isBusy())
        return ErrorBusy;
    // Any other rack comes from the database. This follows the busy check, so a stored rack is
    // refused during a run too.
    if (rackId != m_rack.row.RackID)
        return ColonyAnalyserExport::colonyResults(m_database, rackId, fileName, options);
    // Before any analysis the page holds no rack: refused as its picture's export and its save are.
    if (const Errors::Type_Error code = Halcon_Helper::CheckImage(m_rack.picture); code != 0)
        return code;
    return ColonyAnalyserExport::colonyResults(m_rack, fileName, options);
}

// ---- Emitters (worker thread) ------------------------------------------------------------------------

void ColonyAnalyserGui::emitStateSetText(const QString& text)
{
    emit signal_StateSetText(text);
}

void ColonyAnalyserGui::emitAnalyserStarted()
{
    emit signal_AnalyserStarted();
}

void ColonyAnalyserGui::emitAnalyserStopped()
{
    emit signal_AnalyserStopped();
}

void ColonyAnalyserGui::emitRackReset(const Halcon::Hobject& picture)
{
    // Counted before it is sent. The other way round there would be a moment in which the report
    // is under way while the count is 0, and busyState could call the page idle too early. Each
    // emitter that counts needs a slot that takes exactly one back, otherwise the page stays busy
    // for good.
    m_pendingUpdates.release(1);
    emit signal_rack_reset(picture);
}

void ColonyAnalyserGui::emitContainerListReset()
{
    m_pendingUpdates.release(1);
    emit signal_containerlist_reset();
}

void ColonyAnalyserGui::emitRackAdd(const Halcon::Hobject& picture, const QDateTime& created, const QString& description)
{
    m_pendingUpdates.release(1);
    emit signal_rack_add(picture, created, description);
}

void ColonyAnalyserGui::emitContainerListAdd(const QString& layerName, int containerNumber, const QString& positionText,
                                             const QString& description, int containerIndex,
                                             const Halcon::Hobject& searchArea)
{
    m_pendingUpdates.release(1);
    emit signal_containerlist_add(layerName, containerNumber, positionText, description, containerIndex, searchArea);
}

void ColonyAnalyserGui::emitImageRefPointsAdd(const QString& text, const ImageRefPoint& point)
{
    m_pendingUpdates.release(1);
    emit signal_ImageRefPointsAdd(text, point);
}

void ColonyAnalyserGui::emitImageRefPointsClear()
{
    // Neither this nor the metrics report is counted, and their slots accordingly take nothing
    // back; an acquire in only one place would upset the balance.
    emit signal_ImageRefPointsClear();
}

void ColonyAnalyserGui::emitImageRefPointsAddMetrics(const ImageRefPointsMetrics& metrics)
{
    emit signal_ImageRefPointsAddMetrics(metrics);
}

void ColonyAnalyserGui::emitColonyAdd(const ImageColony& colony)
{
    m_pendingUpdates.release(1);
    emit signal_ColonyAdd(colony);
}

// True means failure, the reverse of a Halcon result check: a caller stops when this returns true.
// The error is recorded before the answer is given.
bool ColonyAnalyserGui::checkHalconError(int halconResult)
{
    if (halconResult == Halcon::kSuccess)
        return false;
    HalconRecordError(halconResult);
    return true;
}

// ---- Report slots (GUI thread) -----------------------------------------------------------------------

void ColonyAnalyserGui::slot_AnalyserStarted()
{
    m_runState->started();
    m_runningDisplayed = true;
    // With sorting on, Qt would move each row into place as it is inserted and filled; it stays
    // off until the run has ended.
    m_tables->setColonySortingEnabled(false);
    m_tables->clearColonyCounts();
}

void ColonyAnalyserGui::slot_AnalyserStopped()
{
    m_runState->stopped();
    // The colour model decides which columns are shown. The page's settings come first; without
    // them the model noted in the rack is used.
    m_columns.applyVisibility(m_colonySettings ? m_colonySettings->ColorModel : int(m_rack.row.ColorModel),
                              m_ui->m_ColoniesTable, m_ui->m_RejectedColoniesTable);
    showColonyCounts();
    // Clears the mark set by markRunningWhenAccepted. From here only the worker and the count of
    // reports can keep the page busy.
    m_runningDisplayed = false;
    m_tables->setColonySortingEnabled(true);
    // Filled and sorted (the sort mark takes room in every header): values such as 188.123 mm
    // and the two-line headers are shown whole, and the tables are arranged and sized for them.
    m_tables->fitColumns();
    for (QSplitter* splitter : {m_ui->m_QSplitter_Info, m_ui->m_QSplitter_Colonies, m_ui->m_QSplitter_ReferencePoints})
        WindowLayout::resizeSplitterPanes(splitter);
}

void ColonyAnalyserGui::showColonyCounts()
{
    m_tables->showColonyCounts();
}

void ColonyAnalyserGui::slot_StateSetText(QString stateText)
{
    m_ui->m_QLabel_State->setText(stateText);
}

void ColonyAnalyserGui::slot_rack_reset(Halcon::Hobject hobjectPicture)
{
    // Starts the new result with the run's settings and the camera settings of this moment, so the
    // rack can later be stored with what it was made with.
    m_rack.reset(hobjectPicture, m_worker->settings(), m_cameraSettingsText ? m_cameraSettingsText() : QString());
    m_tables->clearAll();
    // Taken back last in each report slot: the report counts as shown only when the rack and the
    // tables both hold it.
    m_pendingUpdates.acquire(1);
}

void ColonyAnalyserGui::slot_containerlist_reset()
{
    m_tables->clearColonyTables();
    m_rack.containers.clear();
    m_pendingUpdates.acquire(1);
}

void ColonyAnalyserGui::slot_rack_add(Halcon::Hobject hobjPicture, QDateTime createdDate, QString description)
{
    m_rack.picture = hobjPicture;
    m_rack.row.CreatedDate = createdDate;
    m_rack.row.Description = description;
    m_rack.row.ColorModel = qint16(m_worker->settings().ColorModel);
    // Noted with the picture, because the correction in force may be another one by the time the
    // rack is saved.
    m_rack.correction = CorrectionInfo::current();
    m_pendingUpdates.acquire(1);
}

void ColonyAnalyserGui::slot_containerlist_add(QString halconObjectName, int positionNumber, QString positionText,
                                               QString description, int containerIndex,
                                               Halcon::Hobject hobjXldSearchArea)
{
    ContainerEntry& container = m_rack.addContainer(halconObjectName, positionNumber, positionText, description,
                                                    containerIndex, hobjXldSearchArea);
    // Containers may arrive in another order than they are listed; the rank worked out from
    // containerIndex gives the place of the rows.
    m_tables->addContainerRows(container, positionNumber, positionText, m_rack.rankOf(containerIndex));
    m_pendingUpdates.acquire(1);
}

DatabaseTableZelvorinColony::Dataset ColonyAnalyserGui::colonyRowFromImageColony(const ImageColony& colony)
{
    return ColonyEntry::rowFromReport(colony);
}

void ColonyAnalyserGui::slot_ColonyAdd(ImageColony item)
{
    // A colony report names no container: it belongs to the one added last, so the worker has to
    // report each container before its colonies. With no container the colony is dropped, but its
    // count is still taken back below, or the page would never become idle.
    if (!m_rack.containers.empty()) {
        ContainerEntry& container = *m_rack.containers.back();
        ++container.colonyCount;
        auto entry = std::make_unique<ColonyEntry>();
        // The table row is made first and kept in the entry, because the later text updates and
        // the search from a row back to its colony go through this pointer.
        entry->item = ColonyResultTables::addColonyRow(container, item.IsGoodColony);
        entry->takeReport(item);
        container.colonies.push_back(std::move(entry));
        // The entry must be in the list before this call, which finds it by index: the third
        // colony of the second container is addressed as 1, 2.
        UpdateTreeItemText(int(m_rack.containers.size()) - 1, int(container.colonies.size()) - 1);
    }
    m_pendingUpdates.acquire(1);
}

void ColonyAnalyserGui::UpdateTreeItemText(int iContainer, int iColony)
{
    // The sign is tested before the cast: as size_t a -1 would turn into a huge number. Indexes
    // out of range are ignored without a message.
    if (iContainer < 0 || size_t(iContainer) >= m_rack.containers.size())
        return;
    const ContainerEntry& container = *m_rack.containers[size_t(iContainer)];
    if (iColony < 0 || size_t(iColony) >= container.colonies.size())
        return;
    // The colony limits come from the page's settings where there are any, otherwise from those
    // the worker ran with.
    ColonyResultTables::writeColonyRow(*container.colonies[size_t(iColony)], m_rack.row.ColorModel,
                                       m_colonySettings ? m_colonySettings->Colony : m_worker->settings().Colony);
}

void ColonyAnalyserGui::slot_ImageRefPointsAdd(QString text, ImageRefPoint item)
{
    m_tables->addReferencePoint(text, item, *m_halconView);
    // A point that was not found has no position worth keeping: the stored ones stay.
    if (item.Found)
        m_rack.setReferencePosition(item.Index, item.PosX_px, item.PosY_px);
    m_pendingUpdates.acquire(1);
}

void ColonyAnalyserGui::slot_ImageRefPointsClear()
{
    m_ui->m_ReferencePointsPositions->clear();
}

void ColonyAnalyserGui::slot_ImageRefPointsAddMetrics(ImageRefPointsMetrics item)
{
    m_tables->showMetrics(item);
}

// ---- User slots -------------------------------------------------------------------------------------

void ColonyAnalyserGui::slot_QPushButton_StartStop_clicked()
{
    bool busy = false;
    // Asks the worker alone and ignores its code: after a failed run the worker is not busy, so a
    // click starts the analysis again.
    m_worker->CheckRunning(busy);
    if (busy)
        stopThen([] {});
    else
        Reanalyse();
}

void ColonyAnalyserGui::slot_AppSettings_changed()
{
    Reanalyse();
}

void ColonyAnalyserGui::slot_ColonySettings_changed()
{
    Reanalyse();
}

bool ColonyAnalyserGui::findColonyByItem(const QTreeWidgetItem* item, int& iContainer, int& iColony) const
{
    return m_rack.findColonyByItem(item, iContainer, iColony);
}

void ColonyAnalyserGui::findColonyAt(double x, double y, int& iContainer, int& iColony) const
{
    m_rack.findColonyAt(x, y, iContainer, iColony);
}

void ColonyAnalyserGui::slot_ColoniesTable_itemDoubleClicked(QTreeWidgetItem* item, int)
{
    m_picking->centerOn(item);
}

void ColonyAnalyserGui::slot_Action_ResizeColumns()
{
    // The action serves several tables, so the one with the keyboard focus is meant; with the
    // focus elsewhere the cast gives null and nothing happens.
    if (auto* tree = qobject_cast<QTreeWidget*>(QApplication::focusWidget()))
        ResizeTreeWidgetColumnsToContents(tree);
}

void ColonyAnalyserGui::slot_Action_ShowInHalconView()
{
    auto* tree = qobject_cast<QTreeWidget*>(QApplication::focusWidget());
    // Only a row of the colony tables stands for a place in the picture that can be centred.
    if (m_picking->isColonyTable(tree))
        m_picking->centerOn(tree->currentItem());
}

void ColonyAnalyserGui::slot_ColoniesTable_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    m_picking->rowChanged(current);
}

void ColonyAnalyserGui::slot_HalconMousePressEvent(double x, double y)
{
    // While colours are being selected a click marks a colony for the selection instead of making
    // it the current row.
    if (m_colourSelection.isActive())
        ColonyColourSelection::toggleAt(m_rack, *m_view, x, y);
    else
        m_picking->pressed(x, y);
}

void ColonyAnalyserGui::slot_HalconMouseMoveEvent(double, double) {}

void ColonyAnalyserGui::slot_HalconMouseReleaseEvent(double, double) {}

void ColonyAnalyserGui::slot_HalconObjectSelected(const QString& objectName)
{
    if (m_colourSelection.isActive())
        m_colourSelection.objectSelected(m_rack, *m_view, objectName);
    else
        m_picking->objectSelected(objectName);
}

void ColonyAnalyserGui::applyColourSelection()
{
    if (m_colonySettings)
        m_colourSelection.apply(*m_colonySettings, this);
}

// Reacts to the signals by which the settings editor steers this page. Some are also sent by the
// page itself, so a case may run in the middle of endColourSelection or of the confirmed case
// below.
void ColonyAnalyserGui::slot_ColonySettings_custom(ColonySettings::Enum_CustomSignal number, const QVariant& data)
{
    switch (number) {
    case ColonySettings::CustomSignal_RequestRectangle:
        // The rectangle is drawn on a picture that must stand still, so only the run is stopped
        // here.
        stopThen([] {});
        break;
    case ColonySettings::CustomSignal_ColorSelectionEnabled:
        if (data.toInt() == 0) {
            // Makes a request that still waits for its stop out of date, so the mode is not
            // entered after it was switched off.
            ++m_colourRequests;
            m_colourSelection.leave(*m_view);
        } else if (data.toInt() == 1) {
            // The stop may take a while and events go on meanwhile. The number tells whether this
            // is still the latest wish when the stop is over: after on, off, on only the second
            // request enters the mode.
            const quint64 request = ++m_colourRequests;
            stopThen([this, request] {
                if (request != m_colourRequests)
                    return;
                m_ui->m_ColoniesTable->clearSelection();
                m_ui->m_RejectedColoniesTable->clearSelection();
                m_colourSelection.enter(*m_view);
            });
        }
        break;
    case ColonySettings::CustomSignal_ColorSelectionConfirmed:
        m_view->clearSelection(kColoniesPrefix, true);
        // Done while the selection is still there; the signal after it makes the mode end. The new
        // analysis comes last, as it copies the settings the selection has just changed.
        applyColourSelection();
        if (m_colonySettings)
            m_colonySettings->emitCustom(ColonySettings::CustomSignal_ColorSelectionEnabled, QVariant(0));
        Reanalyse();
        break;
    case ColonySettings::CustomSignal_PageEntered: {
        const int page = data.toInt();
        QTabWidget* tab = m_ui->m_AnalysisReportTab;
        // Ties the report tab to editor page 1: leaving that page while tab 0 is shown moves to
        // tab 1, entering it moves to tab 0. Going from page 1 to 2 thus switches from tab 0 to 1,
        // and back again on return. Another tab the operator chose meanwhile is kept when the page
        // is left.
        if (m_lastEditorPage == 1 && tab->currentIndex() == 0)
            tab->setCurrentIndex(1);
        if (page == 1 && tab->currentIndex() != 0)
            tab->setCurrentIndex(0);
        // Stored after the comparison above, which needs the page that was left.
        m_lastEditorPage = page;
        m_highlight.pageEntered(*m_view, page);
        break;
    }
    default:
        break;
    }
}

void ColonyAnalyserGui::slot_GetRefPointOffset(double& x1Pct, double& y1Pct, double& x2Pct, double& y2Pct,
                                               double& x3Pct, double& y3Pct)
{
    // Gives the three reference positions held in the rack as percentages from the view. A point
    // not found in the last search keeps its earlier position, as slot_ImageRefPointsAdd stores
    // only found ones.
    const DatabaseTableZelvorinRack::Dataset& r = m_rack.row;
    m_view->convertPixelToPercent(r.ReferenzPos1X, r.ReferenzPos1Y, x1Pct, y1Pct);
    m_view->convertPixelToPercent(r.ReferenzPos2X, r.ReferenzPos2Y, x2Pct, y2Pct);
    m_view->convertPixelToPercent(r.ReferenzPos3X, r.ReferenzPos3Y, x3Pct, y3Pct);
}

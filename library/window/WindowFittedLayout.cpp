/*
 * Keeps a window's geometry and dock state as the file held them, beside what they became on this
 * screen, and decides at save time which to write. geometryTaken() and stateFitted() fill the
 * record. The save and query methods compare the window as it is now with the fitted side, and a
 * match means the file's bytes still stand for it. A change that should not count as a new layout
 * has to reach the record, through its methods or its event filter, or the next comparison fails.
 * Geometry and docks are judged apart.
 */
#include "WindowFittedLayout.h"

#include "WindowLayoutRecords.h"
#include "WindowScreenKeeper.h"

#include <QMainWindow>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

const char* const kName = "WindowFittedLayout";

} // namespace

WindowFittedLayout::WindowFittedLayout(QWidget* window)
    : QObject(window)
{
    setObjectName(QLatin1String(kName));
}

// Null until made() has run for the window. The class has no Q_OBJECT, so findChild() cannot
// search for its type and goes by object name.
WindowFittedLayout* WindowFittedLayout::of(const QWidget* window)
{
    // Only the record carries that name.
    return static_cast<WindowFittedLayout*>(
        window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
}

WindowFittedLayout* WindowFittedLayout::made(QWidget* window)
{
    WindowFittedLayout* record = of(window);
    return record ? record : new WindowFittedLayout(window);
}

void WindowFittedLayout::geometryTaken(QWidget* window, const QByteArray& file)
{
    WindowFittedLayout* record = made(window);
    // A record whose normal geometry is no place on any screen is damaged: saved as fitted.
    record->m_fileGeometry = WindowLayoutRecords::normalGeometry(file).isValid() ? file : QByteArray();
    record->m_maximised = window->isMaximized();
    record->m_fittedNormal = WindowScreenKeeper::normalGeometry(window);
}

bool WindowFittedLayout::standsAsItCame(const QWidget* window)
{
    return standsAsItCame(window, WindowScreenKeeper::normalGeometry(window));
}

// An exact match: a normal geometry one pixel off already counts as changed. An empty file
// geometry never matches.
bool WindowFittedLayout::standsAsItCame(const QWidget* window, const QRect& normal)
{
    const WindowFittedLayout* record = of(window);
    return record && !record->m_fileGeometry.isEmpty() && window->isMaximized() == record->m_maximised
        && normal == record->m_fittedNormal;
}

// Leaves the maximised flag alone, unlike takenIn().
void WindowFittedLayout::fittedAgain(const QWidget* window, const QRect& normal)
{
    if (WindowFittedLayout* record = of(window))
        record->m_fittedNormal = normal.isValid() ? normal : WindowScreenKeeper::normalGeometry(window);
}

void WindowFittedLayout::takenIn(const QWidget* window)
{
    if (WindowFittedLayout* record = of(window); record && !record->m_fileGeometry.isEmpty()) {
        record->m_maximised = window->isMaximized();
        record->m_fittedNormal = WindowScreenKeeper::normalGeometry(window);
    }
}

// Say the file held a normal size of 1600x1000, fitted here to 1200x700. Untouched, the file's
// bytes go back. Only restored from maximised, the window's present geometry is saved with
// 1600x1000 put in. Resized to 1000x600, it is saved with that.
QByteArray WindowFittedLayout::geometryToSave(QWidget* window)
{
    if (standsAsItCame(window))
        return of(window)->m_fileGeometry;
    // Only maximised or restored here, the window keeps the normal geometry its file held, for the
    // screen it came from: the one fitted to this screen is no place the operator chose.
    const WindowFittedLayout* record = of(window);
    const QRect normal = WindowScreenKeeper::normalGeometry(window);
    const bool normalAsItCame = record && !record->m_fileGeometry.isEmpty() && normal == record->m_fittedNormal;
    return WindowLayoutRecords::withNormalGeometry(
        window->saveGeometry(),
        normalAsItCame ? WindowLayoutRecords::normalGeometry(record->m_fileGeometry) : normal);
}

void WindowFittedLayout::stateFitted(QWidget* window, const QByteArray& file, const QByteArray& fitted, bool gathered)
{
    WindowFittedLayout* record = made(window);
    record->m_fileState = file;
    record->m_fittedArrangement = WindowLayoutRecords::arrangement(fitted);
    // An invalid size marks docks that were not gathered, and stateForMoreRoom() then offers
    // nothing.
    record->m_gatheredAt = gathered ? window->size() : QSize();
    // Its window hears of a manager's resize before the widget lays its docks out for it.
    window->installEventFilter(record);
    if (QWindow* handle = window->windowHandle())
        handle->installEventFilter(record);
}

bool WindowFittedLayout::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<QMainWindow*>(parent());
    if (event->type() != QEvent::Resize || !window || m_fileState.isEmpty())
        return false;
    // The widget hears of it only where the size changes.
    if (watched != window) {
        // The widget still has its old size here, so this is the state before the resize. With
        // equal sizes no widget event would follow to use it up, and it would go stale.
        if (static_cast<QResizeEvent*>(event)->size() != window->size())
            m_beforeResize = window->saveState(0);
    } else if (!m_beforeResize.isEmpty()) {
        // Emptied as it is used, so that a later resize is not compared with this old state.
        stateFittedAgain(window, std::exchange(m_beforeResize, QByteArray()), window->saveState(0));
    }
    return false;
}

bool WindowFittedLayout::keepsFileState(const QWidget* window)
{
    const WindowFittedLayout* record = of(window);
    return record && !record->m_fileState.isEmpty();
}

void WindowFittedLayout::docksStandUnfitted(QWidget* window, const QByteArray& state)
{
    WindowFittedLayout* record = made(window);
    record->m_unfitted = state;
    record->m_unfittedAt = window->size();
}

void WindowFittedLayout::operatorsStateGathered(QWidget* window, const QByteArray& now, const QByteArray& his)
{
    const WindowFittedLayout* record = made(window);
    // Only the room: a panel he docked on the other side is where he put it.
    const QSize at = record->m_unfittedAt;
    // One side shorter is enough: docks that stood unfitted at 1600x900 go on at 1200x900, but not
    // at 1600x900 or larger. A state passed in skips this test.
    if (his.isEmpty() && (record->m_unfitted.isEmpty() || (window->width() >= at.width() && window->height() >= at.height())))
        return;
    stateFitted(window, his.isEmpty() ? record->m_unfitted : his, now, true);
}

QByteArray WindowFittedLayout::stateForMoreRoom(const QWidget* window)
{
    const WindowFittedLayout* record = of(window);
    const auto* mainWindow = qobject_cast<const QMainWindow*>(window);
    // More room on either side will do: gathered at 1200x700, a window of 1300x700 qualifies.
    // Docks rearranged since then do not.
    if (!record || !mainWindow || !record->m_gatheredAt.isValid()
        || (window->width() <= record->m_gatheredAt.width() && window->height() <= record->m_gatheredAt.height())
        || !standsAsFitted(window, mainWindow->saveState(0)))
        return QByteArray();
    return record->m_fileState;
}

void WindowFittedLayout::stateFittedAgain(QWidget* window, const QByteArray& before, const QByteArray& now)
{
    WindowFittedLayout* record = of(window);
    if (record && !record->m_fileState.isEmpty()
        && WindowLayoutRecords::arrangement(before) == record->m_fittedArrangement)
        record->m_fittedArrangement = WindowLayoutRecords::arrangement(now);
}

// Call it once the panel has changed. The change is undone in a copy of the present state, and
// only if that copy matches the fitted arrangement is the same change made in the file's state.
void WindowFittedLayout::panelShown(QWidget* window, const QString& panel, bool shown)
{
    auto* mainWindow = qobject_cast<QMainWindow*>(window);
    WindowFittedLayout* record = mainWindow ? of(window) : nullptr;
    if (!record || record->m_fileState.isEmpty())
        return;
    const QByteArray now = mainWindow->saveState(0);
    if (WindowLayoutRecords::arrangement(WindowLayoutRecords::withPanelShown(now, panel, !shown))
        != record->m_fittedArrangement)
        return;
    record->m_fileState = WindowLayoutRecords::withPanelShown(record->m_fileState, panel, shown);
    record->m_fittedArrangement = WindowLayoutRecords::arrangement(now);
    // As the window lays its docks out for it, with its next layout pass.
    QMetaObject::invokeMethod(
        record,
        [record, mainWindow, now] {
            // Skipped if something else has set the fitted arrangement meanwhile. With the record
            // as context, the call is dropped if the record is gone, and the window, its parent,
            // outlives it.
            if (WindowLayoutRecords::arrangement(now) == record->m_fittedArrangement)
                record->m_fittedArrangement = WindowLayoutRecords::arrangement(mainWindow->saveState(0));
        },
        Qt::QueuedConnection);
}

bool WindowFittedLayout::standsAsFitted(const QWidget* window, const QByteArray& state)
{
    const WindowFittedLayout* record = of(window);
    return record && !record->m_fileState.isEmpty()
        && WindowLayoutRecords::arrangement(state) == record->m_fittedArrangement;
}

QByteArray WindowFittedLayout::stateToSave(const QWidget* window, const QByteArray& state)
{
    return standsAsFitted(window, state) ? of(window)->m_fileState : state;
}

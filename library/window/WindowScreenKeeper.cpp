#include "WindowScreenKeeper.h"

#include "Gui_Helper_ScrollColumn.h"
#include "QuendralLibrary.h"
#include "WindowDockPlaces.h"
#include "WindowFittedLayout.h"
#include "WindowManager.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

QPointer<WindowScreenKeeper> g_keeper;

// The frame size the last fit of a window went by: none (0 x 0) until a manager framed the
// window, then fitted by the first frame it gets; invalid where a manager maximised it, whose
// frames are its own. A frame in change (a manager's borders told before the toolkit took them)
// makes no framed window unframed again.
const char* const kFittedFrame = "WindowScreenKeeper_frame";
// Where the program put a window, and where it was mapped, fitted by the usual frame, no frame
// known around it yet. As a window manager takes the window in, the toolkit may hear of the frame
// before the window's place in it (the window at the screen's corner, the frame beyond it): the
// first fit by the frame goes by these places. The operator cannot have moved the window before.
// One the program did not place is where the manager puts it.
const char* const kUnframed = "WindowScreenKeeper_unframed";
// Set on a dialog centred before a window manager framed it: centred again by its frame.
const char* const kCentring = "WindowScreenKeeper_centring";
// Set on a window a fit moved or sized to its screen since it was shown: one from another screen.
const char* const kBroughtIn = "WindowScreenKeeper_broughtIn";
// The normal geometry of a window maximised where no window manager runs, kept by the keeper as a
// window manager keeps it: the geometry the keeper gives the maximised window ends Qt's own note,
// which then becomes that place (kept too, to tell it from a note Qt takes later).
// The same where a window manager maximised the window by steps, each sizing it before it told
// the state: the toolkit then notes a size on the way (across the screen one way) as the normal one.
const char* const kNormal = "WindowScreenKeeper_normal";
const char* const kPlaced = "WindowScreenKeeper_placed";
// The last normal geometry a window under a window manager had at rest, with its frame then (the
// usual one where it was not known yet): one neither as wide nor as high as the available area, as
// no step of a maximise is.
const char* const kRested = "WindowScreenKeeper_rested";
const char* const kRestedFrame = "WindowScreenKeeper_restedFrame";

// The client area a window has now. Once shown, the handle's: it hears of a window manager's
// move before the widget does, and its frame comes with it.
QRect clientOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && handle->isVisible() ? handle->geometry() : window->geometry();
}

// The frame a window has now: the widget's own idea of it follows a window manager's frame
// only when the window moves. A handle made before the window is shown keeps the geometry it
// was made with (100 x 30) until it is shown. A window manager builds a frame around the window
// with the borders it told: until the frame is the window with those borders around it, the
// frame is not known. Before, it is one still being built (1 x 1 at the screen's corner as it
// takes the window in on a busy machine), one built for another size (the size the handle was
// made with, told for a moment), or one of the right size with the window not yet where the
// borders put it: not yet moved in below the title bar.
// Where no borders were told, a frame that holds the window is taken.
QRect frameOf(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    const bool shown = handle && handle->isVisible();
    const QRect frame = shown ? handle->frameGeometry() : window->frameGeometry();
    const QRect client = clientOf(window);
    const std::optional<QMargins> told = shown ? WindowManager::frameExtents(handle) : std::nullopt;
    const bool finished = told ? frame == client.marginsAdded(*told) : frame.contains(client);
    return finished ? frame : client;
}

QSize frameSize(const QWidget* window)
{
    return frameOf(window).size() - clientOf(window).size();
}

// Windows the program lays out itself; menus, tool tips and the like place themselves.
bool isPlacedWindow(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

// The frame's width that shows a window's title whole on a title bar of that height: a window
// manager cuts a longer title short. Beside the title the bar holds an icon and three buttons,
// each about as wide as the bar is high; the title is drawn in bold.
int titleWidth(const QWidget* window, int barHeight)
{
    if (window->windowTitle().isEmpty())
        return 0;
    QFont font = window->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 4 * barHeight;
}

// Gives a window that client area in one request to the window system. A handle made before the
// window was sized keeps the geometry it was made with until it is shown, and the toolkit sends a
// move alone with the handle's size: the window system tells that size back (100 x 30), the window
// takes it, and the rest of its size, already on the server, passes for a frame. A shown window's
// widget may not have heard of a move yet, and would take the place for one it has.
void place(QWidget* window, const QRect& client)
{
    if (QWindow* handle = window->windowHandle())
        handle->setGeometry(client);
    window->setGeometry(client);
}

// The normal geometry the keeper keeps for a window it maximised, while Qt's note is still the
// place the keeper gave it; else Qt's note (one it took since, a layout restored).
QRect keptNormal(const QWidget* window)
{
    const QRect noted = window->normalGeometry();
    const QRect kept = window->property(kNormal).toRect();
    return kept.isValid() && noted == window->property(kPlaced).toRect() ? kept : noted;
}

// The borders of a frame around a client area.
QMargins bordersOf(const QRect& client, const QRect& frame)
{
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The borders of a window's frame now; until its frame is known, those of the usual frame.
QMargins bordersNow(const QWidget* window)
{
    const QRect frame = frameOf(window);
    const QRect client = clientOf(window);
    return frame == client ? WindowScreenKeeper::usualFrame() : bordersOf(client, frame);
}

// The size a window's screen has room for, within its frame.
QSize roomOf(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return window->size();
    const QMargins borders = bordersNow(window);
    return screen->availableGeometry().size()
        - QSize(borders.left() + borders.right(), borders.top() + borders.bottom());
}

// The ways a window's client area, framed, reaches across the available area of its screen. A
// manager's frame changes as it maximises: at a step on the way it may lack the borders at the side
// it has stretched, so the frame is the wider of the one now and the one at rest.
Qt::Orientations reachesAcross(const QWidget* window, const QRect& client)
{
    QMargins borders = bordersNow(window);
    if (const QRect rested = window->property(kRested).toRect(); rested.isValid()) {
        const QMargins then = bordersOf(rested, window->property(kRestedFrame).toRect());
        borders = QMargins(std::max(borders.left(), then.left()), std::max(borders.top(), then.top()),
                           std::max(borders.right(), then.right()), std::max(borders.bottom(), then.bottom()));
    }
    // By size: a manager may put a frame a border's width beyond the screen's edge.
    const QSize frame = client.marginsAdded(borders).size();
    const QSize available = window->screen()->availableGeometry().size();
    return Qt::Orientations((frame.width() >= available.width() ? Qt::Horizontal : Qt::Orientations())
                            | (frame.height() >= available.height() ? Qt::Vertical : Qt::Orientations()));
}

// Where a window rests, and the borders of its frame there.
void rest(QWidget* window, const QRect& client, const QMargins& borders)
{
    window->setProperty(kRested, client);
    window->setProperty(kRestedFrame, client.marginsAdded(borders));
}

// Whether a window's client area reaches across its screen one way, and stands the other way as it
// rested, but for the borders a manager may take off a frame it stretches: a maximise's first step.
bool firstStep(const QWidget* window, const QRect& client, Qt::Orientations across)
{
    if (across != Qt::Horizontal && across != Qt::Vertical)
        return false;
    // With no rest to go by, as a maximise taking a window in would be.
    const QRect rested = window->property(kRested).toRect();
    if (!rested.isValid())
        return true;
    const QMargins borders = bordersOf(rested, window->property(kRestedFrame).toRect());
    const auto near = [](int one, int other, int slack) { return std::abs(one - other) <= slack; };
    return across == Qt::Horizontal
        ? near(client.top(), rested.top(), borders.top()) && near(client.bottom(), rested.bottom(), borders.bottom())
        : near(client.left(), rested.left(), borders.left()) && near(client.right(), rested.right(), borders.right());
}

// Notes where a window that is not maximised stands at rest: its place the one the widget has
// heard of, no step of a maximise. A manager may maximise one way, then the other. A window the
// operator made as wide or as high as the screen rests there.
void noteRest(QWidget* window)
{
    const QRect client = clientOf(window);
    const Qt::Orientations across = reachesAcross(window, client);
    if (client == window->geometry() && across != (Qt::Horizontal | Qt::Vertical)
        && !firstStep(window, client, across))
        rest(window, client, bordersNow(window));
}

// A manager that sizes a window it maximises before it tells the state: the toolkit noted the
// size of a step on the way, which reaches across the screen. The normal geometry is where the
// window rested.
void keepRest(QWidget* window)
{
    const QRect noted = window->normalGeometry();
    const QRect rested = window->property(kRested).toRect();
    if (!rested.isValid() || noted == rested || window->property(kNormal).toRect().isValid()
        || !reachesAcross(window, noted))
        return;
    window->setProperty(kNormal, rested);
    window->setProperty(kPlaced, noted);
}

// A dialog opens centred over the window it belongs to; where that window is hidden (an
// automation server's), on the middle of the screen it is hidden on.
void centre(QWidget* dialog)
{
    // A geometry would end these states.
    if (dialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : dialog->screen();
    if (!screen)
        return;
    const QRect over = owner && owner->isVisible() ? frameOf(owner) : screen->availableGeometry();
    const QRect client = clientOf(dialog);
    const QRect frame = frameOf(dialog);
    // By the frame it has: where a window manager frames it, it is centred again by that frame.
    const QMargins room(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    QRect outer(QPoint(), client.size().grownBy(room));
    outer.moveCenter(over.center());
    // Where the window stands, also on a screen with a scale of its own.
    if (QWindow* handle = dialog->windowHandle(); handle && handle->screen() != screen)
        handle->setScreen(screen);
    place(dialog, QRect(outer.topLeft() + QPoint(room.left(), room.top()), client.size()));
}

// Set while a shown main window's layout is still to come.
const char* const kLeastAwaited = "WindowScreenKeeper_leastAwaited";

// A main window's least size is the keeper's to give it: its layout would grow it to that size as
// soon as a panel shows (from the View menu, a floating one docked again, a state restored), on
// a small screen beyond the screen, before the panels could be gathered.
void takeLeastSize(QMainWindow* window)
{
    if (QLayout* layout = window->layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (window->property(kLeastAwaited).toBool())
        return;
    WindowScreenKeeper::gatherDocks(window);
    // The toolkit tells a manager a new least size with the size the window has as the one the
    // user gave it: a maximised one's would become the size it is restored to (icewm). The
    // manager holds a maximised window's size; it takes its least size once restored.
    if (window->isMaximized() && window->isVisible() && WindowManager::takesWindowsIn())
        return;
    const QSize before = window->size();
    // Grown to that size, a window that stood as its layout came still does, its docks laid out
    // for that size too: the size is the program's, and the next start grows it again.
    const bool asItCame = WindowFittedLayout::standsAsItCame(window);
    const QByteArray state = WindowFittedLayout::keepsFileState(window) ? window->saveState(0) : QByteArray();
    // Never more than its screen has room for: where the pages and the panels shared in one place
    // need more, the pages take what is left, as in the maximised window.
    window->setMinimumSize(window->minimumSizeHint().boundedTo(roomOf(window)));
    // A manager may put it back below the least size it was told (icewm, from maximised to the size
    // it had before): it grows to that as it does when told, within its screen.
    if (const QSize grown = window->size().expandedTo(window->minimumSize().boundedTo(roomOf(window)));
        grown != window->size())
        window->resize(grown);
    if (window->size() == before || !window->isVisible())
        return;
    // It may reach beyond the screen's edge.
    WindowScreenKeeper::fit(window);
    if (asItCame)
        WindowFittedLayout::fittedAgain(window);
    if (!state.isEmpty())
        WindowFittedLayout::stateFittedAgain(window, state, window->saveState(0));
}

// Where the operator took a panel by its title, while he holds it.
const char* const kTaken = "WindowScreenKeeper_taken";
// Set while a main window's room is to be looked at again once its events are handled.
const char* const kRoomAsked = "WindowScreenKeeper_roomAsked";

// A docked panel resized: a dock's edge dragged, a panel dropped or tabbed. The window lays its
// docks out then without asking for a layout, so its room is looked at once, after the events
// that came with it.
void askRoom(QDockWidget* panel)
{
    auto* window = qobject_cast<QMainWindow*>(panel->parentWidget());
    if (!window || !window->isVisible() || panel->isFloating() || window->property(kRoomAsked).toBool())
        return;
    // While the operator drags a panel the window makes room where it would drop it: once he lets
    // go.
    const QList<QDockWidget*> panels = window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    if (QGuiApplication::mouseButtons() != Qt::NoButton
        && std::any_of(panels.cbegin(), panels.cend(),
                       [](const QDockWidget* other) { return other->property(kTaken).isValid(); }))
        return;
    window->setProperty(kRoomAsked, true);
    QMetaObject::invokeMethod(
        window,
        [window] {
            window->setProperty(kRoomAsked, false);
            if (window->isVisible())
                takeLeastSize(window);
        },
        Qt::QueuedConnection);
}

// A panel dragged by its title floats where it is let go when its window offered no place for it
// (no room beside the page): let go over the window, it docks all the same.
void watchDrag(QDockWidget* panel, const QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        panel->setProperty(kTaken, static_cast<const QMouseEvent*>(event)->globalPosition().toPoint());
        // A panel the window docks glides into place, floating until it is there: it would pass
        // for one the window had no place for.
        if (auto* window = qobject_cast<QMainWindow*>(panel->parentWidget()))
            window->setDockOptions(window->dockOptions() & ~QMainWindow::AnimatedDocks);
        return;
    }
    if (event->type() != QEvent::MouseButtonRelease || !panel->property(kTaken).isValid())
        return;
    const QPoint from = panel->property(kTaken).toPoint();
    panel->setProperty(kTaken, QVariant());
    const QPoint to = static_cast<const QMouseEvent*>(event)->globalPosition().toPoint();
    auto* window = qobject_cast<QMainWindow*>(panel->parentWidget());
    if (!window || (to - from).manhattanLength() < QApplication::startDragDistance())
        return;
    // Once the panel has taken the release: docked where its window had room.
    QMetaObject::invokeMethod(
        panel,
        [panel, window = QPointer<QMainWindow>(window), to] {
            WindowDockPlaces::dropped(window, panel, to);
            askRoom(panel);
        },
        Qt::QueuedConnection);
}

} // namespace

bool WindowScreenKeeper::install()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return false;
    if (!g_keeper) {
        g_keeper = new WindowScreenKeeper(application);
        application->installEventFilter(g_keeper);
    }
    return true;
}

void WindowScreenKeeper::uninstall()
{
    delete g_keeper.data();
}

bool WindowScreenKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (auto* panel = qobject_cast<QDockWidget*>(widget)) {
        watchDrag(panel, event);
        if (event->type() == QEvent::Resize)
            askRoom(panel);
        // Closed or opened, not hidden or shown with its window.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && !event->spontaneous()
            && panel->isHidden() == (event->type() == QEvent::Hide) && panel->parentWidget())
            WindowFittedLayout::panelShown(panel->parentWidget(), panel->objectName(), !panel->isHidden());
    }
    // Its layout would grow it to its least size as it first shows, before the keeper could tell
    // the program's size from the one its layout came with.
    if (event->type() == QEvent::Polish && isPlacedWindow(widget)) {
        if (QLayout* layout = qobject_cast<QMainWindow*>(widget) ? widget->layout() : nullptr)
            layout->setSizeConstraint(QLayout::SetNoConstraint);
    }
    // Before the window is mapped, so it appears where it fits. A dialog is placed here, not by
    // the toolkit, which leaves a window alone once it has been given a place.
    if (event->type() == QEvent::Show && isPlacedWindow(widget)) {
        // A manager frames it anew as it maps it.
        widget->setProperty(kFittedFrame, QSize(0, 0));
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            takeLeastSize(window);
        const bool placedByProgram = widget->testAttribute(Qt::WA_Moved);
        if (widget->windowType() == Qt::Dialog && !event->spontaneous()) {
            // Centred at the size it is shown at.
            fit(widget);
            centre(widget);
            widget->setProperty(kCentring, frameSize(widget).isNull());
        }
        widget->setProperty(kBroughtIn, QVariant());
        // A place the usual frame does not fit may fit the manager's frame.
        const QRect put = clientOf(widget);
        widget->setProperty(kUnframed, QVariant());
        fit(widget);
        if (frameSize(widget).isNull() && placedByProgram)
            widget->setProperty(kUnframed, QVariantList{put, clientOf(widget)});
        // A window manager takes a window in as it maps it: it builds a frame, puts the window
        // into it and only then places the frame. The toolkit may ask where the window is in
        // between, be told the place of the frame being built (the screen's corner), and hear
        // nothing later: the window showed where it was put while the program went by the
        // corner, and saved it there. Once the window's map is on its way, the manager tells
        // where the window stands.
        QMetaObject::invokeMethod(
            widget,
            [widget] {
                if (widget->isVisible())
                    WindowManager::askPlace(widget->windowHandle());
            },
            Qt::QueuedConnection);
    }
    const QEvent::Type type = event->type();
    // Seen before the window's layout takes the request up.
    if (type == QEvent::LayoutRequest && widget->isVisible() && isPlacedWindow(widget)) {
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            takeLeastSize(window);
    }
    // Where a window manager maximises, the normal geometry is the one the window rested at.
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate
         || type == QEvent::WindowStateChange)
        && widget->isVisible() && isPlacedWindow(widget) && widget->screen()
        && WindowManager::takesWindowsIn()) {
        if (widget->windowState() & Qt::WindowMaximized) {
            if (type == QEvent::WindowStateChange)
                keepRest(widget);
        } else if (!(widget->windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized))) {
            noteRest(widget);
        }
    }
    // Restored where nobody restores it: back to the normal geometry it had before. Also where a
    // window manager came meanwhile: it takes the window in as it finds it, and keeps the maximised
    // place the keeper gave it as the place to restore it to. Qt's note is of the restored window by
    // now: a layout restored since set the keeper's as the keeper fitted it again.
    if (type == QEvent::WindowStateChange && isPlacedWindow(widget)
        && !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible())
            takeLeastSize(window);
        const QRect normal = widget->property(kNormal).toRect();
        const bool placedHere = normal.isValid();
        widget->setProperty(kNormal, QVariant());
        widget->setProperty(kPlaced, QVariant());
        if (placedHere && normal.isValid() && normal != widget->geometry()) {
            place(widget, normal);
            fit(widget);
        }
    }
    // A window manager frames a window after it is mapped, moves it by the frame or activates
    // it: the window fits again by the frame it has got, once, where the last fit went by none.
    // Later frames are the manager's own doing, and so is where it puts the window then:
    // restoring a maximised window it gives it the frame of a normal window while the window
    // still has the maximised size, and a fit then overrode the normal size it restores next.
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) && widget->isVisible()
        && isPlacedWindow(widget) && widget->property(kFittedFrame).toSize().isNull()
        && !frameSize(widget).isNull()) {
        // Centred by the usual frame: by the one it has, before the operator could move it.
        if (widget->property(kCentring).toBool() && !frameSize(widget).isNull()) {
            widget->setProperty(kCentring, false);
            fit(widget);
            centre(widget);
        }
        fit(widget);
    }
    return QObject::eventFilter(watched, event);
}

QMargins WindowScreenKeeper::usualFrame()
{
    return {4, 30, 4, 4};
}

QRect WindowScreenKeeper::normalGeometry(const QWidget* window)
{
    if (!window)
        return QRect();
    return window->isMaximized() ? keptNormal(window) : window->normalGeometry();
}

void WindowScreenKeeper::maximise(QWidget* window, const QRect& normal)
{
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    if (normal.isValid() && normal != window->normalGeometry()) {
        window->setProperty(kNormal, normal);
        window->setProperty(kPlaced, window->normalGeometry());
    }
}

void WindowScreenKeeper::awaitLeastSize(QMainWindow* window, bool awaited)
{
    window->setProperty(kLeastAwaited, awaited ? QVariant(true) : QVariant());
    // Taken with the window's next layout pass: not within a save as the window goes.
    if (!awaited)
        QCoreApplication::postEvent(window, new QEvent(QEvent::LayoutRequest));
}

void WindowScreenKeeper::gatherDocks(QMainWindow* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    // Room back for the operator's docks gathered for want of it: they stand as he left them again,
    // where they fit now.
    const QByteArray again = WindowFittedLayout::stateForMoreRoom(window);
    if (!again.isEmpty()) {
        window->restoreState(again, 0);
        window->layout()->activate();
    }
    // The program's own fitting: a layout that stood as its file held it still does, and a layout the
    // operator made stands as he made it where only the room made his panels share a place.
    const QByteArray before = window->saveState(0);
    const bool kept = WindowFittedLayout::standsAsFitted(window, before);
    bool standingGathered = false;
    const bool moved = WindowDockPlaces::gather(window, roomOf(window), &standingGathered);
    if (!again.isEmpty() || (standingGathered && !kept))
        WindowFittedLayout::operatorsStateGathered(window, window->saveState(0), again);
    else if (moved && kept)
        WindowFittedLayout::stateFittedAgain(window, before, window->saveState(0));
    else if (!moved && !kept)
        WindowFittedLayout::docksStandUnfitted(window, before);
}

QRect WindowScreenKeeper::frame(const QWidget* window)
{
    return window ? frameOf(window) : QRect();
}

bool WindowScreenKeeper::fit(QWidget* window, const QRect& clear)
{
    if (!window || !window->isWindow())
        return false;
    // The platform sizes these; a size of ours would end the state.
    if (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized))
        return true;
    const QScreen* screen = window->screen();
    if (!screen)
        return false;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameOf(window);
    const QRect client = clientOf(window);
    const QSize decoration = frame.size() - client.size();
    // Kept through fits before the frame is known: a layout restored meanwhile fits the window too.
    const QVariantList unframed = window->property(kUnframed).toList();
    if (!decoration.isNull())
        window->setProperty(kUnframed, QVariant());
    if (window->windowState() & Qt::WindowMaximized) {
        // A window manager sizes a maximised window by the frame it draws, which it may not
        // have drawn yet: a geometry of ours meanwhile, from a frame not yet known or moving,
        // became the client area of a window it no longer kept maximised. Its frames are the
        // manager's from then on, also as it restores the window: no frame it gets is fitted to.
        if (WindowManager::maximisesWindows()) {
            window->setProperty(kFittedFrame, QSize());
            return available.contains(frameOf(window));
        }
        window->setProperty(kFittedFrame, decoration);
        // Where nobody maximises, a restored geometry would stay as it was saved (with a title
        // bar's height added below). What a window manager would do instead: the frame on
        // the available area, the state kept.
        const QPoint offset = client.topLeft() - frame.topLeft();
        const QRect maximised(available.topLeft() + offset, available.size() - decoration);
        if (client != maximised) {
            const QRect normal = keptNormal(window);
            // A geometry set ends the maximised state; it is the state that is kept.
            const Qt::WindowStates state = window->windowState();
            place(window, maximised);
            window->setWindowState(state);
            window->setProperty(kNormal, normal);
            window->setProperty(kPlaced, window->normalGeometry());
        }
        return available.contains(frameOf(window));
    }
    const QSize fitted = window->property(kFittedFrame).toSize();
    const bool firstFramed = fitted.isNull() && !decoration.isNull();
    if (fitted.isNull() || !decoration.isNull())
        window->setProperty(kFittedFrame, decoration);
    const bool byUnframed = firstFramed && unframed.size() == 2;
    // Until its frame is known, one of the usual size around it.
    const QMargins borders = decoration.isNull() ? usualFrame() : bordersOf(client, frame);
    // From where the program put it: fitted by the usual frame, it may have moved.
    const QRect from = byUnframed ? unframed.front().toRect() : client;
    const QRect outer = from.marginsAdded(borders);
    const QSize room = outer.size() - from.size();
    QSize size = from.size()
                     .expandedTo(QSize(titleWidth(window, from.top() - outer.top()) - room.width(), 0))
                     .boundedTo(available.size() - room)
                     .expandedTo(window->minimumSize());

    QRect target(outer.topLeft(), size + room);
    if (target.right() > available.right())
        target.moveRight(available.right());
    if (target.bottom() > available.bottom())
        target.moveBottom(available.bottom());
    if (target.left() < available.left())
        target.moveLeft(available.left());
    if (target.top() < available.top())
        target.moveTop(available.top());
    // One left where it lies on this screen stays there, as the operator left it.
    if (target != outer)
        window->setProperty(kBroughtIn, true);
    if (window->property(kBroughtIn).toBool() && target.intersects(clear)) {
        target.moveTop(clear.bottom() + 1);
        target.setBottom(std::min(target.bottom(), available.bottom()));
        size.setHeight(std::max(target.height() - room.height(), window->minimumHeight()));
        target.setHeight(size.height() + room.height());
        if (target.bottom() > available.bottom())
            target.moveBottom(available.bottom());
    }
    // Placed by its client area: a window manager frames it where it is, and the widget's own
    // idea of the frame may lag behind.
    const QRect placed(target.topLeft() + from.topLeft() - outer.topLeft(), size);
    // Fitted by the frame it got, a window that stood as its layout came still does: also one the
    // manager already moved there as it framed it (xfwm4 keeps a frame on the screen).
    if (placed != client || byUnframed) {
        const QRect shown = byUnframed ? unframed.back().toRect() : normalGeometry(window);
        const bool asItCame = WindowFittedLayout::standsAsItCame(window, shown);
        // The program's own place is a rest, whichever way it reaches across the screen; by a
        // frame it has, not by a usual one that may reach across where the manager's does not.
        if (placed != client) {
            place(window, placed);
            if (!decoration.isNull())
                rest(window, placed, borders);
        }
        if (asItCame)
            WindowFittedLayout::fittedAgain(window, placed);
    }
    return available.contains(frameOf(window));
}

QScrollArea* WindowScreenKeeper::scrollArea(QWidget* content, QWidget* parent)
{
    auto* area = new Gui_Helper_ScrollColumn(parent);
    if (content)
        area->setWidget(content);
    return area;
}

namespace {

// The layout that holds widget in its parent, or null.
QLayout* holdingLayout(QWidget* widget)
{
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    QLayout* layout = parent ? parent->layout() : nullptr;
    return layout && layout->indexOf(widget) >= 0 ? layout : nullptr;
}

} // namespace

bool WindowScreenKeeper::scrollDownwards(QWidget* widget)
{
    QLayout* layout = holdingLayout(widget);
    if (!layout)
        return false;
    QScrollArea* column = scrollArea(nullptr, widget->parentWidget());
    delete layout->replaceWidget(widget, column);
    column->setWidget(widget);
    return true;
}

namespace {

// Every program the keeper is part of has its windows watched from the library's start.
const bool g_handedOver = QuendralLibrary::SetWindowKeeper(&WindowScreenKeeper::install,
                                                           &WindowScreenKeeper::uninstall);

} // namespace

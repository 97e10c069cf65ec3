#include "WindowLayout.h"

#include "Gui_Helper.h"
#include "WindowDockPlaces.h"
#include "WindowFittedLayout.h"
#include "WindowLayoutFiles.h"
#include "WindowLayoutParts.h"
#include "WindowLayoutRecords.h"
#include "WindowLayoutRestoreMark.h"
#include "WindowManager.h"
#include "WindowScreenKeeper.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QMap>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

const char* const kSplitterFirstSizes = "WindowLayout_SplitterFirstSizes";

bool isClass(const QObject* object, const char* className)
{
    return qstrcmp(object->metaObject()->className(), className) == 0;
}

// A name that is part of a file name: it must not lead out of the folder.
bool usableName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String("..") && name != QLatin1String(".");
}

QString nameOf(const QWidget* widget, const QString& name)
{
    return name.isEmpty() ? widget->objectName() : name;
}

// A layout file the toolkit cannot take goes, with a line in the log: the next start begins
// from the default layout instead of meeting it again.
void dropLayoutFile(const QString& path, const QByteArray& judged, const char* why)
{
    WindowLayoutFiles::drop(path, judged, QLatin1String(why));
}

// Least sizes a docked panel's content changed since its last layout pass (a value's range set, a
// page filled) reach the window before its docks are fitted to them: fitted to the old ones, the
// docks were widened again as the window heard of them, and saved so, no longer as they came.
void takeChangedLeastSizes(QMainWindow* window)
{
    // Innermost first: each pass tells the widget around it.
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (auto widget = widgets.crbegin(); widget != widgets.crend(); ++widget) {
        if ((*widget)->window() == window)
            QCoreApplication::sendPostedEvents(*widget, QEvent::LayoutRequest);
    }
}

QString splitterWindowName(const QSplitter* splitter, const QString& name)
{
    return name.isEmpty() ? splitter->window()->objectName() : name;
}

// Panes arranged anew may need another least size. A layout passes that on to the one above it a
// level per pass of the event loop: a window that reads its least size meanwhile takes the one of
// before, and grows to it. Told now, from every widget in the panes up to the window.
void leastSizesChanged(QSplitter* splitter)
{
    for (QWidget* pane : splitter->findChildren<QWidget*>())
        pane->updateGeometry();
    for (QWidget* holder = splitter; holder && !holder->isWindow(); holder = holder->parentWidget())
        holder->updateGeometry();
}

// Sizes a splitter's panes from its length once it is shown, and again as the window around
// it settles and changes, until the operator moves a handle or a state is restored: before it
// is shown its size is a placeholder, and sizes set then are lost. Kept for a reset to give
// them back.
class SplitterFirstSizes : public QObject {
public:
    SplitterFirstSizes(QSplitter* splitter, std::function<QList<int>(int length)> sizes, std::function<void()> arrange)
        : QObject(splitter)
        , m_sizes(std::move(sizes))
        , m_arrange(std::move(arrange))
    {
        setObjectName(QLatin1String(kSplitterFirstSizes));
        splitter->installEventFilter(this);
        QObject::connect(splitter, &QSplitter::splitterMoved, this, [this] { m_moved = true; });
    }

    void restored() { m_restored = true; }

    void reset()
    {
        m_moved = false;
        m_restored = false;
        m_left.clear();
        apply();
    }

    // The sizes the operator left in an orientation (a handle moved, a state restored) come back
    // as the splitter turns to it again; in one he left none in, the panes get their first sizes.
    void turn(Qt::Orientation orientation)
    {
        auto* splitter = static_cast<QSplitter*>(parent());
        const Qt::Orientation from = splitter->orientation();
        if (m_moved || m_restored)
            m_left[from] = splitter->sizes();
        else
            m_left.remove(from);
        splitter->setOrientation(orientation);
        // Its handle's picture goes with the orientation, and its width with the picture.
        Gui_Helper::setSplitterHandleStyle(splitter);
        m_restored = false;
        m_moved = m_left.contains(orientation);
        if (m_moved)
            splitter->setSizes(m_left.take(orientation));
        else
            apply();
    }

    void apply()
    {
        auto* splitter = static_cast<QSplitter*>(parent());
        // A turn the arrangement makes comes back here.
        if (m_arranging || !splitter->isVisible())
            return;
        // The panes as they go best with the splitter's size: also under a restored state, which
        // was left on a screen of another size, and under sizes the operator left, which a turn
        // keeps for their orientation.
        if (m_arrange) {
            m_arranging = true;
            m_arrange();
            m_arranging = false;
            leastSizesChanged(splitter);
        }
        if (m_moved || m_restored)
            return;
        // The panes share what the handles leave.
        const int length = (splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height())
            - std::max(0, splitter->count() - 1) * splitter->handleWidth();
        if (length <= 0)
            return;
        const QList<int> sizes = m_sizes(length);
        if (!sizes.isEmpty())
            splitter->setSizes(sizes);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            apply();
        return false;
    }

private:
    std::function<QList<int>(int length)> m_sizes;
    std::function<void()> m_arrange;
    bool m_moved = false;
    bool m_restored = false;
    bool m_arranging = false;
    QMap<Qt::Orientation, QList<int>> m_left;
};

SplitterFirstSizes* firstSizesOf(const QSplitter* splitter)
{
    // Only the sizes' own object carries that name.
    return splitter ? static_cast<SplitterFirstSizes*>(
               splitter->findChild<QObject*>(QLatin1String(kSplitterFirstSizes), Qt::FindDirectChildrenOnly))
                    : nullptr;
}

// The state a splitter's file held, kept while the operator moves no handle (nor resets the
// layout): the panes' sizes that follow the window, on a smaller screen say, are no choice of his,
// and the file keeps them as he left them.
class SplitterAsItCame : public QObject {
public:
    static void taken(QSplitter* splitter, const QByteArray& file)
    {
        SplitterAsItCame* record = of(splitter);
        if (!record) {
            record = new SplitterAsItCame(splitter);
            QObject::connect(splitter, &QSplitter::splitterMoved, record, [record] { record->m_file.clear(); });
        }
        record->m_file = file;
    }

    static void dropped(const QSplitter* splitter)
    {
        if (SplitterAsItCame* record = of(splitter))
            record->m_file.clear();
    }

    static QByteArray toSave(QSplitter* splitter)
    {
        const SplitterAsItCame* record = of(splitter);
        return record && !record->m_file.isEmpty() ? record->m_file : splitter->saveState();
    }

private:
    static constexpr const char* kName = "WindowLayout_SplitterAsItCame";

    explicit SplitterAsItCame(QSplitter* splitter)
        : QObject(splitter)
    {
        setObjectName(QLatin1String(kName));
    }

    static SplitterAsItCame* of(const QSplitter* splitter)
    {
        // Only the record carries that name.
        return static_cast<SplitterAsItCame*>(
            splitter->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    }

    QByteArray m_file;
};

// The splitters whose layout is this window's: those not inside another native window,
// with a floating dock widget that holds the window counting as its own.
QList<QSplitter*> windowSplitters(QWidget* widget)
{
    QList<QSplitter*> splitters;
    const QList<QWidget*> descendants = widget->findChildren<QWidget*>();
    for (QWidget* descendant : descendants) {
        if (!isClass(descendant, "QSplitter"))
            continue;
        QWidget* nativeParent = descendant->nativeParentWidget();
        const bool belongs = nativeParent == nullptr || nativeParent == widget
            || (isClass(nativeParent, "QDockWidget") && nativeParent->isAncestorOf(widget));
        if (belongs)
            splitters << static_cast<QSplitter*>(descendant);
    }
    return splitters;
}

} // namespace

namespace WindowLayout {

QString windowGeometryPath(const QString& name)
{
    return usableName(name) ? WindowLayoutFiles::path(name, ".windowgeometry") : QString();
}

QString windowStatePath(const QString& name)
{
    return usableName(name) ? WindowLayoutFiles::path(name, ".windowstate") : QString();
}

QString splitterStatePath(const QString& windowName, const QString& splitterName)
{
    if (!usableName(windowName) || !usableName(splitterName))
        return QString();
    return WindowLayoutFiles::path(windowName + QLatin1Char('_') + splitterName, ".splittergeometry");
}

bool saveWindowGeometry(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    return WindowLayoutFiles::write(windowGeometryPath(nameOf(widget, name)),
                                    WindowFittedLayout::geometryToSave(widget));
}

bool restoreWindowGeometry(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    QByteArray bytes;
    const QString path = windowGeometryPath(nameOf(widget, name));
    if (!WindowLayoutFiles::read(path, &bytes))
        return false;
    // Qt applies a geometry cut short as if the missing fields were zero (a 1 x 1 window),
    // so only bytes of complete length are handed on.
    if (!WindowLayoutRecords::isWholeGeometry(bytes))
        dropLayoutFile(path, bytes, "not a whole window geometry");
    else if (!widget->restoreGeometry(WindowLayoutRecords::geometryForScreen(bytes)))
        dropLayoutFile(path, bytes, "refused");
    else
        WindowFittedLayout::geometryTaken(widget, bytes);
    return true;
}

bool saveWindowState(QMainWindow* window, const QString& name)
{
    if (!window)
        return false;
    return WindowLayoutFiles::write(windowStatePath(nameOf(window, name)),
                                    WindowFittedLayout::stateToSave(window, window->saveState(0)));
}

bool restoreWindowState(QMainWindow* window, const QString& name)
{
    if (!window)
        return false;
    QByteArray bytes;
    const QString path = windowStatePath(nameOf(window, name));
    if (!WindowLayoutFiles::read(path, &bytes))
        return false;
    const QByteArray before = window->saveState(0);
    if (!WindowLayoutRecords::isReadableWindowState(bytes)) {
        dropLayoutFile(path, bytes, "not a whole window state");
        return true;
    }
    // A central widget held at its least beside docks: what its content needs at the width it has
    // before they come (the pages' tables side by side) squeezes no dock narrower than the file has it.
    if (QWidget* central = window->centralWidget(); central && WindowDockPlaces::leastCentralWidth(window) > 0)
        central->setMinimumWidth(
            std::min(central->minimumSizeHint().width(), WindowLayoutRecords::centralSize(bytes).width()));
    if (!window->restoreState(bytes, 0)) {
        dropLayoutFile(path, bytes, "refused");
        return true;
    }
    // A hidden window is laid out from the state only as it shows.
    if (!window->isVisible())
        return true;
    takeChangedLeastSizes(window);
    window->layout()->activate();
    const int places = WindowDockPlaces::places(window);
    // Docks widened in a larger window leave the pages their room; panels beside each other that a
    // smaller screen has no room for share a place instead.
    WindowDockPlaces::narrowForSmallerWindow(window, WindowLayoutRecords::centralSize(bytes));
    WindowScreenKeeper::gatherDocks(window);
    // As the docks are laid out now: also where the window squeezed them into its size.
    window->layout()->activate();
    if (!WindowLayoutRecords::docksLieWithin(window)) {
        window->restoreState(before, 0);
        dropLayoutFile(path, bytes, "it lays a docked panel outside the window");
    } else {
        WindowFittedLayout::stateFitted(window, bytes, window->saveState(0), WindowDockPlaces::places(window) < places);
    }
    return true;
}

bool saveSplitterState(QSplitter* splitter, const QString& name)
{
    if (!splitter)
        return false;
    return WindowLayoutFiles::write(splitterStatePath(splitterWindowName(splitter, name), splitter->objectName()),
                                    SplitterAsItCame::toSave(splitter));
}

bool restoreSplitterState(QSplitter* splitter, const QString& name)
{
    if (!splitter)
        return false;
    QByteArray bytes;
    const QString path = splitterStatePath(splitterWindowName(splitter, name), splitter->objectName());
    if (!WindowLayoutFiles::read(path, &bytes))
        return false;
    // What the operator left replaces the default shares.
    if (SplitterFirstSizes* firstSizes = firstSizesOf(splitter))
        firstSizes->restored();
    // The stored state carries a handle width; the library's handle style sets its own.
    const int handleWidth = splitter->handleWidth();
    // Qt takes a splitter state cut short as zeros, a splitter of no orientation among them.
    SplitterAsItCame::dropped(splitter);
    if (!WindowLayoutRecords::isReadableSplitterState(bytes))
        dropLayoutFile(path, bytes, "not a whole splitter state");
    else if (!splitter->restoreState(bytes))
        dropLayoutFile(path, bytes, "refused");
    else
        SplitterAsItCame::taken(splitter, bytes);
    if (splitter->handleWidth() != handleWidth)
        splitter->setHandleWidth(handleWidth);
    return true;
}

void setSplitterWeights(QSplitter* splitter, const QList<int>& weights)
{
    setSplitterSizes(splitter, [weights](int length) {
        int sum = 0;
        for (int weight : weights)
            sum += std::max(weight, 0);
        QList<int> sizes;
        for (int weight : weights)
            sizes << (sum > 0 ? int(qint64(length) * std::max(weight, 0) / sum) : 0);
        return sum > 0 ? sizes : QList<int>();
    });
}

void setSplitterSizes(QSplitter* splitter, const std::function<QList<int>(int length)>& sizes,
                      const std::function<void()>& arrange)
{
    if (!splitter)
        return;
    delete firstSizesOf(splitter);
    new SplitterFirstSizes(splitter, sizes, arrange);
}

void resizeSplitterPanes(QSplitter* splitter)
{
    if (SplitterFirstSizes* firstSizes = firstSizesOf(splitter))
        firstSizes->apply();
}

void resetSplitterPanes(QSplitter* splitter)
{
    if (splitter)
        SplitterAsItCame::dropped(splitter);
    if (SplitterFirstSizes* firstSizes = firstSizesOf(splitter))
        firstSizes->reset();
}

void turnSplitter(QSplitter* splitter, Qt::Orientation orientation)
{
    if (!splitter || splitter->orientation() == orientation)
        return;
    if (SplitterFirstSizes* firstSizes = firstSizesOf(splitter)) {
        firstSizes->turn(orientation);
        return;
    }
    splitter->setOrientation(orientation);
    Gui_Helper::setSplitterHandleStyle(splitter);
}

} // namespace WindowLayout

namespace {

// The one walk over a window's layout parts, shared by saving and restoring; a step left out
// (null) is not taken.
struct LayoutSteps {
    bool (*geometry)(QWidget*, const QString&);
    bool (*state)(QMainWindow*, const QString&);
    bool (*splitter)(QSplitter*, const QString&);
};

bool applyLayoutSteps(QWidget* widget, const QString& name, const LayoutSteps& steps)
{
    if (!widget)
        return false;
    const QString windowName = nameOf(widget, name);
    if (windowName.isEmpty())
        return false;
    bool result = true;
    if (steps.geometry && widget->isWindow() && !steps.geometry(widget, windowName))
        result = false;
    // Application windows derive from QMainWindow; their dock and tool bar state is kept too.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(widget); mainWindow && !steps.state(mainWindow, windowName))
        result = false;
    for (QSplitter* splitter : windowSplitters(widget)) {
        if (!steps.splitter(splitter, windowName))
            result = false;
    }
    return result;
}

// A layout saved on another screen, or moved by a window manager on its way to the file,
// stays within this screen: the window and the docks that float from it. A floating dock brought
// from a larger screen that lands over the window's menu bar goes below it, or the operator could
// not reach the commands; one left there on this screen stays.
void fitRestoredLayout(QWidget* widget)
{
    auto* mainWindow = qobject_cast<QMainWindow*>(widget);
    // The program's own fitting: docks narrowed with the window and floating panels that stood as
    // their file held them still do.
    const QByteArray before = mainWindow ? mainWindow->saveState(0) : QByteArray();
    if (widget->isWindow() && widget->isVisible())
        WindowScreenKeeper::fit(widget);
    const QWidget* menu = mainWindow ? mainWindow->menuWidget() : nullptr;
    const QRect menuArea =
        menu && menu->isVisible() ? QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()) : QRect();
    for (QDockWidget* dock : widget->findChildren<QDockWidget*>()) {
        if (dock->isFloating() && dock->isVisible())
            WindowScreenKeeper::fit(dock, menuArea);
    }
    if (mainWindow)
        WindowFittedLayout::stateFittedAgain(mainWindow, before, mainWindow->saveState(0));
    // Panes left in an arrangement for another room (other panels beside them) are arranged
    // for this one; a splitter keeps the restored sizes of the orientation it stays in.
    for (QSplitter* splitter : windowSplitters(widget))
        WindowLayout::resizeSplitterPanes(splitter);
}

std::atomic<void (*)(const QString&)> g_restoreHook{nullptr};

// The parts of a main window's layout that fit only its shown size: its docks and splitters, laid
// out once the window manager has given the window that size (maximised, framed). Laid out into a
// size given meanwhile, the docks shrank to fit it and stayed so; laid out into a window a late
// manager had not yet shown, they lay outside it and the layout was dropped. What a client or the
// operator opened, closed, floated or docked meanwhile stays so. Done at once where the layout is
// saved once the window was shown; a save before keeps the files as they are.
class ShownLayout : public QObject {
public:
    ShownLayout(QMainWindow* window, QString name, std::shared_ptr<Process_LifeLock::Hold> mark,
                WindowLayout::ShownParts shownParts, const QRect& maximisedNormal)
        : QObject(window)
        , m_name(std::move(name))
        , m_mark(std::move(mark))
        , m_shownParts(shownParts)
        , m_atShow(WindowLayoutParts::of(window))
        , m_maximisedNormal(maximisedNormal)
    {
        setObjectName(QLatin1String(kShownLayout));
    }

    // Once the window manager shows the window, however late, and tells where it stands.
    void waitForManager()
    {
        QWindow* handle = static_cast<QWidget*>(parent())->windowHandle();
        if (!handle || !WindowManager::takesWindowsIn() || handle->isExposed())
            seen(handle);
        else
            handle->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* handle = qobject_cast<QWindow*>(watched);
        if (!m_seen && handle && event->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            seen(handle);
        }
        // Once the resize is handled.
        if (watched == parent() && event->type() == QEvent::Resize && m_answered && maximisedSizeCame())
            QMetaObject::invokeMethod(this, &ShownLayout::apply, Qt::QueuedConnection);
        return false;
    }

    void apply()
    {
        if (m_done)
            return;
        m_done = true;
        maximise();
        auto* window = static_cast<QMainWindow*>(parent());
        WindowFittedLayout::takenIn(window);
        const WindowLayoutParts::Parts now = WindowLayoutParts::of(window);
        applyLayoutSteps(window, m_name, {nullptr, &WindowLayout::restoreWindowState, &WindowLayout::restoreSplitterState});
        WindowLayoutParts::giveBack(window, m_atShow, now, m_shownParts == WindowLayout::ShownParts::AsShown);
        fitRestoredLayout(window);
        WindowScreenKeeper::awaitLeastSize(window, false);
        WindowLayoutRestoreMark::holdUntilPainted(window, std::move(m_mark));
        deleteLater();
    }

    static bool pending(const QWidget* window)
    {
        const auto* shown = window->findChild<ShownLayout*>(QLatin1String(kShownLayout), Qt::FindDirectChildrenOnly);
        return shown && !shown->m_done;
    }

    // A layout still to come of the window a widget lies in, before a save: applied where the
    // window was seen; false where it was not, and the files of the window and of what lies in it
    // are still what the operator left.
    static bool applyPending(const QWidget* widget)
    {
        for (; widget; widget = widget->parentWidget()) {
            auto* pending = widget->findChild<ShownLayout*>(QLatin1String(kShownLayout), Qt::FindDirectChildrenOnly);
            if (!pending || pending->m_done)
                continue;
            if (!pending->m_seen)
                return false;
            pending->apply();
        }
        return true;
    }

private:
    static constexpr const char* kShownLayout = "WindowLayout_ShownLayout";
    static constexpr int kMaximiseBoundMs = 5000;

    // The manager has shown the window: where it stands, as it tells.
    void seen(const QWindow* handle)
    {
        m_seen = true;
        WindowManager::askPlace(handle, this, [this] {
            if (!m_maximisedNormal.isValid()) {
                apply();
                return;
            }
            // Asked once the manager is done taking the window in: asked before, its own changes
            // as it frames the window may undo it (fluxbox).
            auto* window = static_cast<QWidget*>(parent());
            m_restedSize = window->size();
            m_restedBorders = WindowManager::frameExtents(window->windowHandle()).value_or(WindowScreenKeeper::usualFrame());
            window->installEventFilter(this);
            maximise();
            // Laid out at the maximised size: a manager that maximises one way, then the other
            // (fluxbox), may answer between the two. One that never maximises gets it as it is.
            WindowManager::askPlace(window->windowHandle(), this, [this] {
                m_answered = true;
                if (maximisedSizeCame())
                    apply();
            });
            QTimer::singleShot(kMaximiseBoundMs, this, [this] { apply(); });
        });
    }

    // Whether the window grew each way it had room to grow on its screen, by the frame it had: one
    // already as high as a taller title bar than the usual leaves it (metacity's) grows no higher.
    bool maximisedSizeCame() const
    {
        const auto* window = static_cast<const QWidget*>(parent());
        const QScreen* screen = window->screen();
        if (!screen)
            return true;
        const QSize room = screen->availableGeometry().size().shrunkBy(m_restedBorders);
        return (window->width() > m_restedSize.width() || m_restedSize.width() >= room.width())
            && (window->height() > m_restedSize.height() || m_restedSize.height() >= room.height());
    }

    void maximise()
    {
        if (!m_maximisedNormal.isValid())
            return;
        WindowScreenKeeper::maximise(static_cast<QWidget*>(parent()), std::exchange(m_maximisedNormal, QRect()));
    }

    const QString m_name;
    std::shared_ptr<Process_LifeLock::Hold> m_mark;
    const WindowLayout::ShownParts m_shownParts;
    const WindowLayoutParts::Parts m_atShow;
    // A window to maximise once the manager took it in, with its normal geometry as its file held it.
    QRect m_maximisedNormal;
    // Its size and frame before it was maximised, and whether the manager answered since.
    QSize m_restedSize;
    QMargins m_restedBorders;
    bool m_answered = false;
    bool m_seen = false;
    bool m_done = false;
};

} // namespace

namespace WindowLayout {

bool saveWindowLayout(QWidget* widget, const QString& name)
{
    if (widget && !ShownLayout::applyPending(widget))
        return true;
    return applyLayoutSteps(widget, name, {&saveWindowGeometry, &saveWindowState, &saveSplitterState});
}

bool restoreWindowLayout(QWidget* widget, const QString& name)
{
    const bool result =
        applyLayoutSteps(widget, name, {&restoreWindowGeometry, &restoreWindowState, &restoreSplitterState});
    if (widget)
        fitRestoredLayout(widget);
    return result;
}

void showWithWindowLayout(QMainWindow* window, ShownParts shownParts, bool maximised)
{
    if (!window)
        return;
    const QString name = window->objectName();
    WindowLayoutRestoreMark::Begun begun = WindowLayoutRestoreMark::begin(name);
    if (begun.leftOut) {
        maximised ? window->showMaximized() : window->show();
        return;
    }
    if (const auto hook = g_restoreHook.load())
        hook(name);
    // Where the window shows is its own before it shows: a window manager keeps it as the place
    // a maximised window comes back to.
    restoreWindowGeometry(window, name);
    if (maximised)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // A manager may take a window mapped maximised in with that size as the one to restore it to
    // (icewm): mapped at its own, it is maximised once taken in.
    QRect maximisedNormal;
    if (window->isMaximized() && WindowManager::takesWindowsIn()) {
        maximisedNormal = window->normalGeometry();
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    }
    WindowScreenKeeper::awaitLeastSize(window, true);
    window->show();
    (new ShownLayout(window, name, std::move(begun.mark), shownParts, maximisedNormal))->waitForManager();
}

void setLayoutRestoreHook(void (*hook)(const QString& name))
{
    g_restoreHook = hook;
}

bool layoutOnItsWay(const QWidget* window)
{
    return window && (ShownLayout::pending(window) || WindowLayoutRestoreMark::heldUntilPainted(window));
}

QStringList layoutRestoringMarks(const QString& name)
{
    return WindowLayoutRestoreMark::marks(name);
}

} // namespace WindowLayout

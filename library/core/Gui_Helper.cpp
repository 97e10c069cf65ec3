#include "Gui_Helper.h"

#include "Automation_Call.h"
#include "Gui_Helper_DockPlaces.h"
#include "Gui_Helper_FittedLayout.h"
#include "Gui_Helper_LayoutFiles.h"
#include "Gui_Helper_LayoutParts.h"
#include "Gui_Helper_LayoutRecords.h"
#include "Gui_Helper_LayoutRestoreMark.h"
#include "Gui_Helper_ScreenKeeper.h"
#include "Gui_Helper_WindowManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QMap>
#include <QMainWindow>
#include <QPalette>
#include <QRect>
#include <QSplitter>
#include <QStackedWidget>
#include <QThread>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>

namespace {

const char* const kHorizontalHandle = "pictures:/Symbols/QSplitter_horizontal.png";
const char* const kVerticalHandle = "pictures:/Symbols/QSplitter_vertical.png";
constexpr int kSplitterHandleWidth = 20;
const char* const kSplitterFirstSizes = "Gui_Helper_SplitterFirstSizes";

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
    Gui_Helper_LayoutFiles::drop(path, judged, QLatin1String(why));
}

QString splitterWindowName(const QSplitter* splitter, const QString& name)
{
    return name.isEmpty() ? splitter->window()->objectName() : name;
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

namespace Gui_Helper {

bool setObjectName(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    const QString objectName = name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
    widget->setObjectName(objectName);
    QWidget* parent = widget->parentWidget();
    if (parent && isClass(parent, "QDockWidget"))
        parent->setObjectName(objectName);
    return true;
}

bool setHolderTitle(QWidget* widget, const QString& title)
{
    if (!widget)
        return false;
    QWidget* holder = widget->parentWidget() ? widget->parentWidget() : widget;
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (isClass(ancestor, "QDockWidget")) {
            holder = ancestor;
            break;
        }
    }
    holder->setWindowTitle(title);
    return true;
}

bool applyWidgetStyles(QWidget* root, bool groupBoxes, bool splitters, bool stackedWidgets)
{
    if (!root)
        return false;
    bool result = true;
    const QList<QWidget*> descendants = root->findChildren<QWidget*>();
    for (QWidget* widget : descendants) {
        if (groupBoxes && isClass(widget, "QGroupBox")) {
            auto* groupBox = static_cast<QGroupBox*>(widget);
            if (groupBox->layout() && groupBox->isFlat() && !setFlatGroupBoxMargins(groupBox))
                result = false;
        }
        if (splitters && isClass(widget, "QSplitter") && !setSplitterHandleStyle(static_cast<QSplitter*>(widget)))
            result = false;
        if (stackedWidgets && isClass(widget, "QStackedWidget")) {
            QWidget* parent = widget->parentWidget();
            if (parent && !isClass(parent, "QTabWidget")
                && !clearStackedWidgetMargins(static_cast<QStackedWidget*>(widget)))
                result = false;
        }
    }
    return result;
}

bool setSplitterHandleStyle(QSplitter* splitter)
{
    if (!splitter)
        return false;
    const QString picture =
        QLatin1String(splitter->orientation() == Qt::Horizontal ? kHorizontalHandle : kVerticalHandle);
    if (!QFile::exists(picture))
        return false;
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { image: url(%1); }").arg(picture));
    splitter->setHandleWidth(kSplitterHandleWidth);
    return true;
}

bool setFlatGroupBoxMargins(QGroupBox* groupBox)
{
    if (!groupBox || !groupBox->layout() || !groupBox->isFlat())
        return false;
    groupBox->layout()->setContentsMargins(6, 6, 6, 3);
    return true;
}

bool clearStackedWidgetMargins(QStackedWidget* stackedWidget)
{
    if (!stackedWidget)
        return false;
    for (int i = 0; i < stackedWidget->count(); ++i) {
        QLayout* layout = stackedWidget->widget(i)->layout();
        if (!layout)
            return false;
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return true;
}

bool clearLayoutMargins(QWidget* widget)
{
    if (!widget || !widget->layout())
        return false;
    widget->layout()->setContentsMargins(0, 0, 0, 0);
    return true;
}

bool setExpanded(QWidget* widget, bool expanded)
{
    if (!widget)
        return false;
    widget->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 15);
    return true;
}

bool setTextColor(QWidget* widget, const QColor& color)
{
    if (!widget)
        return false;
    QPalette palette = widget->palette();
    const QBrush brush(color, Qt::SolidPattern);
    palette.setBrush(QPalette::Active, QPalette::WindowText, brush);
    palette.setBrush(QPalette::Inactive, QPalette::WindowText, brush);
    widget->setPalette(palette);
    return true;
}

bool setFrameColors(QWidget* widget, const QColor& shadow, const QColor& text)
{
    if (!widget)
        return false;
    QPalette palette = widget->palette();
    const QBrush shadowBrush(shadow, Qt::SolidPattern);
    const QBrush textBrush(text, Qt::SolidPattern);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setBrush(group, QPalette::Shadow, shadowBrush);
        palette.setBrush(group, QPalette::WindowText, textBrush);
    }
    widget->setPalette(palette);
    return true;
}

QPoint centerOnWidget(QWidget* over, QWidget* widget)
{
    if (!over || !widget)
        return QPoint();
    return over->mapToGlobal(
        QPoint((over->width() - widget->width()) / 2, (over->height() - widget->height()) / 2));
}

bool fillParentWidget(QWidget* widget, bool zeroMargins, bool zeroMinimumSize)
{
    if (!widget)
        return false;
    QWidget* parent = widget->parentWidget();
    if (!parent || parent->layout())
        return false;
    if (zeroMinimumSize) {
        parent->setMinimumSize(0, 0);
        widget->setMinimumSize(0, 0);
    }
    if (zeroMargins && widget->layout())
        widget->layout()->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QGridLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget, 0, 0);
    return true;
}

void widenColumnsToContents(QTreeView* view)
{
    if (!view)
        return;
    QHeaderView* header = view->header();
    // A view on a page not shown yet has not had its style's fonts and margins: measured
    // without them, its texts come out narrower than they are drawn.
    view->ensurePolished();
    header->ensurePolished();
    // The values' width comes through the item view's public face.
    const QAbstractItemView* items = view;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int needed = std::max(header->sectionSizeHint(column), items->sizeHintForColumn(column));
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

void waitProcessingEvents(unsigned int milliseconds)
{
    if (milliseconds == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::yieldCurrentThread();
        return;
    }
    // A steady clock: a wall-clock change must neither end the wait early nor stretch it.
    const QDeadlineTimer deadline(qint64(milliseconds), Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::yieldCurrentThread();
        const qint64 left = deadline.remainingTime();
        if (left > 0)
            QThread::msleep(unsigned(std::min<qint64>(left, 10)));
    }
    // What fell due during the last sleep (on a loaded machine the whole wait may pass in it).
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int waitThen(Automation_Call* call, const std::function<bool()>& done, int timeoutMs, int stepMs,
             const std::function<int(bool)>& next)
{
    if (call)
        return call->waitUntil(done, timeoutMs, stepMs, [next](int met) { return next(met != 0); });
    const QDeadlineTimer deadline(qint64(std::max(0, timeoutMs)), Qt::PreciseTimer);
    for (;;) {
        if (done())
            return next(true);
        if (deadline.hasExpired())
            return next(false);
        waitProcessingEvents(unsigned(std::max(1, stepMs)));
    }
}

QString windowGeometryPath(const QString& name)
{
    return usableName(name) ? Gui_Helper_LayoutFiles::path(name, ".windowgeometry") : QString();
}

QString windowStatePath(const QString& name)
{
    return usableName(name) ? Gui_Helper_LayoutFiles::path(name, ".windowstate") : QString();
}

QString splitterStatePath(const QString& windowName, const QString& splitterName)
{
    if (!usableName(windowName) || !usableName(splitterName))
        return QString();
    return Gui_Helper_LayoutFiles::path(windowName + QLatin1Char('_') + splitterName, ".splittergeometry");
}

bool saveWindowGeometry(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    return Gui_Helper_LayoutFiles::write(windowGeometryPath(nameOf(widget, name)),
                                         Gui_Helper_FittedLayout::geometryToSave(widget));
}

bool restoreWindowGeometry(QWidget* widget, const QString& name)
{
    if (!widget)
        return false;
    QByteArray bytes;
    const QString path = windowGeometryPath(nameOf(widget, name));
    if (!Gui_Helper_LayoutFiles::read(path, &bytes))
        return false;
    // Qt applies a geometry cut short as if the missing fields were zero (a 1 x 1 window),
    // so only bytes of complete length are handed on.
    if (!Gui_Helper_LayoutRecords::isWholeGeometry(bytes))
        dropLayoutFile(path, bytes, "not a whole window geometry");
    else if (!widget->restoreGeometry(Gui_Helper_LayoutRecords::geometryForScreen(bytes)))
        dropLayoutFile(path, bytes, "refused");
    else
        Gui_Helper_FittedLayout::geometryTaken(widget, bytes);
    return true;
}

bool saveWindowState(QMainWindow* window, const QString& name)
{
    if (!window)
        return false;
    return Gui_Helper_LayoutFiles::write(windowStatePath(nameOf(window, name)),
                                         Gui_Helper_FittedLayout::stateToSave(window, window->saveState(0)));
}

bool restoreWindowState(QMainWindow* window, const QString& name)
{
    if (!window)
        return false;
    QByteArray bytes;
    const QString path = windowStatePath(nameOf(window, name));
    if (!Gui_Helper_LayoutFiles::read(path, &bytes))
        return false;
    const QByteArray before = window->saveState(0);
    if (!Gui_Helper_LayoutRecords::isReadableWindowState(bytes)) {
        dropLayoutFile(path, bytes, "not a whole window state");
        return true;
    }
    if (!window->restoreState(bytes, 0)) {
        dropLayoutFile(path, bytes, "refused");
        return true;
    }
    // A hidden window is laid out from the state only as it shows.
    if (!window->isVisible())
        return true;
    // Docks widened in a larger window leave the pages their room; panels beside each other that a
    // smaller screen has no room for share a place instead.
    const bool narrowed = Gui_Helper_DockPlaces::narrowForSmallerWindow(window, Gui_Helper_LayoutRecords::centralSize(bytes));
    const bool gathered = Gui_Helper_ScreenKeeper::gatherDocks(window);
    // As the docks are laid out now.
    window->layout()->activate();
    if (!Gui_Helper_LayoutRecords::docksLieWithin(window)) {
        window->restoreState(before, 0);
        dropLayoutFile(path, bytes, "it lays a docked panel outside the window");
    } else if (narrowed || gathered) {
        Gui_Helper_FittedLayout::stateFitted(window, bytes, window->saveState(0));
    }
    return true;
}

bool saveSplitterState(QSplitter* splitter, const QString& name)
{
    if (!splitter)
        return false;
    return Gui_Helper_LayoutFiles::write(splitterStatePath(splitterWindowName(splitter, name), splitter->objectName()),
                           splitter->saveState());
}

bool restoreSplitterState(QSplitter* splitter, const QString& name)
{
    if (!splitter)
        return false;
    QByteArray bytes;
    const QString path = splitterStatePath(splitterWindowName(splitter, name), splitter->objectName());
    if (!Gui_Helper_LayoutFiles::read(path, &bytes))
        return false;
    // What the operator left replaces the default shares.
    if (SplitterFirstSizes* firstSizes = firstSizesOf(splitter))
        firstSizes->restored();
    // The stored state carries a handle width; the library's handle style sets its own.
    const int handleWidth = splitter->handleWidth();
    // Qt takes a splitter state cut short as zeros, a splitter of no orientation among them.
    if (!Gui_Helper_LayoutRecords::isReadableSplitterState(bytes))
        dropLayoutFile(path, bytes, "not a whole splitter state");
    else if (!splitter->restoreState(bytes))
        dropLayoutFile(path, bytes, "refused");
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
    setSplitterHandleStyle(splitter);
}

} // namespace Gui_Helper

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
// stays within this screen: the window and the docks that float from it.
void fitRestoredLayout(QWidget* widget)
{
    if (widget->isWindow() && widget->isVisible())
        Gui_Helper_ScreenKeeper::fit(widget);
    for (QDockWidget* dock : widget->findChildren<QDockWidget*>()) {
        if (dock->isFloating() && dock->isVisible())
            Gui_Helper_ScreenKeeper::fit(dock);
    }
    // Panes left in an arrangement for another room (other panels beside them) are arranged
    // for this one; a splitter keeps the restored sizes of the orientation it stays in.
    for (QSplitter* splitter : windowSplitters(widget))
        Gui_Helper::resizeSplitterPanes(splitter);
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
                Gui_Helper::ShownParts shownParts)
        : QObject(window)
        , m_name(std::move(name))
        , m_mark(std::move(mark))
        , m_shownParts(shownParts)
        , m_atShow(Gui_Helper_LayoutParts::of(window))
    {
        setObjectName(QLatin1String(kShownLayout));
    }

    // Once the window manager shows the window, however late, and tells where it stands.
    void waitForManager()
    {
        QWindow* handle = static_cast<QWidget*>(parent())->windowHandle();
        if (!handle || !Gui_Helper_WindowManager::takesWindowsIn() || handle->isExposed())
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
        return false;
    }

    void apply()
    {
        if (m_done)
            return;
        m_done = true;
        auto* window = static_cast<QMainWindow*>(parent());
        const Gui_Helper_LayoutParts::Parts now = Gui_Helper_LayoutParts::of(window);
        applyLayoutSteps(window, m_name, {nullptr, &Gui_Helper::restoreWindowState, &Gui_Helper::restoreSplitterState});
        Gui_Helper_LayoutParts::giveBack(window, m_atShow, now, m_shownParts == Gui_Helper::ShownParts::AsShown);
        fitRestoredLayout(window);
        Gui_Helper_LayoutRestoreMark::holdUntilPainted(window, std::move(m_mark));
        deleteLater();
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
    static constexpr const char* kShownLayout = "Gui_Helper_ShownLayout";

    // The manager has shown the window: where it stands, as it tells.
    void seen(const QWindow* handle)
    {
        m_seen = true;
        Gui_Helper_WindowManager::askPlace(handle, this, [this] { apply(); });
    }

    const QString m_name;
    std::shared_ptr<Process_LifeLock::Hold> m_mark;
    const Gui_Helper::ShownParts m_shownParts;
    const Gui_Helper_LayoutParts::Parts m_atShow;
    bool m_seen = false;
    bool m_done = false;
};

} // namespace

namespace Gui_Helper {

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

void showWithWindowLayout(QMainWindow* window, const std::function<void()>& show, ShownParts shownParts)
{
    if (!window)
        return;
    const QString name = window->objectName();
    Gui_Helper_LayoutRestoreMark::Begun begun = Gui_Helper_LayoutRestoreMark::begin(name);
    if (begun.leftOut) {
        show();
        return;
    }
    if (const auto hook = g_restoreHook.load())
        hook(name);
    // Where the window shows is its own before it shows: a window manager keeps it as the place
    // a maximised window comes back to.
    restoreWindowGeometry(window, name);
    show();
    (new ShownLayout(window, name, std::move(begun.mark), shownParts))->waitForManager();
}

void setLayoutRestoreHook(void (*hook)(const QString& name))
{
    g_restoreHook = hook;
}

QStringList layoutRestoringMarks(const QString& name)
{
    return Gui_Helper_LayoutRestoreMark::marks(name);
}

} // namespace Gui_Helper

#pragma once

// In a test program that is the program too, started on window layout files: told on its input,
// it does what the operator does (opens, floats or docks a settings panel, places the window,
// resets the layout, chooses Exit) and tells on its output what the window shows.

#include "AnalyserGui.h"
#include "ColonyAnalyserGui.h"
#include "MainWindowGui.h"
#include "MessageBox_Helper.h"
#include "PageChecks.h"
#include "PanelsInView.h"
#include "ProgramEntry.h"
#include "ProgramInputLines.h"
#include "ReadOnlyFolder.h"
#include "WindowDockPlaces.h"
#include "WidgetInput.h"
#include "WindowLayout.h"
#include "WindowManager.h"
#include "WindowScreenKeeper.h"
#include "ui_MainWindowGui.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimerEvent>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

namespace LayoutOperator {

const char* const kHoldRestore = "ZELVORIN_TEST_HOLD_RESTORE";
// The folder the program sees as on a file system mounted read-only.
const char* const kReadOnly = "ZELVORIN_TEST_READ_ONLY_FOLDER";

inline MainWindowGui* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MainWindowGui*>(widget))
            return window;
    }
    return nullptr;
}

// The settings panels by the names the test gives them, with the View command of each.
struct Panel {
    QString name;
    QDockWidget* dock;
    QAction* command;
};

inline QList<Panel> panels(MainWindowGui& window)
{
    Ui::MainWindowGui& ui = *window.form();
    return {{QStringLiteral("colony"), window.colonySettingsDock(), ui.m_QAction_Menubar_View_ColonySettings},
            {QStringLiteral("camera"), window.cameraSettingsDock(), ui.m_QAction_Menubar_View_CameraSettings},
            {QStringLiteral("stitcher"), window.imageStitcherSettingsDock(),
             ui.m_QAction_Menubar_View_ImageStitcherSettings}};
}

inline void tell(const QByteArray& line)
{
    std::fputs((QByteArrayLiteral("layout-test: ") + line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// The top-level windows the window manager stacks, bottom first (_NET_CLIENT_LIST_STACKING);
// empty where none does.
inline QList<quint32> stackingOrder()
{
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    static const char name[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    std::free(atom);
    QList<quint32> order;
    if (reply && reply->format == 32) {
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            order << windows[i];
    }
    std::free(reply);
    return order;
}

// What the window shows now, in one line: "maximised 1 window 0,0 1366x740 colony docked camera
// floating above within stitcher hidden": each panel docked (and "outside" where the operator
// does not see it), floating or hidden; a floating one above the main window in the manager's
// stacking and within the screen's available area.
inline QByteArray describe(MainWindowGui& window)
{
    const QRect available = window.screen()->availableGeometry();
    const QList<quint32> order = stackingOrder();
    const QRect frame = WindowScreenKeeper::frame(&window);
    QByteArray line = "maximised " + QByteArray::number(window.isMaximized() ? 1 : 0) + " window "
        + QByteArray::number(frame.x()) + ',' + QByteArray::number(frame.y()) + ' '
        + QByteArray::number(frame.width()) + 'x' + QByteArray::number(frame.height());
    for (const Panel& panel : panels(window)) {
        line += ' ' + panel.name.toLatin1() + ' ';
        if (!panel.dock->isVisible()) {
            line += "hidden";
            continue;
        }
        if (!panel.dock->isFloating()) {
            line += PanelsInView::inView(window, panel.dock) ? "docked" : "docked outside";
            continue;
        }
        line += "floating";
        const qsizetype own = order.indexOf(quint32(panel.dock->winId()));
        if (own >= 0 && own > order.indexOf(quint32(window.winId())))
            line += " above";
        if (available.contains(WindowScreenKeeper::frame(panel.dock)))
            line += " within";
    }
    return line;
}

// The program's own mark, sent to itself through the X server: once it comes back, every event
// the server had for the program before it has been handled.
class ServerMark : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ServerMark(QCoreApplication* application)
        : QObject(application)
    {
        application->installNativeEventFilter(this);
    }

    void send(xcb_window_t window)
    {
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return tell("synced");
        if (m_atom == XCB_ATOM_NONE) {
            static const char name[] = "ZELVORIN_TEST_SYNC";
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
            m_atom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(atom);
        }
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = window;
        mark.type = m_atom;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
        xcb_flush(connection);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
            || m_atom == XCB_ATOM_NONE || reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_atom)
            return false;
        // After what the toolkit took from the server before the mark has reached the windows.
        QMetaObject::invokeMethod(this, &ServerMark::tellOnceMoved, Qt::QueuedConnection);
        return true;
    }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        killTimer(event->timerId());
        tellOnceMoved();
    }

private:
    // The main window moves a dragged dock's edge on a zero timer and drops the move where the
    // release comes first: told once it moved it, on a zero timer of its own that comes after.
    void tellOnceMoved()
    {
        MainWindowGui* window = mainWindow();
        const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        const QList<QAbstractEventDispatcher::TimerInfo> timers =
            window && dispatcher ? dispatcher->registeredTimers(window) : QList<QAbstractEventDispatcher::TimerInfo>();
        if (std::any_of(timers.cbegin(), timers.cend(), [](const auto& timer) { return timer.interval == 0; }))
            startTimer(0);
        else
            tell("synced");
    }

    static xcb_connection_t* x11Connection()
    {
        const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->connection() : nullptr;
    }

    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

// The application owns it.
inline ServerMark* g_mark = nullptr;

// The window of a floating panel: "panel <window>", or "panel 0" while it is docked or hidden.
inline QByteArray windowOf(const QDockWidget& dock)
{
    return "panel " + QByteArray::number(dock.isVisible() && dock.isFloating() ? quint32(dock.winId()) : 0);
}

// Where a floating panel lies: "lies within clear", with "within" where its frame lies within the
// screen's available area and "clear" where it leaves the main window's menu bar free; "lies" alone
// where it does neither or does not float.
inline QByteArray liesOf(MainWindowGui& window, QDockWidget& dock)
{
    QByteArray line = "lies";
    if (!dock.isVisible() || !dock.isFloating())
        return line;
    const QRect frame = WindowScreenKeeper::frame(&dock);
    if (window.screen()->availableGeometry().contains(frame))
        line += " within";
    const QWidget* menu = window.menuWidget();
    if (!frame.intersects(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size())))
        line += " clear";
    return line;
}

// Where the operator takes a panel by its title bar: "title <window> x y", the point in the own
// coordinates of the window that shows it (the main window, or the panel's own where it floats).
inline QByteArray titleOf(MainWindowGui& window, QDockWidget& dock)
{
    QWidget* shownIn = dock.isFloating() ? static_cast<QWidget*>(&dock) : &window;
    const int titleBottom = dock.widget() ? dock.widget()->geometry().top() : 0;
    const QPoint grip = dock.mapTo(shownIn, QPoint(dock.width() / 3, titleBottom / 2));
    return "title " + QByteArray::number(quint32(shownIn->winId())) + ' ' + QByteArray::number(grip.x()) + ' '
        + QByteArray::number(grip.y());
}

// Where the operator takes the edge of the left or right dock beside the page: "edge <window> x
// y", the middle of the divider between them in the main window's own coordinates.
inline QByteArray edgeOf(MainWindowGui& window, bool right)
{
    // "edge 0 0 0" where no panel is docked in view on that side.
    const Qt::DockWidgetArea area = right ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
    const QList<QDockWidget*> docks = window.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    if (std::none_of(docks.cbegin(), docks.cend(), [&](QDockWidget* dock) {
            return !dock->isHidden() && !dock->isFloating() && window.dockWidgetArea(dock) == area
                && window.rect().contains(dock->geometry());
        }))
        return "edge 0 0 0";
    const QRect page = window.centralWidget()->geometry();
    const int divider = window.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window);
    const int x = right ? page.right() + (divider + 1) / 2 : page.left() - (divider + 1) / 2;
    return "edge " + QByteArray::number(quint32(window.winId())) + ' ' + QByteArray::number(x) + ' '
        + QByteArray::number(page.center().y());
}

// The window's own area and whether it is maximised: "maximised 0 client 362,113 1000x650".
inline QByteArray describeClient(const MainWindowGui& window)
{
    const QRect client = window.geometry();
    return "maximised " + QByteArray::number(window.isMaximized() ? 1 : 0) + " client " + QByteArray::number(client.x())
        + ',' + QByteArray::number(client.y()) + ' ' + QByteArray::number(client.width()) + 'x'
        + QByteArray::number(client.height());
}

// Where each shown docked panel and the page stand, in the window's coordinates: "docks colony
// left 0,60 655x680 camera hidden stitcher tab page 658,60 708x680". A panel behind another's
// tab is "tab".
inline QByteArray describeDocks(MainWindowGui& window)
{
    const auto rect = [](const QRect& r) {
        return QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ' ' + QByteArray::number(r.width()) + 'x'
            + QByteArray::number(r.height());
    };
    QByteArray line = "docks";
    for (const Panel& panel : panels(window)) {
        line += ' ' + panel.name.toLatin1() + ' ';
        if (panel.dock->isHidden() || panel.dock->isFloating()) {
            line += panel.dock->isFloating() ? "floating" : "hidden";
            continue;
        }
        // The window parks a panel whose tab is not the current one beyond its edge.
        if (!window.rect().contains(panel.dock->geometry())) {
            line += "tab";
            continue;
        }
        static const QMap<Qt::DockWidgetArea, QByteArray> areas{{Qt::LeftDockWidgetArea, "left"},
                                                                 {Qt::RightDockWidgetArea, "right"},
                                                                 {Qt::TopDockWidgetArea, "top"},
                                                                 {Qt::BottomDockWidgetArea, "bottom"}};
        line += areas.value(window.dockWidgetArea(panel.dock), "none") + ' ' + rect(panel.dock->geometry());
    }
    return line + " page " + rect(window.centralWidget()->geometry());
}

// What the colony page's tables do not show of what the operator needs at a glance (the colony
// tables their container columns and rows, the good colonies their pick order and positions too,
// the reference points and their metrics every column): "tables good ok rejected ok positions ok
// metrics \"Value\" ends at 300 px of 90".
inline QByteArray describeTables(MainWindowGui& window)
{
    const ColonyAnalyserGui& page = *window.colonyAnalyserGui();
    const struct {
        const char* name;
        QTreeWidget* table;
        int rows;
        int lastColumn;
    } tables[] = {
        {"good", page.goodColoniesTable(), ColonyTablesRoom::LeastRows, ColonyTablesRoom::GoodLastColumn},
        {"rejected", page.rejectedColoniesTable(), ColonyTablesRoom::LeastRows, ColonyTablesRoom::RejectedLastColumn},
        {"positions", page.referencePointsTable(), 1, page.referencePointsTable()->columnCount() - 1},
        {"metrics", page.metricsTable(), 1, page.metricsTable()->columnCount() - 1},
    };
    // The page the program shows its results on: not taken from work under way on another.
    if (!page.isVisible())
        return "tables page hidden";
    QByteArray line = "tables";
    for (const auto& table : tables) {
        // Measured on its tab, as the operator sees it there.
        for (QWidget* inner = table.table; inner != &page; inner = inner->parentWidget()) {
            if (auto* stack = qobject_cast<QStackedWidget*>(inner->parentWidget()))
                stack->setCurrentWidget(inner);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList hidden = PageChecks::outOfSight(table.table, table.rows, table.lastColumn);
        line += ' ' + QByteArray(table.name) + ' ' + (hidden.isEmpty() ? "ok" : hidden.join(QStringLiteral("; ")).toUtf8());
    }
    return line;
}

// The divider between the reference points and their metrics, on its page and tab as the operator
// sees it.
inline QSplitter* pointsDivider(MainWindowGui& window)
{
    ColonyAnalyserGui& page = *window.colonyAnalyserGui();
    window.analyserGui()->findChild<QTabWidget*>(QStringLiteral("m_TabWidgetAnalyserViews"))
        ->setCurrentWidget(window.analyserGui()->colonyAnalyserPage());
    page.findChild<QTabWidget*>(QStringLiteral("m_AnalysisReportTab"))->setCurrentIndex(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return page.findChild<QSplitter*>(QStringLiteral("m_QSplitter_ReferencePoints"));
}

// "divider 1 400 791": its orientation (1 side by side, 2 on top of each other) and its panes' sizes.
inline QByteArray describeDivider(MainWindowGui& window)
{
    const QSplitter* divider = pointsDivider(window);
    QByteArray line = "divider " + QByteArray::number(int(divider->orientation()));
    for (const int size : divider->sizes())
        line += ' ' + QByteArray::number(size);
    return line;
}

inline std::optional<Qt::DockWidgetArea> areaNamed(const QByteArray& name)
{
    static const QMap<QByteArray, Qt::DockWidgetArea> areas{{"left", Qt::LeftDockWidgetArea},
                                                             {"right", Qt::RightDockWidgetArea},
                                                             {"top", Qt::TopDockWidgetArea},
                                                             {"bottom", Qt::BottomDockWidgetArea}};
    return areas.contains(name) ? std::optional(areas.value(name)) : std::nullopt;
}

// A line of the test: "open colony", "close colony", "show colony" (its tab), "float colony",
// "dock camera", "dock colony right", "size colony 900", "place 60 50 1200 650", "maximise",
// "unmaximise", "report", "client", "docks", "tables", "least" (the page's least width and the panels'), "exit",
// "reset", "demo stitcher", "title colony", "panel colony", "window", "sync", "divider", "divider
// -300", "tab live colony" (the live view docked into the colony panel's group), "dock live" (the
// live view docked again where it was), "open live", "title live", "panel live", "lies live",
// "edge left" (where the left dock's edge beside the page is), "edge right".
inline void act(const QByteArray& line)
{
    MainWindowGui* window = mainWindow();
    if (!window)
        return;
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QByteArray& verb = words.value(0);
    if (verb == "sync") {
        if (g_mark)
            g_mark->send(xcb_window_t(window->winId()));
    } else if (verb == "title" || verb == "panel" || verb == "lies") {
        // The settings panels, or "live", the live view.
        QList<Panel> named = panels(*window);
        named.append({QStringLiteral("live"), window->liveViewDock(), window->form()->m_QAction_Menubar_View_LiveView});
        for (const Panel& panel : std::as_const(named)) {
            if (panel.name.toLatin1() != words.value(1))
                continue;
            if (verb == "lies")
                tell("state " + liesOf(*window, *panel.dock));
            else
                tell(verb == "title" ? titleOf(*window, *panel.dock) : windowOf(*panel.dock));
        }
    } else if (verb == "edge") {
        tell(edgeOf(*window, words.value(1) == "right"));
    } else if (verb == "open" && words.value(1) == "live") {
        // As the operator opens it: floating.
        if (window->liveViewDock()->isHidden())
            window->form()->m_QAction_Menubar_View_LiveView->trigger();
        tell("done");
    } else if (verb == "docks") {
        tell("state " + describeDocks(*window));
    } else if (verb == "divider") {
        // "divider": where it stands; "divider -300": dragged by the operator that far.
        if (words.size() == 2)
            WidgetInput::dragSplitterHandle(pointsDivider(*window), words[1].toInt());
        tell("state " + describeDivider(*window));
    } else if (verb == "least") {
        // The page's, and each panel's: "least 589 colony 261 camera 240 stitcher 255 live 300".
        QByteArray least = "least " + QByteArray::number(WindowDockPlaces::leastCentralWidth(window));
        QList<Panel> named = panels(*window);
        named.append({QStringLiteral("live"), window->liveViewDock(), nullptr});
        for (const Panel& panel : std::as_const(named)) {
            least += ' ' + panel.name.toLatin1() + ' '
                + QByteArray::number(std::max(panel.dock->minimumSizeHint().width(), panel.dock->minimumWidth()));
        }
        tell(least);
    } else if (verb == "tables") {
        tell("state " + describeTables(*window));
    } else if (verb == "window") {
        tell("window " + QByteArray::number(quint32(window->winId())));
    } else if (verb == "report") {
        tell("state " + describe(*window));
    } else if (verb == "client") {
        tell("state " + describeClient(*window));
    } else if (verb == "unmaximise") {
        window->showNormal();
        tell("done");
    } else if (verb == "maximise") {
        window->showMaximized();
        tell("done");
    } else if (verb == "demo" && words.value(1) == "stitcher") {
        window->form()->m_QAction_Menubar_Stitcher_Demo_QTrayPlate->trigger();
        tell("done");
    } else if (verb == "exit") {
        window->form()->m_QAction_Menubar_System_Exit->trigger();
    } else if (verb == "place" && words.size() == 5) {
        const QRect place(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
        const auto put = [window, place] {
            window->setGeometry(place);
            // The window's layout may ask for more room than the place gave; grown to its least
            // size it stays beside a task bar, as an operator would have put it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            WindowScreenKeeper::fit(window);
            tell("placed");
        };
        if (!window->isMaximized()) {
            put();
            return;
        }
        // A manager restores a maximised window to a size of its own: placed once it has.
        window->showNormal();
        WindowManager::askPlace(window->windowHandle(), window, put);
    } else if (verb == "reset") {
        window->form()->m_QAction_Menubar_View_ResetWindowLayout->trigger();
        tell("done");
    } else if (verb == "close" || verb == "show") {
        for (const Panel& panel : panels(*window)) {
            if (panel.name.toLatin1() != words.value(1))
                continue;
            // The View command closes a shown panel; a click on its tab shows it in its group.
            if (verb == "close" && panel.dock->isVisible())
                panel.command->trigger();
            else if (verb == "show")
                panel.dock->raise();
        }
        tell("done");
    } else if (verb == "dock" && words.value(1) == "live") {
        // Opened floating and docked again as a double-click on its title docks it: below the
        // panels on the left.
        QDockWidget* live = window->liveViewDock();
        if (live->isHidden())
            window->form()->m_QAction_Menubar_View_LiveView->trigger();
        live->setFloating(false);
        tell("done");
    } else if (verb == "open" || verb == "float" || verb == "dock") {
        for (const Panel& panel : panels(*window)) {
            if (panel.name.toLatin1() != words.value(1))
                continue;
            if (panel.dock->isHidden())
                panel.command->trigger();
            if (verb != "open")
                panel.dock->setFloating(verb == "float");
            if (const auto area = areaNamed(words.value(2)); verb == "dock" && area)
                window->addDockWidget(*area, panel.dock);
        }
        tell("done");
    } else if (verb == "tab" && words.value(1) == "live") {
        for (const Panel& panel : panels(*window)) {
            if (panel.name.toLatin1() != words.value(2))
                continue;
            QDockWidget* live = window->liveViewDock();
            // Opened as the operator opens it, floating.
            if (live->isHidden())
                window->form()->m_QAction_Menubar_View_LiveView->trigger();
            live->setFloating(false);
            window->tabifyDockWidget(panel.dock, live);
        }
        tell("done");
    } else if (verb == "size" && words.size() == 3) {
        for (const Panel& panel : panels(*window)) {
            if (panel.name.toLatin1() != words.value(1))
                continue;
            const Qt::DockWidgetArea area = window->dockWidgetArea(panel.dock);
            const Qt::Orientation across =
                area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
            window->resizeDocks({panel.dock}, {words[2].toInt()}, across);
        }
        tell("done");
    }
}

// Tells "painted 120" once the main window was first painted with the layout its start restores,
// with the milliseconds since it was first painted at all (the operator saw it then), and holds a
// restore at its start where the test asks for it (the start that then dies while it restores).
class Operator : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && qobject_cast<MainWindowGui*>(watched)) {
            if (!m_firstPaint.isValid())
                m_firstPaint.start();
            // After the passes that the paint set going.
            QPointer<QWidget> window = static_cast<QWidget*>(watched);
            QMetaObject::invokeMethod(
                this,
                [this, window] {
                    if (m_painted || !window || WindowLayout::layoutOnItsWay(window))
                        return;
                    m_painted = true;
                    tell("painted " + QByteArray::number(m_firstPaint.elapsed()));
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_painted = false;
    QElapsedTimer m_firstPaint;
};

inline void holdRestore(const QString&)
{
    tell("restoring");
    for (;;)
        ::pause();
}

inline void actAsOperator()
{
    // Whatever the program asks is answered as nobody answering would: no box ever waits.
    MessageBox_Helper::setAnswerFunction(&MessageBox_Helper::defaultAnswer);
    if (qEnvironmentVariableIsSet(kHoldRestore))
        WindowLayout::setLayoutRestoreHook(&holdRestore);
    QCoreApplication::instance()->installEventFilter(new Operator(QCoreApplication::instance()));
    g_mark = new ServerMark(QCoreApplication::instance());
    ProgramInputLines::onEachLine(&act);
}

// The main of a layout test: started as the program, the program acting as told; else the test.
template <typename Test>
int testMain(int argc, char** argv)
{
    bool asProgram = false;
    if (ProgramEntry::isStartedAsProgram(argv[0])) {
        // Before any thread runs.
        if (const QByteArray folder = qgetenv(kReadOnly); !folder.isEmpty()) {
            ReadOnlyFolder::setFolder(folder);
            ReadOnlyFolder::setReadOnly(true);
        }
        qAddPreRoutine(&actAsOperator);
    }
    return ProgramEntry::testMain<Test>(argc, argv, asProgram);
}

} // namespace LayoutOperator

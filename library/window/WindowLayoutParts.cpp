/*
 * Snapshots a main window's docks and tool bars, and later puts back what changed between two
 * snapshots. The caller takes one snapshot, then a second just before a layout is applied, and
 * passes both afterwards. Placement is restored first, visibility last.
 */
#include "WindowLayoutParts.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>

#include <algorithm>

namespace {

bool changed(const WindowLayoutParts::Part& before, const WindowLayoutParts::Part& now)
{
    // Where a floating panel stands is also the window manager's doing: not the operator's change.
    return before.hidden != now.hidden || before.floating != now.floating || before.area != now.area;
}

// The part as it stood: shown or hidden, floating where it floated, docked where it was docked.
void putBack(QMainWindow* window, const WindowLayoutParts::Part& part)
{
    if (auto* dock = qobject_cast<QDockWidget*>(part.widget)) {
        if (part.floating) {
            // Floated first: while docked, the window's own layout decides its geometry.
            dock->setFloating(true);
            dock->setGeometry(part.geometry);
        } else {
            dock->setFloating(false);
            // Added again only if the area differs, since adding would lose the place or tab the
            // layout gave it within that area.
            if (window->dockWidgetArea(dock) != Qt::DockWidgetArea(part.area))
                window->addDockWidget(Qt::DockWidgetArea(part.area), dock);
        }
    } else if (auto* toolBar = qobject_cast<QToolBar*>(part.widget)) {
        if (window->toolBarArea(toolBar) != Qt::ToolBarArea(part.area))
            window->addToolBar(Qt::ToolBarArea(part.area), toolBar);
    }
}

} // namespace

namespace WindowLayoutParts {

Parts of(const QMainWindow* window)
{
    Parts parts;
    if (!window)
        return parts;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        parts << Part{dock, dock->isHidden(), dock->isFloating(), int(window->dockWidgetArea(dock)), dock->geometry()};
    // With these fixed values, only visibility or area can mark a tool bar as changed.
    for (QToolBar* toolBar : window->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        parts << Part{toolBar, toolBar->isHidden(), false, int(window->toolBarArea(toolBar)), QRect()};
    return parts;
}

void giveBack(QMainWindow* window, const Parts& before, const Parts& now, bool shownAsNow)
{
    for (const Part& part : now) {
        // The widget was destroyed after the snapshot, which cleared its QPointer.
        if (!part.widget)
            continue;
        const auto then = std::find_if(before.cbegin(), before.cend(),
                                       [&part](const Part& earlier) { return earlier.widget == part.widget; });
        // A part absent from the earlier snapshot counts as changed. A dock closed in area 1 has
        // the same area but a different hidden flag, so it counts too.
        const bool left = then == before.cend() || changed(*then, part);
        if (left)
            putBack(window, part);
        if (left || shownAsNow)
            part.widget->setHidden(part.hidden);
    }
}

} // namespace WindowLayoutParts

#include "DefaultWindowLayout.h"

#include "WindowLayout.h"
#include "WindowLayoutRecords.h"
#include "WindowScreenKeeper.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace {

QRect availableArea(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

// The width of the settings panels tabbed as a first start docks them, and the least widths of the
// pages beside them: with the colony tables side by side, and on top of each other.
struct Widths {
    int panels = 0;
    int sideBySide = 0;
    int stacked = 0;
};

Widths widthsOf(const DefaultWindowLayout::Parts& parts)
{
    // The tabbed panels are as wide as the widest of them, with their tabs on their side and
    // the separator beside them; the pages sit in a tab widget of their own.
    int panels = 0;
    for (const QDockWidget* panel : parts.settingsPanels)
        panels = std::max(panels, panel->sizeHint().width());
    const QStyle* style = parts.window->style();
    panels += 2 * parts.window->fontMetrics().height()
        + style->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, parts.window);
    const int pagesFrame = 4 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, parts.window);
    return {panels, parts.leastPageWidth() + pagesFrame, parts.leastStackedWidth() + pagesFrame};
}

// The size a first start's window comes back to from maximised: nine tenths of the screen (lower, the
// tables stand beside the picture and want its width too), wider where the pages need it beside the
// panels shown, within the screen and a frame.
QSize firstNormalSize(const DefaultWindowLayout::Parts& parts, bool panelsShown)
{
    const QSize available = availableArea(parts.window).size();
    const Widths widths = widthsOf(parts);
    const int needed = (panelsShown ? widths.panels : 0) + widths.stacked;
    const QMargins frame = WindowScreenKeeper::usualFrame();
    return QSize(std::max(needed, 9 * available.width() / 10), 9 * available.height() / 10)
        .boundedTo(available - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
}

// Where a first start's window comes back to from maximised: that size in the middle of the
// screen, by the usual frame. A place of its own: a window manager puts a window without one at a
// corner.
QRect firstNormalGeometry(const DefaultWindowLayout::Parts& parts, bool panelsShown)
{
    const QMargins frame = WindowScreenKeeper::usualFrame();
    QRect outer(QPoint(), firstNormalSize(parts, panelsShown).grownBy(frame));
    outer.moveCenter(availableArea(parts.window).center());
    return outer.marginsRemoved(frame);
}

} // namespace

bool DefaultWindowLayout::roomForPanels(const Parts& parts)
{
    const Widths widths = widthsOf(parts);
    return availableArea(parts.window).width() - widths.panels >= widths.sideBySide;
}

int DefaultWindowLayout::leastPagesWidth(const Parts& parts)
{
    const Widths widths = widthsOf(parts);
    return std::min(widths.stacked, availableArea(parts.window).width() - widths.panels);
}

void DefaultWindowLayout::apply(const Parts& parts)
{
    QMainWindow* window = parts.window;
    const QRect available = availableArea(window);
    QDockWidget* colony = parts.settingsPanels.value(0);
    QDockWidget* camera = parts.settingsPanels.value(1);
    QDockWidget* stitcher = parts.settingsPanels.value(2);
    window->removeToolBar(parts.toolBar);
    window->removeDockWidget(parts.liveView);
    // Every panel, also one the operator floated: all go back where a first start puts them.
    for (QDockWidget* panel : parts.settingsPanels)
        window->removeDockWidget(panel);
    const bool shown = roomForPanels(parts);
    // A window not shown yet is a first start's: a window manager restores it to this geometry.
    if (!window->isVisible() && !window->isMaximized())
        window->setGeometry(firstNormalGeometry(parts, shown));
    // Maximised, not shown: a server's window stays hidden until a client shows it. Without a
    // window manager nobody carries the maximise out: the keeper puts the frame on the
    // available area as one would (the whole client area there would put the frame beyond).
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    WindowScreenKeeper::fit(window);
    window->addToolBar(Qt::TopToolBarArea, parts.toolBar);
    window->addDockWidget(Qt::LeftDockWidgetArea, colony, Qt::Vertical);
    window->addDockWidget(Qt::LeftDockWidgetArea, camera, Qt::Vertical);
    window->addDockWidget(Qt::LeftDockWidgetArea, stitcher, Qt::Vertical);
    window->addDockWidget(Qt::LeftDockWidgetArea, parts.liveView, Qt::Vertical);
    parts.toolBar->show();
    parts.liveView->setFloating(true);
    parts.liveView->hide();
    parts.liveView->setGeometry(available.adjusted(100, 100, -100, -100));
    for (QDockWidget* panel : parts.settingsPanels) {
        panel->setFloating(false);
        panel->setVisible(shown);
    }
    window->tabifyDockWidget(camera, stitcher);
    window->tabifyDockWidget(camera, colony);
    // A dock area keeps the size its edge was dragged to through all of the above: it takes the
    // size its panels ask for, as at a first start, where it has none. A window not shown yet is
    // a first start's.
    if (window->isVisible())
        window->restoreState(WindowLayoutRecords::withoutDockAreaSizes(window->saveState(0)), 0);
    // The pages' dividers too, also where the operator moved them or a layout was restored.
    for (QSplitter* splitter : window->findChildren<QSplitter*>())
        WindowLayout::resetSplitterPanes(splitter);
}

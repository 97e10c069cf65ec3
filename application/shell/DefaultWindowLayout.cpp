#include "DefaultWindowLayout.h"

#include "Gui_Helper.h"
#include "Gui_Helper_LayoutRecords.h"
#include "Gui_Helper_ScreenKeeper.h"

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

// The width of the settings panels tabbed as a first start docks them, and the least width of the
// pages beside them.
std::pair<int, int> panelsAndPages(const DefaultWindowLayout::Parts& parts)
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
    return {panels, parts.leastPageWidth() + pagesFrame};
}

} // namespace

bool DefaultWindowLayout::roomForPanels(const Parts& parts)
{
    const auto [panels, pages] = panelsAndPages(parts);
    return availableArea(parts.window).width() - panels >= pages;
}

int DefaultWindowLayout::leastPagesWidth(const Parts& parts)
{
    const auto [panels, pages] = panelsAndPages(parts);
    return std::min(pages, availableArea(parts.window).width() - panels);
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
    // Maximised, not shown: a server's window stays hidden until a client shows it. Without a
    // window manager nobody carries the maximise out: the keeper puts the frame on the
    // available area as one would (the whole client area there would put the frame beyond).
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    Gui_Helper_ScreenKeeper::fit(window);
    window->addToolBar(Qt::TopToolBarArea, parts.toolBar);
    window->addDockWidget(Qt::LeftDockWidgetArea, colony, Qt::Vertical);
    window->addDockWidget(Qt::LeftDockWidgetArea, camera, Qt::Vertical);
    window->addDockWidget(Qt::LeftDockWidgetArea, stitcher, Qt::Vertical);
    window->addDockWidget(Qt::LeftDockWidgetArea, parts.liveView, Qt::Vertical);
    parts.toolBar->show();
    parts.liveView->setFloating(true);
    parts.liveView->hide();
    parts.liveView->setGeometry(available.adjusted(100, 100, -100, -100));
    const bool shown = roomForPanels(parts);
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
        window->restoreState(Gui_Helper_LayoutRecords::withoutDockAreaSizes(window->saveState(0)), 0);
    // The pages' dividers too, also where the operator moved them or a layout was restored.
    for (QSplitter* splitter : window->findChildren<QSplitter*>())
        Gui_Helper::resetSplitterPanes(splitter);
}

#include "WindowDockPlaces.h"

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

namespace {

const char* const kName = "WindowDockPlaces";

// The panels that stood docked at a window's last layout, and the least width of its central widget.
class Places : public QObject {
public:
    explicit Places(QMainWindow* window)
        : QObject(window)
    {
        setObjectName(QLatin1String(kName));
    }

    QList<QPointer<QDockWidget>> stood;
    std::function<int()> leastCentralWidth;
};

Places* placesOf(QMainWindow* window)
{
    // Only the record carries that name.
    auto* places = static_cast<Places*>(window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    return places ? places : new Places(window);
}

bool isSideways(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

Qt::Orientation across(const QMainWindow* window, QDockWidget* dock)
{
    return isSideways(window->dockWidgetArea(dock)) ? Qt::Horizontal : Qt::Vertical;
}

int extent(const QSize& size, Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? size.width() : size.height();
}

// The panels docked in a window that are shown.
QList<QDockWidget*> dockedPanels(const QMainWindow* window)
{
    QList<QDockWidget*> docked;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!dock->isHidden() && !dock->isFloating())
            docked << dock;
    }
    return docked;
}

// A shown docked panel and those tabbed with it.
QList<QDockWidget*> groupOf(const QMainWindow* window, QDockWidget* dock)
{
    QList<QDockWidget*> group{dock};
    for (QDockWidget* tab : window->tabifiedDockWidgets(dock)) {
        if (!tab->isHidden() && !tab->isFloating())
            group << tab;
    }
    return group;
}

// The places of the panels among docks beside the central widget, each with its panels.
QList<QList<QDockWidget*>> sidePlaces(const QMainWindow* window, const QList<QDockWidget*>& docked)
{
    QList<QDockWidget*> counted;
    QList<QList<QDockWidget*>> places;
    for (QDockWidget* dock : docked) {
        if (!isSideways(window->dockWidgetArea(dock)) || counted.contains(dock))
            continue;
        places << groupOf(window, dock);
        counted << places.last();
    }
    return places;
}

// The panel of a group the window shows: the others it parks beyond its edge.
QDockWidget* shownOf(const QMainWindow* window, const QList<QDockWidget*>& group)
{
    const auto shown = std::find_if(group.cbegin(), group.cend(),
                                    [window](const QDockWidget* dock) { return window->rect().contains(dock->geometry()); });
    return shown != group.cend() ? *shown : group.value(0);
}

// The size across its dock a first start gives a group: that of its widest panel.
int firstSize(const QList<QDockWidget*>& group, Qt::Orientation orientation)
{
    int size = 0;
    for (const QDockWidget* dock : group)
        size = std::max(size, extent(dock->sizeHint(), orientation));
    return size;
}

// Gives the panels of a group that size across their dock. The window sizes a dock by its place,
// which holds the group's tab bar too: what the panels get is measured and the rest added.
void sizeGroup(QMainWindow* window, const QList<QDockWidget*>& group, int size, Qt::Orientation orientation)
{
    QDockWidget* dock = shownOf(window, group);
    window->resizeDocks({dock}, {size}, orientation);
    window->layout()->activate();
    const int got = extent(dock->size(), orientation);
    if (got > 0 && got < size) {
        window->resizeDocks({dock}, {2 * size - got}, orientation);
        window->layout()->activate();
    }
}

// Whether the central widget is narrower than its least width beside panels.
bool pageTooNarrow(QMainWindow* window, const Places* places, const QList<QDockWidget*>& docked)
{
    const QWidget* central = window->centralWidget();
    if (!central || !places->leastCentralWidth || sidePlaces(window, docked).isEmpty())
        return false;
    window->layout()->activate();
    // Held at its least width (holdLeastWidth), it keeps that in a window too narrow for it and the
    // docks beside it at their least: they reach beyond the window's edge then.
    return central->width() < places->leastCentralWidth()
        || (central->minimumWidth() > 0 && window->minimumSizeHint().width() > window->width());
}

// Docks beside the central widget give way toward their least width, each by its share of what
// they can spare, until the central widget has its least width; gave tells whether they did. False
// where they cannot spare that much: they keep their sizes then, unless they are to give what they
// can.
bool giveWay(QMainWindow* window, const Places* places, const QList<QDockWidget*>& docked, bool& gave,
             bool whatTheyCan = false)
{
    if (!pageTooNarrow(window, places, docked))
        return true;
    // Held at its least, the central widget may have its width while the window is narrower than its
    // own least: the docks are short of that much then.
    const int missing = std::max(places->leastCentralWidth() - window->centralWidget()->width(),
                                 window->minimumSizeHint().width() - window->width());
    QList<QDockWidget*> shown;
    QList<int> spare;
    int spareTotal = 0;
    for (const QList<QDockWidget*>& group : sidePlaces(window, docked)) {
        int least = 0;
        for (const QDockWidget* tab : group)
            least = std::max({least, tab->minimumSizeHint().width(), tab->minimumWidth()});
        shown << shownOf(window, group);
        spare << std::max(0, shown.last()->width() - least);
        spareTotal += spare.last();
    }
    const int given = std::min(missing, spareTotal);
    if (given == 0 || (given < missing && !whatTheyCan))
        return false;
    QList<int> sizes;
    for (qsizetype i = 0; i < shown.size(); ++i)
        sizes << shown[i]->width() - int((qint64(given) * spare[i] + spareTotal - 1) / spareTotal);
    window->resizeDocks(shown, sizes, Qt::Horizontal);
    gave = true;
    return !pageTooNarrow(window, places, docked);
}

bool tooLarge(const QMainWindow* window, const QSize& room)
{
    QSize least = window->minimumSizeHint();
    // What the central widget holds beyond its content's need the docks beside it give way for, or
    // share a place for.
    if (const QWidget* central = window->centralWidget())
        least.rwidth() -= std::max(0, central->minimumWidth() - central->minimumSizeHint().width());
    return least.width() > room.width() || least.height() > room.height();
}

// The central widget beside docks keeps its least width as its own least: the window's layout then
// stops a dock's edge dragged toward it there, a window made smaller takes the rest from the docks
// beside it, and the window's least size, which a window manager goes by, covers both.
void holdLeastWidth(QMainWindow* window, const Places* places, const QList<QDockWidget*>& docked)
{
    QWidget* central = window->centralWidget();
    if (!central || !places->leastCentralWidth)
        return;
    central->setMinimumWidth(sidePlaces(window, docked).isEmpty()
                                 ? 0
                                 : std::max(places->leastCentralWidth(), central->minimumSizeHint().width()));
}

// The panel whose place a panel of that area joins: one that stood on its side, else on the other
// side across the central widget, else any.
QDockWidget* placeFor(const QMainWindow* window, Qt::DockWidgetArea area, const QList<QDockWidget*>& stood)
{
    const auto in = [&](const std::function<bool(Qt::DockWidgetArea)>& wanted) -> QDockWidget* {
        const auto found = std::find_if(stood.cbegin(), stood.cend(),
                                        [&](QDockWidget* dock) { return wanted(window->dockWidgetArea(dock)); });
        return found != stood.cend() ? *found : nullptr;
    };
    if (QDockWidget* same = in([area](Qt::DockWidgetArea other) { return other == area; }))
        return same;
    if (QDockWidget* across = in([area](Qt::DockWidgetArea other) { return isSideways(other) == isSideways(area); }))
        return across;
    return stood.value(0);
}

} // namespace

namespace WindowDockPlaces {

void setLeastCentralWidth(QMainWindow* window, std::function<int()> width)
{
    if (window)
        placesOf(window)->leastCentralWidth = std::move(width);
}

int leastCentralWidth(QMainWindow* window)
{
    const Places* places = window ? placesOf(window) : nullptr;
    return places && places->leastCentralWidth ? places->leastCentralWidth() : 0;
}

bool gather(QMainWindow* window, const QSize& room, bool* standingGathered)
{
    if (!window)
        return false;
    Places* places = placesOf(window);
    const QList<QDockWidget*> docked = dockedPanels(window);
    QList<QDockWidget*> stood;
    QList<QDockWidget*> newcomers;
    for (QDockWidget* dock : docked)
        (places->stood.contains(dock) ? stood : newcomers) << dock;
    // Panels that only share a place with one that stood take no room of their own.
    newcomers.removeIf([&](QDockWidget* dock) {
        const QList<QDockWidget*> group = groupOf(window, dock);
        return std::any_of(group.cbegin(), group.cend(), [&](QDockWidget* tab) { return stood.contains(tab); });
    });
    QList<QDockWidget*> took;
    bool gave = false;
    // Where only the central widget is short of its width, the docks beside it may leave it that.
    const auto short_ = [&] { return tooLarge(window, room) || !giveWay(window, places, docked, gave); };
    if (!newcomers.isEmpty() && !stood.isEmpty() && short_()) {
        for (QDockWidget* newcomer : std::as_const(newcomers)) {
            QDockWidget* target = placeFor(window, window->dockWidgetArea(newcomer), stood);
            window->tabifyDockWidget(target, newcomer);
            took << target;
        }
    }
    // Whatever changed the layout (a restore, another screen, a drop, a divider, a size): a window
    // too large for its room, or a central widget short of its width with the docks beside it at
    // their least, leaves one place for all, of those beside the central widget where only its
    // width is short.
    const bool whole = tooLarge(window, room);
    if (whole || !giveWay(window, places, docked, gave)) {
        QList<QDockWidget*> gathered;
        for (QDockWidget* dock : docked) {
            if (whole || isSideways(window->dockWidgetArea(dock)))
                gathered << dock;
        }
        const auto first = std::find_if(gathered.cbegin(), gathered.cend(),
                                        [&](QDockWidget* dock) { return stood.contains(dock); });
        QDockWidget* const target = first != gathered.cend() ? *first : gathered.value(0);
        const QList<QDockWidget*> tabs = target ? window->tabifiedDockWidgets(target) : QList<QDockWidget*>();
        for (QDockWidget* dock : std::as_const(gathered)) {
            if (dock == target || tabs.contains(dock))
                continue;
            window->tabifyDockWidget(target, dock);
            if (!took.contains(target))
                took << target;
        }
    }
    // As wide as a first start shows the panels beside the central widget.
    for (QDockWidget* target : std::as_const(took)) {
        if (!isSideways(window->dockWidgetArea(target)))
            continue;
        const QList<QDockWidget*> group = groupOf(window, target);
        window->layout()->activate();
        const int size = firstSize(group, Qt::Horizontal);
        if (shownOf(window, group)->width() < size)
            sizeGroup(window, group, size, Qt::Horizontal);
    }
    // The place left beside it gives the central widget what it can.
    giveWay(window, places, docked, gave, true);
    holdLeastWidth(window, places, docked);
    places->stood.clear();
    for (QDockWidget* dock : docked)
        places->stood << dock;
    if (standingGathered)
        *standingGathered = newcomers.isEmpty() && !took.isEmpty();
    return gave || !took.isEmpty();
}

int places(const QMainWindow* window)
{
    QList<QDockWidget*> counted;
    int places = 0;
    for (QDockWidget* dock : dockedPanels(window)) {
        if (counted.contains(dock))
            continue;
        counted << groupOf(window, dock);
        ++places;
    }
    return places;
}

bool dropped(QMainWindow* window, QDockWidget* panel, const QPoint& global)
{
    if (!window || !panel || !panel->isVisible() || !panel->isFloating() || !window->frameGeometry().contains(global))
        return false;
    QList<QDockWidget*> docked = dockedPanels(window);
    docked.removeAll(panel);
    const auto over = std::find_if(docked.cbegin(), docked.cend(), [&](const QDockWidget* dock) {
        return window->rect().contains(dock->geometry()) && dock->rect().contains(dock->mapFromGlobal(global));
    });
    QDockWidget* target = over != docked.cend() ? *over : nullptr;
    Qt::DockWidgetArea side = Qt::NoDockWidgetArea;
    if (!target) {
        // Near an edge the operator aimed at its dock; over the page he moved the panel only.
        const int x = window->mapFromGlobal(global).x();
        const int edge = std::max(40, window->width() / 10);
        if (x >= edge && x < window->width() - edge)
            return false;
        side = x < edge ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
        target = placeFor(window, side, docked);
    }
    panel->setFloating(false);
    // The only panel docked: a place of its own on that side.
    if (!target)
        window->addDockWidget(side, panel);
    else
        window->tabifyDockWidget(target, panel);
    return true;
}

void narrowForSmallerWindow(QMainWindow* window, const QSize& savedCentral)
{
    const QWidget* central = window ? window->centralWidget() : nullptr;
    if (!central || !savedCentral.isValid())
        return;
    const QList<QDockWidget*> docked = dockedPanels(window);
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        if (extent(central->size(), orientation) >= extent(savedCentral, orientation))
            continue;
        QList<QDockWidget*> done;
        for (QDockWidget* dock : docked) {
            if (done.contains(dock) || across(window, dock) != orientation)
                continue;
            const QList<QDockWidget*> group = groupOf(window, dock);
            done << group;
            // Places above each other in one dock area share its width, which none of them sets
            // alone; the central widget's least width holds them.
            if (std::any_of(docked.cbegin(), docked.cend(), [&](QDockWidget* other) {
                    return !group.contains(other) && window->dockWidgetArea(other) == window->dockWidgetArea(dock);
                }))
                continue;
            const int size = firstSize(group, orientation);
            if (extent(shownOf(window, group)->size(), orientation) <= size)
                continue;
            sizeGroup(window, group, size, orientation);
        }
    }
}

} // namespace WindowDockPlaces

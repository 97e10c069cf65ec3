#pragma once

#include <QList>
#include <QPointer>
#include <QRect>

class QMainWindow;
class QWidget;

// The parts of a main window that its state lays out, its docks and tool bars, as they stand at
// one moment: whether each shows, whether it floats, where it is docked. A layout applied later
// goes over them all; what someone changed before it came is given back over it.
namespace WindowLayoutParts {

struct Part {
    QPointer<QWidget> widget;
    bool hidden = false;
    bool floating = false;
    // The dock or tool bar area.
    int area = 0;
    // Where a floating one stands.
    QRect geometry;
};
using Parts = QList<Part>;

Parts of(const QMainWindow* window);
// Each part that changed from before to now (shown or hidden, floated or docked, docked in another
// area) stands as it did now once more, over a layout applied since. With shownAsNow every part
// also shows or hides as it did now: the layout gives only places.
void giveBack(QMainWindow* window, const Parts& before, const Parts& now, bool shownAsNow);

} // namespace WindowLayoutParts

#pragma once

#include <QSize>

#include <functional>

class QMainWindow;

// Where the docked panels of a main window stand, so that the window and its central widget keep
// their room on a small screen. A place is a panel docked alone or a group of panels tabbed
// together. Panels that stood docked at the window's last layout stay where the operator put
// them; a panel shown or docked again that leaves the window no room joins one of their places.
// GUI thread only.
namespace WindowDockPlaces {

// The least width the window's central widget keeps beside panels docked in more than one place
// beside it (on both sides, or side by side): where a panel shown there, docked again or dragged
// there leaves it narrower, the docks beside it give way toward their least width; where they
// cannot spare that much, the panel joins a place that stood, as do panels of a layout restored so.
void setLeastCentralWidth(QMainWindow* window, std::function<int()> width);

// Where the window's least size exceeds room (the room its screen has for it), or the central
// widget is narrower than its least width even with the docks beside it at their least width
// (else they give way): the panels shown since the last call join a place of
// those that stood, the one of a panel on the same side before one on the other; where that is not
// enough or none stood, the panels share one place, that of the first that stood. A place that
// took panels is at least as wide (high) as its panels' size hints, as a first start shows them.
// True when any panel moved or gave way.
bool gather(QMainWindow* window, const QSize& room);

// Panels of a state saved in a larger window keep their sizes, and leave the central widget only
// what remains: a panel widened there took most of a small screen. Where the central widget is
// narrower (lower) than savedCentral, the size it had when the state was saved, docks wider
// (higher) than a first start shows them give way to that size across that direction: their size
// hint, or that of the widest of their tab group. True when any did.
bool narrowForSmallerWindow(QMainWindow* window, const QSize& savedCentral);

} // namespace WindowDockPlaces

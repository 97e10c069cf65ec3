#pragma once

#include <QPoint>
#include <QSize>

#include <functional>

class QDockWidget;
class QMainWindow;

// Where the docked panels of a main window stand, so that the window and its central widget keep
// their room on a small screen. A place is a panel docked alone or a group of panels tabbed
// together. Panels that stood docked at the window's last layout stay where the operator put
// them; a panel shown or docked again that leaves the window no room joins one of their places.
// GUI thread only.
namespace WindowDockPlaces {

// The least width the window's central widget keeps beside docked panels, whatever changed the
// layout (a restore, another screen, a panel shown, docked or dropped, a dock's edge dragged, the
// window resized): the docks beside it give way toward their least width; where they cannot spare
// that much, the panels beside it share one place. Beside docks it is the central widget's own least
// width from the next gather() on: a dock's edge dragged toward it stops there, a window made
// smaller takes the rest from the docks, and the window's least size covers both.
void setLeastCentralWidth(QMainWindow* window, std::function<int()> width);
// That width now; 0 where none was set.
int leastCentralWidth(QMainWindow* window);

// Where the window's least size exceeds room (the room its screen has for it), the panels shown
// since the last call join a place of those that stood, the one of a panel on the same side before
// one on the other; where that is not enough or none stood, the panels share one place, that of the
// first that stood. So do the panels beside the central widget where it is narrower than its least
// width even with the docks beside it at their least width (else they give way). A place that took
// panels is at least as wide (high) as its panels' size hints, as a first start shows them. True
// when any panel moved or gave way; standingGathered, where given, tells whether panels that all
// stood were gathered (the room grew short for them, no panel came).
bool gather(QMainWindow* window, const QSize& room, bool* standingGathered = nullptr);

// How many places the shown docked panels of a window stand in.
int places(const QMainWindow* window);

// A panel the operator dragged by its title and let go at that point, floating there: where the
// window had no room to dock it, it offered no place. Let go over a docked panel it joins that
// panel's group; near the window's left or right edge, a place on that side, else the other's, or
// one of its own where no other panel is docked. Over the page it was only moved: it floats. True
// when it docked.
bool dropped(QMainWindow* window, QDockWidget* panel, const QPoint& global);

// Panels of a state saved in a larger window keep their sizes, and leave the central widget only
// what remains: a panel widened there took most of a small screen. Where the central widget is
// narrower (lower) than savedCentral, the size it had when the state was saved, docks wider
// (higher) than a first start shows them give way to that size across that direction: their size
// hint, or that of the widest of their tab group; places above each other in one dock area keep
// their shared width (the central widget's least width holds them).
void narrowForSmallerWindow(QMainWindow* window, const QSize& savedCentral);

} // namespace WindowDockPlaces

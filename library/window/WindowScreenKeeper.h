#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QMainWindow;
class QScrollArea;
class QWidget;

// Keeps the program's windows within the available area of their screen, also where no
// window manager does: a window that is shown too large is made smaller (down to its minimum
// size), one beyond an edge is moved in, one narrower than its title is widened so that a
// window manager does not cut the title short. Content that can be taller or wider than a screen
// goes into scroll areas, so that the minimum sizes stay small. A dialog opens centred over the
// window it belongs to, or on the screen where that window is hidden, moved only as far as it
// must to lie on the screen. GUI thread only.
class WindowScreenKeeper : public QObject {
    Q_OBJECT
public:
    // Watches every window that is shown from now on; once per application. False without
    // a widget application.
    static bool install();
    static void uninstall();

    // Fits one window now, e.g. after a layout restored while it is shown. True when its
    // frame lies within the available area afterwards. A maximised window is the window
    // manager's; where none runs, its frame is put on the available area as one would put it.
    // Full-screen and minimised windows are the platform's and are left alone. A window manager frames a window only after it is
    // mapped: until its frame is known, a window leaves room for usualFrame() around it. One
    // a fit moved or sized to this screen since it was shown, whose frame lies over clear (in
    // screen coordinates), goes below it, made shorter down to its minimum size where it must.
    static bool fit(QWidget* window, const QRect& clear = QRect());
    static QMargins usualFrame();
    // The frame a window has now: its client area while a window manager is still building it.
    static QRect frame(const QWidget* window);
    // The place and size a window comes back to when it is no longer maximised. Where no window
    // manager runs the keeper maximises a window as one would, keeps them as one would (Qt's own
    // note of them goes with the geometry it gives the window), and gives them back when the
    // window is restored.
    static QRect normalGeometry(const QWidget* window);
    // Maximises a shown window that is to come back to normal when restored, though the screen
    // made it show smaller.
    static void maximise(QWidget* window, const QRect& normal);
    // Docked panels of a shown main window that leave it no room on its screen go into fewer
    // places (WindowDockPlaces::gather): panels on both sides of a small screen, a layout from
    // a larger one. The keeper does so for every main window it watches before
    // the window takes a new least size: it, not the window's layout, grows the window to that size.
    // A panel the operator drags by its title and lets go over a window that had no room to offer
    // it a place docks all the same (WindowDockPlaces::dropped).
    static void gatherDocks(QMainWindow* window);
    // A main window shown before its layout comes takes the least size of that layout once it
    // came, not the one of the panels it shows meanwhile: grown to it, the window stayed larger
    // than its file holds.
    static void awaitLeastSize(QMainWindow* window, bool awaited);

    // A scroll area around content (which it takes as its child), for editors that may be
    // taller than a screen: it scrolls downwards and is as wide as the content needs.
    static QScrollArea* scrollArea(QWidget* content, QWidget* parent);
    // Puts widget, in the place it has in its parent's layout, into a column as scrollArea()
    // makes: what lies beside it in that layout stays in view. False without a parent layout.
    static bool scrollDownwards(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

#pragma once

#include <QList>

#include <functional>

class QDockWidget;
class QMainWindow;
class QToolBar;

// The layout a first start gives the main window and View -> Reset Window Layout gives back:
// the window maximised (restored, it leaves the pages their least width beside the panels shown
// as far as the screen allows), the tool bar on top, the settings panels docked and tabbed on the
// left, the live view floating and hidden, the pages' dividers where their sizes put them.
// Where the pages would keep too little room beside the panels for the colony tables (a small
// screen), the panels wait docked but closed, and the tool bar or the View menu opens them.
class DefaultWindowLayout {
public:
    struct Parts {
        QMainWindow* window = nullptr;
        QToolBar* toolBar = nullptr;
        // Colony, camera and image stitcher settings, in this order.
        QList<QDockWidget*> settingsPanels;
        QDockWidget* liveView = nullptr;
        // The width the Colony Analyser page needs for its tables side by side.
        std::function<int()> leastPageWidth;
        // The width it needs for its picture and its tables on top of each other.
        std::function<int()> leastStackedWidth;
    };

    static void apply(const Parts& parts);
    // Whether the settings panels and the pages beside them fit the window's screen.
    static bool roomForPanels(const Parts& parts);
    // The least width the pages keep beside docked panels: what they need
    // for the picture and the tables on top of each other, or where the screen has not that room
    // beside the panels, what a first start's panels leave.
    static int leastPagesWidth(const Parts& parts);
};

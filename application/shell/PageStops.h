#pragma once

#include <functional>

class Automation_Call;
class ColonyAnalyserGui;
class ImageStitcherGui;
class PictureFileLoader;

// What every picture and stitcher command of the operator does first: both analyser pages drop
// their picture reads and stop their runs, and the current optical-axis correction is reset.
// Nothing waits in place for a run to end. GUI thread.
struct PageStops {
    ColonyAnalyserGui* colonyPage = nullptr;
    ImageStitcherGui* stitcherPage = nullptr;
    PictureFileLoader* colonyLoader = nullptr;
    PictureFileLoader* stitcherLoader = nullptr;

    // As part of call: 0, or Automation_Call::Pending until both have stopped. A stop that
    // fails leaves its run to the page's own reset or start, which says so.
    int run(Automation_Call* call) const;
    // The same in a call of the operator's own; next runs once both have stopped.
    void then(std::function<void()> next) const;
};

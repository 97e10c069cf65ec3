#pragma once

#include <HalconTypes.h>
#include <Hobject.h>

#include <functional>

class Hobject_View_Gui;
class Hobject_View_Layers;

// A viewer's picture as an image: dumped at picture size with and without overlays, and
// saved as a PNG file on the user's choice.
class Hobject_View_Export {
public:
    // Draws the viewer into a window at picture size: pictures, and overlays when asked.
    using Draw = std::function<void(Halcon::Hlong window, bool withOverlays)>;

    // The picture alone and the picture with overlays, width × height pixels; both empty
    // and false when the vision layer fails.
    static bool dump(int width, int height, const Draw& draw, Halcon::Hobject& plainImage,
                     Halcon::Hobject& overlayImage);
    // One of them drawn from a copy of a viewer's layers, on any thread; empty when the
    // vision layer fails or the size is empty.
    static Halcon::Hobject dumpLayers(const Hobject_View_Layers& layers, int width, int height, bool withOverlays);
    // The save button: asks whether overlays go with the picture and where to, then draws
    // and writes the file on another thread (Gui_Helper_OperatorCall); a failure is told once
    // it is known. Every question and message goes through the dialog seam.
    static void saveAsked(Hobject_View_Gui* view);
};

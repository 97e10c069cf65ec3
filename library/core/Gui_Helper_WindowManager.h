#pragma once

// Whether the platform carries out a window's maximise itself: a window manager on an X
// server, or a platform that places windows (a compositor, the offscreen platform). On an X
// server without a manager nobody does, and a maximised window keeps the geometry it was
// given. GUI thread only.
namespace Gui_Helper_WindowManager {

bool maximisesWindows();

} // namespace Gui_Helper_WindowManager

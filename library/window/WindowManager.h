#pragma once

// Whether the platform carries out a window's maximise itself: a window manager on an X
// server, or a platform that places windows (a compositor, the offscreen platform). On an X
// server without a manager nobody does, and a maximised window keeps the geometry it was
// given. GUI thread only.
#include <QMargins>

#include <functional>
#include <optional>

class QObject;
class QWindow;

namespace WindowManager {

bool maximisesWindows();
// Whether a window manager on an X server takes the program's windows in: it frames, places and
// maps a shown window in its own time, which may be long after the program showed it. False off
// an X server and where none runs.
bool takesWindowsIn();
// The frame's borders a window manager told for this window (_NET_FRAME_EXTENTS); none where
// it told none, or off an X server.
std::optional<QMargins> frameExtents(const QWindow* window);
// Asks the window manager to tell a window where it stands, behind all that was asked of it
// before (a map among them): an empty configure request, which a manager answers with the
// window's place on the screen (ICCCM 4.1.5), and the toolkit takes that answer. Where none
// runs, the window stays as it is; off an X server, nothing.
// answered, where given, runs once the toolkit has taken the manager's answer: the window then
// has the place and size the manager gives it as it takes it in (maximised, framed). It runs at
// once where no manager runs or off an X server, after a short bound where no answer comes (ask
// once the manager has shown the window: one that answers does so at once), and never once
// context is gone.
void askPlace(const QWindow* window, QObject* context = nullptr, std::function<void()> answered = {});

} // namespace WindowManager

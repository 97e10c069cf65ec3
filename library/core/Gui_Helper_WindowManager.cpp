#include "Gui_Helper_WindowManager.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_generic_error_t* error = nullptr;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), &error);
    std::free(error);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The first count values of a window's property of that type in 32-bit format; fewer where it
// holds fewer, none where it is missing.
std::vector<uint32_t> values32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type, uint32_t count)
{
    // An error of ours (a window gone) goes with its reply, not into the program's events.
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), &error);
    std::free(error);
    std::vector<uint32_t> values;
    if (reply && reply->type == type && reply->format == 32) {
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The window a property of type WINDOW names, or none.
xcb_window_t windowIn(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const std::vector<uint32_t> named = values32(connection, window, property, XCB_ATOM_WINDOW, 1);
    return named.empty() ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(named.front());
}

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool Gui_Helper_WindowManager::maximisesWindows()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return true;
    // A running manager names a window of its own on the root window, which names itself
    // again; a manager that has ended leaves a name behind that no longer names itself.
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it)) {
        const xcb_window_t manager = windowIn(connection, it.data->root, check);
        if (manager != XCB_WINDOW_NONE && windowIn(connection, manager, check) == manager)
            return true;
    }
    return false;
}

std::optional<QMargins> Gui_Helper_WindowManager::frameExtents(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return std::nullopt;
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;
    // Left, right, top, bottom.
    const std::vector<uint32_t> sides =
        values32(connection, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL, 4);
    if (sides.size() < 4)
        return std::nullopt;
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

void Gui_Helper_WindowManager::askPlace(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return;
    xcb_configure_window(connection, xcb_window_t(window->winId()), 0, nullptr);
    xcb_flush(connection);
}

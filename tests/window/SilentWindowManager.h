#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// The test as a window manager that has stopped answering (hung, or busy for long): it runs, as
// managers say on the root window, and every map, move and size that a program asks of its
// windows comes to it and goes no further. The program's windows stay unmapped where they were
// put, unless the test frames them on its connection. Gone with the object.
class SilentWindowManager {
public:
    // On the X server the program uses (DISPLAY). Running where no other manager runs.
    SilentWindowManager()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
        xcb_generic_error_t* taken = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, root, XCB_CW_EVENT_MASK, events));
        m_running = !taken;
        std::free(taken);
        // A manager names a window of its own on the root window, which names itself again.
        const xcb_window_t own = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, own, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t window : {root, own})
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, check, XCB_ATOM_WINDOW, 32, 1, &own);
        xcb_flush(m_connection);
    }

    ~SilentWindowManager() { xcb_disconnect(m_connection); }
    SilentWindowManager(const SilentWindowManager&) = delete;
    SilentWindowManager& operator=(const SilentWindowManager&) = delete;

    bool isRunning() const { return m_running; }
    // Its connection, for a frame of its own (ManagerFrame).
    xcb_connection_t* connection() const { return m_connection; }

    // How many times since the last call the program asked for another size of that window; what
    // the program sent before it, the server has passed on.
    int sizeRequests(xcb_window_t window)
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        int asked = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_REQUEST && request->window == window
                && (request->value_mask & (XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT)))
                ++asked;
            std::free(event);
        }
        return asked;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
    bool m_running = false;
};

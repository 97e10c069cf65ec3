#pragma once

// A window manager of the test's own on an X server, for a program started there as a process:
// one that shows the program's windows late, or never. It carries out the moves and sizes the
// program asks for and answers a request for a window's place at once, as a manager must (ICCCM
// 4.1.5), but holds every map until the test lets it, as a manager busy elsewhere does; let, it
// maps what it held and from then on what comes, over the whole screen where the program shows a
// window maximised. A window the program withdraws meanwhile is not mapped. It runs on a thread
// of its own, so the test may wait on the program meanwhile.

#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

class LateWindowManager {
public:
    explicit LateWindowManager(const QString& display)
        : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
        , m_wake(::eventfd(0, EFD_CLOEXEC))
    {
        if (xcb_connection_has_error(m_connection) || m_wake < 0) {
            m_error = QStringLiteral("no connection to %1").arg(display);
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_generic_error_t* taken = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, events));
        if (taken) {
            std::free(taken);
            m_error = QStringLiteral("another window manager runs on %1").arg(display);
            return;
        }
        m_wmState = atom("WM_STATE");
        m_netWmState = atom("_NET_WM_STATE");
        m_maximisedVertically = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        m_maximisedHorizontally = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        // A manager runs: the program hears of it as of any other.
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        const xcb_window_t own = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, own, m_root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const xcb_window_t window : {m_root, own})
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, check, XCB_ATOM_WINDOW, 32, 1, &own);
        const xcb_atom_t supported[] = {m_netWmState, m_maximisedVertically, m_maximisedHorizontally, check};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                            4, supported);
        xcb_flush(m_connection);
        m_thread = std::thread([this] { run(); });
    }

    ~LateWindowManager()
    {
        if (m_thread.joinable()) {
            m_stop = true;
            wake();
            m_thread.join();
        }
        xcb_disconnect(m_connection);
        if (m_wake >= 0)
            ::close(m_wake);
    }

    LateWindowManager(const LateWindowManager&) = delete;
    LateWindowManager& operator=(const LateWindowManager&) = delete;

    bool isRunning() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Maps what it held, and from then on what comes; true once it has mapped what it held.
    bool let()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_letAsked = true;
        wake();
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_let; });
    }

    // How many maps of the program's windows it holds now.
    int heldMaps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_held.size());
    }

    // The windows the server shows now, by a word of its own (not through the manager's thread).
    static QList<quint32> viewable(const QString& display)
    {
        QList<quint32> shown;
        xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return shown;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, children[i]), nullptr);
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    shown << children[i];
                std::free(attributes);
            }
        }
        std::free(tree);
        xcb_disconnect(connection);
        return shown;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    void wake()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    void handleAll()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            handle(event);
            std::free(event);
        }
    }

    void run()
    {
        pollfd sources[] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wake, POLLIN, 0}};
        while (!m_stop && !xcb_connection_has_error(m_connection)) {
            handleAll();
            xcb_flush(m_connection);
            ::poll(sources, 2, -1);
            if (sources[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
            }
            bool letting = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                letting = m_letAsked && !m_let;
            }
            if (letting) {
                // What the server sent before the let, a withdrawal among it, comes first: a
                // manager handles its events in order.
                std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
                handleAll();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (letting) {
                for (const xcb_window_t window : m_held)
                    show(window);
                m_held.clear();
                xcb_flush(m_connection);
                m_let = true;
                m_changed.notify_all();
            }
        }
    }

    void handle(const xcb_generic_event_t* event)
    {
        const uint8_t kind = event->response_type & 0x7f;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (kind == XCB_MAP_REQUEST) {
            const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t*>(event)->window;
            if (m_let)
                show(window);
            else
                m_held.push_back(window);
        } else if (kind == XCB_CONFIGURE_REQUEST) {
            configure(*reinterpret_cast<const xcb_configure_request_event_t*>(event));
        } else if (kind == XCB_UNMAP_NOTIFY) {
            // A window the program withdraws (ICCCM 4.1.4: it tells the root) is not to be shown.
            const xcb_window_t window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
            m_held.erase(std::remove(m_held.begin(), m_held.end(), window), m_held.end());
        }
    }

    void show(xcb_window_t window)
    {
        m_shown.push_back(window);
        if (isMaximised(window))
            place(window, m_screen);
        const uint32_t normal[] = {1, XCB_WINDOW_NONE};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, normal);
        xcb_map_window(m_connection, window);
    }

    void configure(const xcb_configure_request_event_t& asked)
    {
        xcb_get_geometry_reply_t* now =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, asked.window), nullptr);
        if (!now)
            return;
        QRect geometry(now->x, now->y, now->width, now->height);
        std::free(now);
        if (asked.value_mask & XCB_CONFIG_WINDOW_X)
            geometry.moveLeft(asked.x);
        if (asked.value_mask & XCB_CONFIG_WINDOW_Y)
            geometry.moveTop(asked.y);
        if (asked.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            geometry.setWidth(asked.width);
        if (asked.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            geometry.setHeight(asked.height);
        // A maximised window it shows keeps the screen.
        const bool shown = std::find(m_shown.cbegin(), m_shown.cend(), asked.window) != m_shown.cend();
        place(asked.window, shown && isMaximised(asked.window) ? m_screen : geometry);
    }

    // Puts the window there and tells it where it stands, also where nothing changed.
    void place(xcb_window_t window, const QRect& geometry)
    {
        const uint32_t values[] = {uint32_t(geometry.x()), uint32_t(geometry.y()), uint32_t(geometry.width()),
                                   uint32_t(geometry.height()), 0};
        xcb_configure_window(m_connection, window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                             values);
        xcb_configure_notify_event_t told{};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = window;
        told.window = window;
        told.above_sibling = XCB_WINDOW_NONE;
        told.x = int16_t(geometry.x());
        told.y = int16_t(geometry.y());
        told.width = uint16_t(geometry.width());
        told.height = uint16_t(geometry.height());
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&told));
    }

    // Whether the program asks for the window maximised both ways.
    bool isMaximised(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_netWmState, XCB_ATOM_ATOM, 0, 32), nullptr);
        int both = 0;
        if (reply && reply->format == 32) {
            const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                both += states[i] == m_maximisedVertically || states[i] == m_maximisedHorizontally;
        }
        std::free(reply);
        return both == 2;
    }

    xcb_connection_t* m_connection;
    int m_wake;
    QString m_error;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QRect m_screen;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_netWmState = XCB_ATOM_NONE;
    xcb_atom_t m_maximisedVertically = XCB_ATOM_NONE;
    xcb_atom_t m_maximisedHorizontally = XCB_ATOM_NONE;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Under the mutex: the maps it holds.
    std::vector<xcb_window_t> m_held;
    // The windows it has mapped.
    std::vector<xcb_window_t> m_shown;
    bool m_letAsked = false;
    bool m_let = false;
};

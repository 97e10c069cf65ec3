#pragma once

#include <QMargins>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

// Tells a window the border its frame has (_NET_FRAME_EXTENTS), as its manager does.
inline void tellFrameExtents(xcb_connection_t* connection, xcb_window_t window, const QMargins& border)
{
    const char extentsName[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* extents = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof(extentsName) - 1, extentsName), nullptr);
    if (extents) {
        const uint32_t sides[] = {uint32_t(border.left()), uint32_t(border.right()), uint32_t(border.top()),
                                  uint32_t(border.bottom())};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, extents->atom, XCB_ATOM_CARDINAL, 32, 4, sides);
    }
    std::free(extents);
    xcb_flush(connection);
}

// The test as a window manager taking a window in: it puts the window into a frame window of its
// own at frame, with the window at inFrame in it, tells the border, and tells the window where it
// now is with the size told, as managers do (a synthetic configure notify). The frame stays as it
// is until the window has had its events, or until it is placed anew; at the end the window goes
// back to the root.
class ManagerFrame {
public:
    ManagerFrame(xcb_connection_t* connection, QWidget* window, const QRect& frame, const QPoint& inFrame,
                 const QMargins& border, const QSize& told)
        : m_connection(connection)
        , m_client(xcb_window_t(window->winId()))
        , m_frame(xcb_generate_id(connection))
        , m_border(border)
    {
        // What another program asks of the window in it comes to the manager, as to the server's.
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_frame, root(), int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
        xcb_map_window(connection, m_frame);
        xcb_reparent_window(connection, m_client, m_frame, int16_t(inFrame.x()), int16_t(inFrame.y()));
        // The program asks where its frame is: in the window it was put into.
        tellBorder(border);
        tell(QRect(frame.topLeft() + inFrame, told));
    }

    // Tells the window the border its frame has (_NET_FRAME_EXTENTS), which the frame takes at its
    // next place: a manager restoring a maximised window tells it before it has changed the frame.
    void tellBorder(const QMargins& border)
    {
        m_border = border;
        tellFrameExtents(m_connection, m_client, border);
    }

    ~ManagerFrame()
    {
        xcb_reparent_window(m_connection, m_client, root(), 0, 0);
        xcb_destroy_window(m_connection, m_frame);
        xcb_flush(m_connection);
    }

    // Moves and sizes the frame so that the window, inside the border, is at client.
    void place(const QRect& client)
    {
        const QRect frame = client.marginsAdded(m_border);
        const uint32_t frameValues[] = {uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()),
                                        uint32_t(frame.height())};
        xcb_configure_window(m_connection, m_frame,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                             frameValues);
        const uint32_t clientValues[] = {uint32_t(m_border.left()), uint32_t(m_border.top()), uint32_t(client.width()),
                                         uint32_t(client.height())};
        xcb_configure_window(m_connection, m_client,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT,
                             clientValues);
        tell(client);
    }

    // The window's size on the server.
    QSize clientSize() const
    {
        xcb_get_geometry_reply_t* onServer =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_client), nullptr);
        const QSize size = onServer ? QSize(onServer->width, onServer->height) : QSize();
        std::free(onServer);
        return size;
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    void tell(const QRect& client)
    {
        xcb_configure_notify_event_t placed{};
        placed.response_type = XCB_CONFIGURE_NOTIFY;
        placed.event = m_client;
        placed.window = m_client;
        placed.x = int16_t(client.x());
        placed.y = int16_t(client.y());
        placed.width = uint16_t(client.width());
        placed.height = uint16_t(client.height());
        xcb_send_event(m_connection, 0, m_client, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&placed));
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_client;
    xcb_window_t m_frame;
    QMargins m_border;
};

#pragma once

#include "ManagerFrame.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The test as a window manager that lags behind the program, as one on a busy machine does. The
// moves and sizes the program asks for a window come to it instead of to the server, and it
// carries them out when the test says: the first it holds, and the rest just as the program is
// about to handle the news of that first one, so that the program is told of a window older than
// the one on the server. Asked to, it frames the window, maps it and gives it the focus, as
// managers take a new window in, and from then on moves and sizes the frame with it. Takes the
// server's windows over only where no other manager runs.
class LaggingWindowManager : public QObject, public QAbstractNativeEventFilter {
public:
    explicit LaggingWindowManager(const QMargins& border)
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_border(border)
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT};
        xcb_generic_error_t* taken = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, root(), XCB_CW_EVENT_MASK, events));
        m_redirects = !taken;
        std::free(taken);
        const char markName[] = "ZELVORIN_TEST_HEARD";
        xcb_intern_atom_reply_t* mark = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof(markName) - 1, markName), nullptr);
        m_mark = mark ? mark->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(mark);
        // After the keeper's: handled before it.
        qApp->installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }

    ~LaggingWindowManager() override
    {
        qApp->removeNativeEventFilter(this);
        m_frame.reset();
        xcb_disconnect(m_connection);
    }

    bool redirects() const { return m_redirects; }

    // Carries out the first request held for window's handle (its show waited for the server, so
    // every request of the show is here); the rest wait for the program to handle that one.
    void carryOutFirst(QWidget* window)
    {
        m_window = window;
        m_client = xcb_window_t(window->winId());
        xcb_get_geometry_reply_t* onServer =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_client), nullptr);
        if (onServer)
            m_onServer = QRect(onServer->x, onServer->y, onServer->width, onServer->height);
        std::free(onServer);
        receive();
        if (!m_held.isEmpty())
            carryOut(m_held.takeFirst());
        m_lagging = true;
        mark();
    }

    // Frames the window at client, maps it and gives it the focus.
    void frame(const QRect& client)
    {
        serve();
        m_frame = std::make_unique<ManagerFrame>(m_connection, m_window, client.marginsAdded(m_border),
                                                 QPoint(m_border.left(), m_border.top()), m_border, client.size());
        xcb_map_window(m_connection, m_client);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_client, XCB_CURRENT_TIME);
        mark();
    }

    // Takes a window being shown in as a window manager does: the first request carried out, then
    // the frame where the window stands, each once the program has handled what came before. At
    // the corner: the frame is built at the screen's corner, the window told it is there, and the
    // frame put where the window stands once the program has handled that, before what the
    // program asked meanwhile is carried out. false where the program never handled it.
    bool takeIn(QWidget* window, bool atTheCorner = false)
    {
        const auto settles = [this] { return QTest::qWaitFor([this] { return settled(); }, 20000); };
        carryOutFirst(window);
        if (!settles())
            return false;
        if (atTheCorner) {
            const QRect stands = m_onServer;
            frame(QRect(QPoint(), stands.size()));
            if (!QTest::qWaitFor([this] { return m_heard == m_marked; }, 20000))
                return false;
            m_frame->place(stands);
            mark();
        } else {
            frame(m_onServer);
        }
        return settles();
    }

    // True once the program has handled all it was sent and asked for nothing more; until then
    // carries out what it asks.
    bool settled()
    {
        if (m_heard != m_marked)
            return false;
        // What the toolkit took from the server reaches the windows in a queue of its own.
        while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) {
        }
        // The rest carried out meanwhile comes behind a mark of its own.
        if (m_heard != m_marked)
            return false;
        // News that moved and sized nothing: nothing to wait for.
        m_lagging = false;
        // What the program asked meanwhile has reached the server, and the server has passed it on.
        if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
        if (serve() == 0)
            return true;
        mark();
        return false;
    }

    // The window's place on the server, the border not counted.
    QRect client() const { return m_onServer; }
    QSize clientSize() const { return m_frame ? m_frame->clientSize() : m_onServer.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The news reaches the handle first, and the toolkit takes the frame's borders from the
        // server as the handle handles it.
        if (m_lagging && watched == m_window->windowHandle() && event->spontaneous()
            && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            m_lagging = false;
            serve();
            mark();
            // Carried out before the program asks the server anything about this news.
            std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE
            || reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_mark)
            return false;
        m_heard = reinterpret_cast<const xcb_client_message_event_t*>(event)->data.data32[0];
        return true;
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root; }

    // Sends the program a mark behind all it has been sent so far.
    void mark()
    {
        xcb_client_message_event_t heard{};
        heard.response_type = XCB_CLIENT_MESSAGE;
        heard.format = 32;
        heard.window = m_client;
        heard.type = m_mark;
        heard.data.data32[0] = ++m_marked;
        xcb_send_event(m_connection, 0, m_client, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&heard));
        xcb_flush(m_connection);
    }

    // Takes in what the program has asked until now.
    void receive()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const uint8_t kind = event->response_type & 0x7f;
            if (kind == XCB_CONFIGURE_REQUEST) {
                const auto* asked = reinterpret_cast<const xcb_configure_request_event_t*>(event);
                if (asked->window == m_client)
                    m_held << *asked;
                else
                    configure(asked->window, *asked);
            } else if (kind == XCB_MAP_REQUEST) {
                // The window is mapped once it is framed; others at once.
                const auto* asked = reinterpret_cast<const xcb_map_request_event_t*>(event);
                if (asked->window != m_client)
                    xcb_map_window(m_connection, asked->window);
            }
            std::free(event);
        }
    }

    // Carries out what is held and what came since; how many requests that were.
    qsizetype serve()
    {
        receive();
        const qsizetype count = m_held.size();
        while (!m_held.isEmpty())
            carryOut(m_held.takeFirst());
        xcb_flush(m_connection);
        return count;
    }

    void carryOut(const xcb_configure_request_event_t& asked)
    {
        if (asked.value_mask & XCB_CONFIG_WINDOW_X)
            m_onServer.moveLeft(asked.x);
        if (asked.value_mask & XCB_CONFIG_WINDOW_Y)
            m_onServer.moveTop(asked.y);
        if (asked.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            m_onServer.setWidth(asked.width);
        if (asked.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            m_onServer.setHeight(asked.height);
        if (m_frame)
            m_frame->place(m_onServer);
        else
            configure(asked.window, asked);
    }

    // As asked, the stacking left out.
    void configure(xcb_window_t window, const xcb_configure_request_event_t& asked)
    {
        QList<uint32_t> values;
        if (asked.value_mask & XCB_CONFIG_WINDOW_X)
            values << uint32_t(asked.x);
        if (asked.value_mask & XCB_CONFIG_WINDOW_Y)
            values << uint32_t(asked.y);
        if (asked.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            values << asked.width;
        if (asked.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            values << asked.height;
        const uint16_t geometry =
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        xcb_configure_window(m_connection, window, asked.value_mask & geometry, values.constData());
    }

    xcb_connection_t* m_connection;
    QMargins m_border;
    bool m_redirects = false;
    xcb_atom_t m_mark = XCB_ATOM_NONE;
    QWidget* m_window = nullptr;
    xcb_window_t m_client = XCB_WINDOW_NONE;
    QList<xcb_configure_request_event_t> m_held;
    bool m_lagging = false;
    // The last mark sent, and the last the program handled.
    uint32_t m_marked = 0;
    uint32_t m_heard = 0;
    QRect m_onServer;
    std::unique_ptr<ManagerFrame> m_frame;
};

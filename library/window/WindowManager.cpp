#include "WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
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

// A manager that answers nothing (hung, gone meanwhile, or one that leaves a request that changes
// nothing unanswered) must not keep the operator waiting for what waits for it.
constexpr int kAnswerBoundMs = 1000;

// Waits for the manager's answer to one empty configure request: the first configure notice of
// the window that another client sent, after the server took the request.
class PlaceAnswer : public QObject, public QAbstractNativeEventFilter {
public:
    PlaceAnswer(QObject* context, xcb_window_t window, uint16_t sequence, std::function<void()> answered)
        : QObject(context)
        , m_window(window)
        , m_sequence(sequence)
        , m_answered(std::move(answered))
    {
        qApp->installNativeEventFilter(this);
        QTimer::singleShot(kAnswerBoundMs, this, [this] { finish(); });
    }

    ~PlaceAnswer() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // A notice sent by a client carries the sent flag; its sequence is the last request of
        // ours the server had taken when it came.
        if (m_heard || type != "xcb_generic_event_t" || event->response_type != (XCB_CONFIGURE_NOTIFY | 0x80)
            || reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window != m_window
            || uint16_t(event->sequence - m_sequence) >= 0x8000)
            return false;
        m_heard = true;
        // Once the toolkit has handled this very notice.
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void finish()
    {
        qApp->removeNativeEventFilter(this);
        const std::function<void()> answered = std::move(m_answered);
        deleteLater();
        if (answered)
            answered();
    }

    const xcb_window_t m_window;
    const uint16_t m_sequence;
    std::function<void()> m_answered;
    bool m_heard = false;
};

} // namespace

bool WindowManager::maximisesWindows()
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

bool WindowManager::takesWindowsIn()
{
    return x11Connection() && maximisesWindows();
}

std::optional<QMargins> WindowManager::frameExtents(const QWindow* window)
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

void WindowManager::askPlace(const QWindow* window, QObject* context, std::function<void()> answered)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle()) {
        if (answered && context)
            answered();
        return;
    }
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_void_cookie_t asked = xcb_configure_window(connection, id, 0, nullptr);
    xcb_flush(connection);
    if (!answered || !context)
        return;
    if (!maximisesWindows()) {
        answered();
        return;
    }
    new PlaceAnswer(context, id, uint16_t(asked.sequence), std::move(answered));
}

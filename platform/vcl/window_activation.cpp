#include "platform/vcl/window_activation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#ifdef ZELVANE_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace {

#ifdef ZELVANE_HAVE_XCB
struct TFreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using TReply = std::unique_ptr<T, TFreeReply>;

xcb_connection_t* toolkit_connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root_of(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : XCB_NONE;
}

xcb_atom_t atom_named(xcb_connection_t* c, std::string_view name) {
    const TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_atom_t active_atom(xcb_connection_t* c) { return atom_named(c, "_NET_ACTIVE_WINDOW"); }

// The window manager's active window; nothing where no window manager keeps one.
std::optional<xcb_window_t> net_active_window(xcb_connection_t* c) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, root_of(c), active_atom(c), XCB_ATOM_WINDOW, 0, 1);
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    xcb_window_t window = XCB_NONE;
    std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
    return window;
}

// Whether the window manager marks the window as asking for the user's attention: what a
// window manager does instead of bringing a window forward when it declines to.
bool demands_attention(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t flag = atom_named(c, "_NET_WM_STATE_DEMANDS_ATTENTION");
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, atom_named(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return false;
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const auto count = static_cast<size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    return flag != XCB_ATOM_NONE && std::find(states, states + count, flag) != states + count;
}

// The window last asked to come forward, and whether it was marked for attention already:
// only a mark that comes after the request is the window manager's answer to it.
struct TAsked {
    xcb_window_t window = XCB_NONE;
    bool marked_before = false;
};
TAsked askeD;

xcb_window_t input_focus(xcb_connection_t* c) {
    const TReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply ? reply->focus : xcb_window_t{XCB_NONE};
}

// The server's time of now, which only an event carries: a property change on a window of a
// connection of our own comes back stamped with it. Our own, so that the toolkit's reading of
// its events is left alone.
xcb_timestamp_t server_time_now() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    if (xcb_connection_has_error(c) == 0) {
        const xcb_window_t probe = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root_of(c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_change_property(c, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(c);
        // The connection's error ends the wait with no event.
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const bool stamped = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (stamped)
                time = reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (stamped)
                break;
        }
    }
    xcb_disconnect(c);
    return time;
}

// The window manager's way to bring a window forward (EWMH): from an application, stamped
// with the time the user asked for it, naming the window the user worked in until now.
void ask_window_manager(xcb_connection_t* c, xcb_window_t window, xcb_window_t current) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = active_atom(c);
    event.data.data32[0] = 1;
    event.data.data32[1] = server_time_now();
    event.data.data32[2] = current;
    xcb_send_event(c, 0, root_of(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// The keyboard to the window, as the server's time of now: without a window manager the
// program sets the focus itself.
void give_focus(xcb_connection_t* c, xcb_window_t window) {
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, server_time_now());
    xcb_flush(c);
}
#endif

} // namespace

void request_window_active(QWidget* window) {
    if (!window)
        return;
#ifdef ZELVANE_HAVE_XCB
    // Read before anything is asked, the toolkit's own request included: a window manager
    // may have answered that one already by the time the mark is read.
    xcb_connection_t* c = toolkit_connection();
    const auto id = c ? static_cast<xcb_window_t>(window->winId()) : xcb_window_t{XCB_NONE};
    if (c)
        askeD = {id, demands_attention(c, id)};
#endif
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
#ifdef ZELVANE_HAVE_XCB
    // The toolkit's own request carries the time of the last event it had, which a window
    // manager may find older than the user's last click elsewhere and refuse. Where no
    // window manager runs, the server itself refuses a focus change older than the last one
    // (another program's, made after our last event), so the focus is set with the time of now.
    if (c) {
        if (const std::optional<xcb_window_t> current = net_active_window(c))
            ask_window_manager(c, id, *current);
        else if (window->isVisible())
            give_focus(c, id);
    }
#endif
}

bool window_reported_active(QWidget* window) {
    if (!window || !window->isVisible())
        return false;
#ifdef ZELVANE_HAVE_XCB
    if (xcb_connection_t* c = toolkit_connection()) {
        const auto id = static_cast<xcb_window_t>(window->winId());
        if (const std::optional<xcb_window_t> active = net_active_window(c))
            return *active == id;
        return input_focus(c) == id;
    }
#endif
    return window->isActiveWindow();
}

bool window_declined(QWidget* window) {
    if (!window || !window->isVisible())
        return false;
#ifdef ZELVANE_HAVE_XCB
    if (xcb_connection_t* c = toolkit_connection()) {
        const auto id = static_cast<xcb_window_t>(window->winId());
        return askeD.window == id && !askeD.marked_before && demands_attention(c, id);
    }
#endif
    return false;
}

bool wait_window_reported_active(QWidget* window, int bound_ms) {
    const QPointer<QWidget> guard(window);
    if (window_reported_active(window))
        return true;
    QElapsedTimer clock;
    clock.start();
    bool active = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        active = guard && window_reported_active(guard.data());
        if (active || !guard || window_declined(guard.data()) || clock.elapsed() >= bound_ms)
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return active;
}

QRect window_reported_place(const QWidget* window) {
    const QRect own = window->geometry();
#ifdef ZELVANE_HAVE_XCB
    xcb_connection_t* c = toolkit_connection();
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    if (c && id != XCB_NONE) {
        const TReply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root_of(c), 0, 0), nullptr));
        if (at)
            return {QPoint(at->dst_x, at->dst_y), own.size()};
    }
#endif
    return own;
}

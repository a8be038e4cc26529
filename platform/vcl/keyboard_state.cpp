#include "platform/vcl/keyboard_state.h"

#include <map>
#include <utility>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include "platform/vcl/tscreen.h"

#ifdef ZELVANE_HAVE_XCB_XKB
#include <xcb/xcb.h>
// The extension's C header names a field "explicit", a word of C++.
#define explicit explicit_field
#include <xcb/xkb.h>
#undef explicit

#include <QtGui/qguiapplication_platform.h>
#endif

#ifdef ZELVANE_HAVE_WAYLAND
#include <unistd.h>

#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#endif

namespace {

std::map<int, std::function<void()>>& watcherS() {
    static std::map<int, std::function<void()>> watchers;
    return watchers;
}
int next_watcher_iD = 0;

// The window system's news comes while the toolkit reads its own events: the watchers,
// which may show and resize windows, hear of it once the toolkit is done with them.
void tell_caps_lock_later(bool on) {
    QTimer::singleShot(0, QCoreApplication::instance(), [on] { tell_caps_lock(on); });
}

#ifdef ZELVANE_HAVE_XCB_XKB
// The X server sends every client that asked for them (the toolkit asks on its connection)
// its keyboard's state changes: a lock turned on while another program had the keyboard,
// and under XWayland the state the compositor gave the server once a window of ours got the
// keyboard, which the server knows only then.
class TXkbStateFilter : public QAbstractNativeEventFilter {
public:
    explicit TXkbStateFilter(uint8_t first_event) : first_event_(first_event) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != first_event_)
            return false;
        const auto* state = static_cast<const xcb_xkb_state_notify_event_t*>(message);
        if (state->xkbType == XCB_XKB_STATE_NOTIFY)
            tell_caps_lock_later((state->lockedMods & XCB_MOD_MASK_LOCK) != 0);
        return false;
    }

private:
    uint8_t first_event_;
};

void watch_x_keyboard() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    // The toolkit has taken the extension into use and asked for its state events; asked
    // again here, so that no setting of the toolkit's can leave the program without them.
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0,
                          XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, nullptr);
    xcb_flush(c);
    static TXkbStateFilter filter(xkb->first_event);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}
#endif

#ifdef ZELVANE_HAVE_WAYLAND
// A keyboard of the layer's own on the toolkit's seat and connection: the compositor sends
// every keyboard of a client the entry into any of the client's windows, and after it the
// keyboard's modifiers, locked ones included. The toolkit keeps that state to itself.
void keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t locked, uint32_t) {
    tell_caps_lock_later((locked & CAPS_LOCK_BIT) != 0);
}
void repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboard_listener = {keymap, enter, leave, key, modifiers, repeat_info};

void watch_wayland_keyboard() {
    if (!QGuiApplication::platformName().startsWith("wayland"))
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return;
    auto* seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
    // A seat without a keyboard refuses to make one: the toolkit's own keyboard says there is.
    if (!seat || !native->nativeResourceForIntegration("wl_keyboard"))
        return;
    wl_keyboard* keyboard = wl_seat_get_keyboard(seat);
    if (keyboard)
        wl_keyboard_add_listener(keyboard, &keyboard_listener, nullptr);
}
#endif

} // namespace

TCapsLockWatch::TCapsLockWatch(std::function<void()> changed) : id_(++next_watcher_iD) {
    watcherS().emplace(id_, std::move(changed));
}

TCapsLockWatch::~TCapsLockWatch() { watcherS().erase(id_); }

void tell_caps_lock(bool on) {
    if (caps_lock_on() == on)
        return;
    set_caps_lock(on);
    // A watcher may end another's life (or its own): each is looked up afresh.
    std::vector<int> ids;
    for (const auto& [id, watcher] : watcherS())
        ids.push_back(id);
    for (const int id : ids) {
        auto it = watcherS().find(id);
        if (it == watcherS().end())
            continue;
        const std::function<void()> changed = it->second;
        if (changed)
            changed();
    }
}

void watch_keyboard_state() {
#ifdef ZELVANE_HAVE_XCB_XKB
    watch_x_keyboard();
#endif
#ifdef ZELVANE_HAVE_WAYLAND
    watch_wayland_keyboard();
#endif
}

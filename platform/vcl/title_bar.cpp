#include "platform/vcl/title_bar.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/vcl/qt_bridge.h"

#ifdef ZELVANE_HAVE_WAYLAND
#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#endif

namespace {

// The toolkit's own frame: a caption of this pixel size, centred by its width in the
// application's font over the whole frame, shown only from the frame's left edge to the
// left of its three buttons (18 pixels each, 5 apart, 8 from the right edge, and 5 before
// the first of them); the frame adds 3 pixels at either side of the client.
constexpr int CAPTION_PIXELS = 14;
constexpr int BUTTONS_ROOM = 3 * 18 + 2 * 5 + 8 + 5;
constexpr int FRAME_SIDE = 3;
// Rounding in the toolkit's layout of the caption, and a little air before the buttons.
constexpr int SLACK = 8;

std::optional<bool> forced_frameS;

#ifdef ZELVANE_HAVE_WAYLAND
void global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool*>(data) = true;
}
void global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {global, global_remove};

// Whether the compositor offers to draw its clients' frames, which the toolkit then asks
// of it. Asked on a queue of its own, so the toolkit's events stay where they are.
bool compositor_offers_frames() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return true; // nothing to ask: the window system's business, as elsewhere
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    bool offered = false;
    wl_registry_add_listener(registry, &registry_listener, &offered);
    const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
    wl_registry_destroy(registry);
    wl_event_queue_destroy(queue);
    return !answered || offered;
}
#endif

bool toolkit_draws_frames() {
    if (forced_frameS)
        return *forced_frameS;
    if (!qGuiApp || !QGuiApplication::platformName().startsWith("wayland"))
        return false;
#ifdef ZELVANE_HAVE_WAYLAND
    static const bool drawn =
        qEnvironmentVariableIsEmpty("QT_WAYLAND_DISABLE_WINDOWDECORATION") && !compositor_offers_frames();
    return drawn;
#else
    return false;
#endif
}

} // namespace

int title_bar_width(const String& caption) {
    if (caption.empty() || !toolkit_draws_frames())
        return 0;
    const QString text = qstr(caption);
    const QFont laid_out = QGuiApplication::font();
    QFont drawn = laid_out;
    drawn.setPixelSize(CAPTION_PIXELS);
    const int laid = QFontMetrics(laid_out).horizontalAdvance(text);
    const int shown = QFontMetrics(drawn).horizontalAdvance(text);
    // The caption starts at (frame - laid) / 2, which must leave it whole at the left (the
    // buttons' room is more than the icon's there) and end BUTTONS_ROOM before the right edge.
    const int frame = std::max(laid, 2 * shown - laid) + 2 * BUTTONS_ROOM;
    return frame - 2 * FRAME_SIDE + SLACK;
}

TScopedToolkitFrames::TScopedToolkitFrames(bool drawn) : previous_(forced_frameS) { forced_frameS = drawn; }

TScopedToolkitFrames::~TScopedToolkitFrames() { forced_frameS = previous_; }

/*
 * Picks the Qt platform to request from the environment, the displays that answer and the plugins
 * found on disk. session_facts gathers these into one TSessionFacts; chosen_platform,
 * display_at_hand and missing_display read only that struct, so they can be run on made-up facts.
 * Displays are probed only when the request leaves room for a desktop platform, so for an
 * offscreen request both display flags stay false.
 */
#include "platform/vcl/platform_choice.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/vcl/display_reach.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace {

bool desktop_platform(std::string_view name) { return name == "xcb" || name.starts_with("wayland"); }

// A request names one platform or a list of them, tried in turn ("wayland;xcb").
bool asks_for_a_desktop(const std::string& requested) {
    if (requested.empty())
        return true;
    size_t from = 0;
    // The min turns "not found" into the text's length, so from ends past it instead of wrapping
    // to 0 and looping forever. "offscreen;xcb" gives the pieces 0-9 and 10-13, and the second one
    // matches.
    while (from <= requested.size()) {
        const size_t end = std::min(requested.find(';', from), requested.size());
        if (desktop_platform(std::string_view(requested).substr(from, end - from)))
            return true;
        from = end + 1;
    }
    return false;
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, which a std::string must not be built from; callers
    // therefore see unset and empty alike.
    return value ? value : "";
}

bool plugin_installed(const char* file) {
    for (const QString& folder : QCoreApplication::libraryPaths())
        if (QFileInfo::exists(folder + "/platforms/" + file))
            return true;
    return false;
}

} // namespace

std::string chosen_platform(const TSessionFacts& facts) {
    if (!facts.wayland_session || !asks_for_a_desktop(facts.requested))
        return {};
    // Qt tries the list in order, so X comes first even when the request was "wayland".
    if (facts.x_display && facts.xcb_plugin)
        // An X display that cannot be reached leaves the native road open.
        return facts.wayland_plugin ? "xcb;wayland" : "xcb";
    return facts.wayland_plugin ? "wayland" : std::string();
}

bool display_at_hand(const TSessionFacts& facts) {
    return !asks_for_a_desktop(facts.requested) || facts.x_display || facts.wayland_display;
}

std::string missing_display(const TSessionFacts& facts) {
    return facts.unreached.empty() ? std::string("no display was found") : facts.unreached;
}

namespace {

void add_unreached(std::string& text, const char* variable, const std::string& name, const std::string& reason) {
    // Appends, so two failures read as one sentence: "the display :0 (DISPLAY) cannot be reached:
    // ..., and the display wayland-0 ...".
    text += text.empty() ? "the display " : ", and the display ";
    text += name + " (" + variable + ") cannot be reached: " + reason;
}

// Each display named is tried: a server that is gone would end the toolkit with an abort.
void reach_displays(TSessionFacts& facts) {
    std::string reason;
    if (const std::string x = env("DISPLAY"); !x.empty()) {
        facts.x_display = x_server_answers(x, reason);
        if (!facts.x_display)
            add_unreached(facts.unreached, "DISPLAY", x, reason);
    }
    if (const std::string wayland = env("WAYLAND_DISPLAY"); !wayland.empty()) {
        facts.wayland_display = compositor_answers(wayland, env("XDG_RUNTIME_DIR"), reason);
        if (!facts.wayland_display)
            add_unreached(facts.unreached, "WAYLAND_DISPLAY", wayland, reason);
    }
}

} // namespace

TSessionFacts session_facts() {
    TSessionFacts facts;
    facts.requested = env("QT_QPA_PLATFORM");
    // Judged by the variables alone: the session counts as Wayland even when its compositor does
    // not answer.
    facts.wayland_session = !env("WAYLAND_DISPLAY").empty() || env("XDG_SESSION_TYPE") == "wayland";
    // A platform without windows (a test's offscreen) needs none of them.
    if (asks_for_a_desktop(facts.requested))
        reach_displays(facts);
    facts.xcb_plugin = plugin_installed("libqxcb.so");
    facts.wayland_plugin = plugin_installed("libqwayland-generic.so") || plugin_installed("libqwayland-egl.so");
    return facts;
}

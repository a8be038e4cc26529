/*
 * Checks two decisions made from facts about the session: which window platform to ask the toolkit
 * for, and whether there is a display to start on. The facts are passed in as a plain structure,
 * so the tables can describe desktops that the test machine does not have.
 */
#include "platform/vcl/platform_choice.h"

#include <gtest/gtest.h>

namespace {

// The rows of this table give five facts; the sixth, the Wayland display, keeps its default. A
// result such as "xcb;wayland" is a list in Qt's form, tried from the left, so wayland serves only
// if xcb cannot start.
struct TChoiceCase {
    const char* what;
    TSessionFacts facts;
    const char* chosen;
};

// requested, wayland session, X display, xcb plugin, wayland plugin
const TChoiceCase caseS[] = {
    {"X11 session: the toolkit's own choice", {"", false, true, true, true}, ""},
    {"X11 session asking for xcb", {"xcb", false, true, true, true}, ""},
    {"Wayland with XWayland", {"", true, true, true, true}, "xcb;wayland"},
    {"Wayland with XWayland, the session asking for wayland", {"wayland", true, true, true, true}, "xcb;wayland"},
    {"Wayland with XWayland, a list asking wayland first", {"wayland;xcb", true, true, true, true}, "xcb;wayland"},
    {"Wayland with XWayland, no Wayland plugin", {"", true, true, true, false}, "xcb"},
    {"Wayland without XWayland", {"", true, false, true, true}, "wayland"},
    {"Wayland without XWayland, asking for xcb", {"xcb", true, false, true, true}, "wayland"},
    {"Wayland with an X display but no xcb plugin", {"", true, true, false, true}, "wayland"},
    {"Wayland with neither plugin", {"", true, true, false, false}, ""},
    {"a test asking for offscreen on a Wayland session", {"offscreen", true, true, true, true}, ""},
    {"a headless run asking for minimal", {"minimal", true, false, true, true}, ""},
    {"a list of windowless platforms", {"vnc;offscreen", true, true, true, true}, ""},
};

TEST(PlatformChoice, XWaylandIsTakenOnAWaylandSessionAndAWindowlessRequestIsKept) {
    for (const TChoiceCase& c : caseS)
        EXPECT_EQ(chosen_platform(c.facts), c.chosen) << c.what;
}

// Without a display the toolkit ends the process at its start: the programs say so first.
TEST(PlatformChoice, ADisplayIsAtHandWhenOneIsNamedOrNoDesktopIsAskedFor) {
    struct TCase {
        const char* what;
        TSessionFacts facts; // requested, wayland session, X display, plugins, Wayland display
        bool at_hand;
    };
    // Here the sixth fact counts: the second and fourth rows differ in it alone, so the display
    // itself decides and not the session type. The last two rows differ only in the request: xcb
    // needs a display, offscreen does not.
    const TCase cases[] = {
        {"an X display", {"", false, true, true, true, false}, true},
        {"a Wayland display", {"", true, false, true, true, true}, true},
        {"a terminal without a desktop", {"", false, false, true, true, false}, false},
        {"a Wayland session type without its display", {"", true, false, true, true, false}, false},
        {"xcb asked for without an X display", {"xcb", false, false, true, true, false}, false},
        {"offscreen asked for", {"offscreen", false, false, true, true, false}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(display_at_hand(c.facts), c.at_hand) << c.what;
}

} // namespace

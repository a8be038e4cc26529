#pragma once

// Which of the toolkit's platforms the program asks for at start. On a Wayland session
// the compositor places every window itself and ignores a program's moves, raises and
// pointer moves; through XWayland the program keeps its centred login, splash and main
// window, so it runs there whenever XWayland is at hand, and natively only without it.

#include <string>

struct TSessionFacts {
    std::string requested;        // the platform the environment asks for (QT_QPA_PLATFORM), may be empty
    bool wayland_session = false; // WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland"
    bool x_display = false;       // DISPLAY names an X server that answers (XWayland on a Wayland session)
    bool xcb_plugin = false;      // the toolkit's X11 platform is installed
    bool wayland_plugin = false;  // the toolkit's Wayland platform is installed
    bool wayland_display = false; // WAYLAND_DISPLAY names a compositor that answers
    std::string unreached{};      // the displays named that did not answer, with the reasons
};

// The platform to ask the toolkit for; empty leaves the toolkit's own choice. A request for
// a platform without windows on a desktop (offscreen, minimal, vnc, ...) is always kept:
// no desktop session sets one, so it is asked for on purpose, by a test or a headless run.
std::string chosen_platform(const TSessionFacts& facts);

// Whether the toolkit can show the program's windows: a platform without a desktop was asked
// for, or a display is named. Without one the toolkit would end the process at its start.
bool display_at_hand(const TSessionFacts& facts);

// What the programs say after "needs a desktop session: " when no display is at hand: that
// none is named, or which did not answer and why.
std::string missing_display(const TSessionFacts& facts);

// The facts of this process: its environment and the toolkit's installed platforms.
TSessionFacts session_facts();

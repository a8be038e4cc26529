#pragma once

// What a main window's base keeps for itself and the tests read: the virtual drawing area,
// the scroll step and unit last given, and the menu item a found name posted to run.

#include <cstdint>

#include "forms/main/main_window_base.h"

struct TBaseMainPeer {
    static int virtual_width(const TBaseMain& f) { return f.virtual_width; }
    static int virtual_height(const TBaseMain& f) { return f.virtual_height; }
    static std::uint16_t scroll_step(const TBaseMain& f) { return f.scroll_step; }
    static int scroll_unit(const TBaseMain& f) { return f.scroll_unit; }
    static const TMenuItem* posted_menu_item(const TBaseMain& f) { return f.posted_menu_item; }
};

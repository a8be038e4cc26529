#pragma once

// How the tests set up and read back what the main window keeps for itself: its start-up
// state, the verse of its splash, the login dialog a hand-over brings forward, whether the
// sample key was there and its image buttons. Its controls are found by name or read as
// they stand.

#include <cstdint>

#include "app/main/main_form.h"

class TLabel;

struct TMainFormPeer {
    // -1 until logged in, 1 during the splash, 0 once the buttons are up.
    static std::int8_t startup_state(const TZVMainForm& f) { return f.startup_state; }
    static void set_startup_state(TZVMainForm& f, std::int8_t state) { f.startup_state = state; }
    static void set_verse_number(TZVMainForm& f, int number) { f.verse_number = number; }
    static HWND login_window(const TZVMainForm& f) { return f.login_window; }
    static void set_login_window(TZVMainForm& f, HWND window) { f.login_window = window; }
    static bool sample_key(const TZVMainForm& f) { return f.sample_key; }
    static void set_sample_key(TZVMainForm& f, bool there) { f.sample_key = there; }
    // The label a shown balloon has, as the window's own.
    static void set_balloon_label(TZVMainForm& f, TLabel* label) { f.balloon_label = label; }
    static const TIButton& efile_button(const TZVMainForm& f) { return f.EFileBtn; }
    static const TIButton& email_button(const TZVMainForm& f) { return f.EmailIBtn; }
    static const TIButton& keys_button(const TZVMainForm& f) { return f.KeysIBtn; }
};

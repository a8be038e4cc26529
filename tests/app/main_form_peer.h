#pragma once

// How the tests read back what the main window keeps for itself: its start-up state, the
// login dialog a hand-over brings forward, whether the sample key was there and its image
// buttons. Its controls are found by name or read as they stand; the state is reached the
// way the program reaches it.

#include <cstdint>

#include "app/main/main_form.h"

struct TMainFormPeer {
    // -1 until logged in, 1 during the splash, 0 once the buttons are up.
    static std::int8_t startup_state(const TZVMainForm& f) { return f.startup_state; }
    static HWND login_window(const TZVMainForm& f) { return f.login_window; }
    static void set_login_window(TZVMainForm& f, HWND window) { f.login_window = window; }
    static bool sample_key(const TZVMainForm& f) { return f.sample_key; }
    static const TIButton& efile_button(const TZVMainForm& f) { return f.EFileBtn; }
    static const TIButton& email_button(const TZVMainForm& f) { return f.EmailIBtn; }
    static const TIButton& keys_button(const TZVMainForm& f) { return f.KeysIBtn; }
};

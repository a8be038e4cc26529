/*
 * Assigns most of the main program's globals their starting values directly, and leaves the timers
 * and the splash to their own reset functions.
 */
#include "app/state/app_state.h"

#include "app/backup/backup.h"
#include "app/encrypt/encrypt_dialog.h"
#include "app/login/login.h"
#include "app/main/main_globals.h"
#include "app/main/main_timers.h"
#include "app/main/splash.h"
#include "app/self_test/near_miss_keys.h"
#include "app/view_edit/view_edit.h"
#include "app/view_edit/view_edit_wait.h"

namespace {

// The desktop opener the help link starts with; a test may put a recorder there.
const auto initial_help_opener = open_help_pagE;

} // namespace

void reset_app_state() {
    file_to_opeN = u"";
    dup_handlE = nullptr;
    str_block_leN = 0;
    HELP_FILE = u"";
    shutting_dowN = false;
    open_help_pagE = initial_help_opener;
    reset_main_timers();
    reset_splash();
    run_login = &get_password;
    view_edit_waitinG = false;
    // Must match the initialiser in view_edit.cpp, since view_wait_ms() multiplies by it: a
    // FILE_idle of 2 then gives 120000 ms.
    view_minute_mS = 60000;
    lost_msg_showN = false;
    num_backupS = 0;
    external_showN = false;
    pw_changE = 'A';
    pw_indeX = 0;
    new_indeX = -1;
}

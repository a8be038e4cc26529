// The program's seams that tests replace come back as the program starts with them, without
// a test saving and restoring them.
#include <gtest/gtest.h>

#include <cstring>

#include "app/backup/backup_dialog.h"
#include "app/decrypt/decrypt_dialog.h"
#include "app/login/login.h"
#include "app/main/main_globals.h"
#include "app/main/main_timers.h"
#include "app/main/verses.h"
#include "app/settings_dialog/perm_dialog.h"
#include "app/startup/startup.h"
#include "app/view_edit/view_edit.h"
#include "crypto/random/random_source.h"
#include "crypto/scrambler/settings_scrambler.h"
#include "platform/os/state_resets.h"

namespace {

// Puts replacements into the app's function pointers, strings and counters, calls the one reset
// and checks that each is back at its start value. Where no fixed start value is named, the
// expected one is copied from the variable first, so the copies must come before the first
// replacement. The test compares the replacement functions by address and calls none of them
// itself.
int no_dialog(TBackupDialog*) { return 0; }
bool no_login(TForm*, char, HWND&) { return false; }
bool no_rewrite(TString&, TString&, TString&) { return false; }
void no_page(const TString&) {}

TEST(SeamReset, TheAppSeamsComeBackAsTheProgramStartsWithThem) {
    const TBackupDialogRun dialog = run_backup_dialog;
    const TLoginRoad login = run_login;
    const TKeyRewrite rewrite = rewrite_private_key;
    const auto help = open_help_pagE;
    const int minute = view_minute_mS;

    run_backup_dialog = no_dialog;
    run_login = no_login;
    rewrite_private_key = no_rewrite;
    view_edit_seam = [](TDecryptDialog&, TString&) { return 'Y'; };
    open_help_pagE = no_page;
    self_check_keY = u"another key";
    self_check_texT = u"another check";
    view_minute_mS = 300;
    running_tesT = true;
    // The copy takes sizeof rng_timeR bytes, so the literal, 28 characters and a closing null,
    // must be no shorter than that. The first byte becomes the character '0', not the number 0, so
    // the check for 0 after the reset can fail.
    std::memcpy(rng_timeR, "0123456789abcdef0fedcba98765", sizeof rng_timeR);
    rng_nexT = 28;
    NUM_VERSES = 1;

    plat::os::reset_process_state();
    EXPECT_EQ(run_backup_dialog, dialog);
    EXPECT_EQ(run_login, login);
    EXPECT_EQ(rewrite_private_key, rewrite);
    EXPECT_FALSE(view_edit_seam);
    EXPECT_EQ(open_help_pagE, help);
    EXPECT_EQ(self_check_keY, SCRAMBLER_SELF_KEY);
    EXPECT_EQ(self_check_texT, SCRAMBLER_SELF_CHECK);
    EXPECT_EQ(view_minute_mS, minute);
    EXPECT_FALSE(running_tesT);
    EXPECT_EQ(rng_timeR[0], 0);
    EXPECT_EQ(rng_nexT, 0);
    EXPECT_EQ(NUM_VERSES, 0);
}

} // namespace

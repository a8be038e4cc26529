#include "app/main/main_globals.h"

#include "forms/strings/string_resources.h"
#include "platform/os/state_resets.h"

HWND dup_handlE = nullptr;
unsigned RG_SEND_BLOCK = 0;
int str_block_leN = 0;
TString HELP_FILE;
bool shutting_dowN = false;

namespace {
void open_with_desktop(const TString& file) { run_help(nullptr, file, 0); }
} // namespace

void (*open_help_pagE)(const TString& file) = open_with_desktop;

// The registered message number stays: it is the same for the whole session.
[[maybe_unused]] const bool globals_reset =
    plat::os::keep_initial(dup_handlE, str_block_leN, HELP_FILE, shutting_dowN, open_help_pagE);

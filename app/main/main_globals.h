#pragma once

// Program-wide state of the start-up and of the hand-over between two copies of the
// program; it lives for the whole run.

#include "app/decrypt/start_file.h" // file_to_opeN, which the hand-over fills
#include "foundation/text/tstring.h"
#include "platform/os/window_handle.h"
// The main window of a copy that already ran when this one started with a file; null otherwise.
extern HWND dup_handlE;
// The registered hand-over message "RG_SEND_BLOCK"; 0 until the main window's first show.
extern unsigned RG_SEND_BLOCK;
// The byte count the first block of the hand-over in progress announced.
extern int str_block_leN;
// The program folder followed by "Help/contents.htm".
extern TString HELP_FILE;
// Set when the program closes itself; the close then offers no backup.
extern bool shutting_dowN;

// How the help page is opened (the desktop's opener); tests put their own in.
extern void (*open_help_pagE)(const TString& file);

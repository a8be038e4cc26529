#pragma once

// The file the program was started with, which the decrypt dialog takes; the start-up and
// the hand-over from a second copy set it.

#include <deque>

#include "foundation/text/tstring.h"

// The file waiting to be decrypted: from the command line or handed over by a second copy;
// emptied once the decrypt dialog has run for it.
extern TString file_to_opeN;

// How long a window that a handed file waits for may take to come forward before one box
// says it is behind another: the user, who has just started the second copy, is told at once.
inline constexpr int HANDED_FORWARD_MS = 1000;

// A name handed over by a second copy: it becomes file_to_opeN when none waits, else it
// waits behind the others, so that every file handed is opened, in the order handed.
void hand_file(const TString& name);
// The decrypt dialog has run for file_to_opeN: the next handed name takes its place (empty
// when none waits).
void next_handed_file();
// The names waiting behind file_to_opeN, oldest first.
const std::deque<TString>& handed_files();
// Whether NAME, handed over, still waits to be opened: behind another, or as file_to_opeN
// while its decrypt dialog is not open (OPEN_NOW: that dialog runs for file_to_opeN).
bool handed_file_waits(const TString& name, bool open_now);

#pragma once

// One run of the program, from its command line to the end of its message loop.

#include <string>
#include <vector>

#include "foundation/text/tstring.h"

// NAME made whole against FOLDER (the working folder at start), with its leading "./" taken
// off; a whole name, or an empty folder, leaves it as it is.
std::string whole_name_of(const std::string& name, const std::string& folder);
// A whole NAME without its "." parts and with each "sub/.." taken out where sub is a real
// folder, not a link: it leads where NAME leads, and is the name the user reads.
std::string tidy_name_of(const std::string& name);
// The start file a command line names: its only argument made whole against the working
// folder, when that is an existing file and not a folder; empty otherwise.
TString start_file_of(const std::vector<std::string>& args);
// What a second start tells of the one name it was given when that opens nothing (it is not
// there, or is a folder): the name made whole, with the system's reason; empty otherwise.
TString unopened_start_text(const std::vector<std::string>& args);
// The program's own path with its first "/./" reduced to "/".
TString program_name_of(const std::string& path);
// The checks before the main window: the program's path, the sort arrays, the start file,
// the month names, the installer and a running copy (the window system and the window
// registry are set up already), the working folder and the help page,
// the scrambler's self-check and the settings. False when the program is to end here.
bool start_checks(const std::string& program, const std::vector<std::string>& args);
// The key and check text of the scrambler's self-check (tests put others in).
extern const char16_t* self_check_keY;
extern const char16_t* self_check_texT;
// Creates the main window and runs the message loop until it closes.
void run_main_window();
// The program: the hooks, the checks, the window; 0 in every case.
int wWinMain(int argc, char** argv);

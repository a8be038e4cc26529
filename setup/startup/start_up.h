#pragma once

// The installer's start: which of its two lives this process leads (installing a package,
// or removing the installed product as `uninstall`), the wait for the main program to
// close, and the uninstaller's move into a private temporary folder, from which it can
// remove the program folder it came from.

#include <string>
#include <vector>

#include "foundation/text/tstring.h"
#include "platform/os/last_error.h"

// How the uninstaller runs its temporary copy: this process becomes it and never returns,
// unless it could not (the reason given); tests put a recorder in, which gives the copy's
// exit code in `exit_code`.
using TStartCopy = plat::os::TOsResult (*)(const std::string& program, const std::vector<std::string>& args,
                                           const std::string& folder, int& exit_code);
extern TStartCopy start_copyP;
// The name every temporary uninstaller folder starts with.
extern const char* const UNINSTALL_FOLDER_PREFIX;

// An uninstaller's file name is "uninstall" or "un-install", in any letter case; the
// folders above it do not count.
bool is_uninstaller_name(const char16_t* path);
// Reads the arguments after the program's name into free_sfX and, for an uninstaller,
// arg_data_foldeR; exe_namE and uninstalL are set already.
void take_arguments(const std::vector<TString>& args);
// The installed main program beside its settings file: `name` gets its file name.
bool find_exe(TString& name);
// Mode 'U': copies the uninstaller into a new private temporary folder and runs the copy
// there in this process's place; true (from a test's recorder) when the copy ran, its exit
// code then in `copy_code`.
// Every failure is reported; the caller ends either way.
bool run_in_temp(char mode, int& copy_code);
bool run_in_temp(char mode);
// The exit code of an install that failed, was refused or rejected, and of an uninstaller
// that found no installation or could not start its copy: scripts and the package's
// wrapper must not take any of them for a success.
inline constexpr int SETUP_NOT_DONE = 1;
// The whole run: 0 when the install completed or the uninstall removed the whole
// installation, else SETUP_NOT_DONE. The uninstaller the user started ends with the code of
// the copy that did the work.
int setup_main(const std::string& program, const std::vector<std::string>& args);

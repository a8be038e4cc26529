#pragma once

// What the whole installer shares: the names of the product it installs, its mode and
// arguments as start-up found them, and the system error texts gathered during an install.

#include "foundation/text/tstring.h"

// The product the installer installs.
extern const char16_t* const WINDOW_CLASS; // the main program's main window
extern const char16_t* const RUNNING_MSG;
extern const char16_t* const window_titlE; // the product's display name
extern const char16_t* const default_diR;  // install folder and program-group name
// Lists that end with "*".
extern const char16_t* const secure_exE[2];
extern const char16_t* const item_nameS[3];
// One target per shortcut name.
extern const char16_t* const item_exE[2];
// The installed uninstaller's name, the same after every update, and the second name
// earlier installs gave it at every other update.
extern const char16_t* const UNINSTALLER_NAME;
extern const char16_t* const SPARE_UNINSTALLER_NAME;
// The names of the kept package copy: full, update, upgrade.
extern const char16_t* const sfx_full_namE;
extern const char16_t* const sfx_fu_namE;
extern const char16_t* const sfx_pu_namE;
// The installer's own version, which the manifest must carry.
extern const char* const SETUP_version;
// The field renames of the record files this installer brings up to date.
extern const char* const SETUP_CONVERSION;

extern bool uninstalL;
extern bool free_sfX;           // the one argument is "F": a free update package
extern TString arg_data_foldeR; // an uninstall's data folder, ending in '/'; empty: the program folder
extern TString SFXPath;         // the package that started us ($sfxname)
extern TString werroR;          // system error texts gathered for the end of an install
extern int num_werroR;

// Adds the text, the system's text for the code (at most 100 characters) and the code to
// werroR, up to three texts; later ones are dropped. Always false, so a failing step can
// `return show_error(...)`.
bool show_error(const char16_t* text, int code);
// Drops one trailing '/'.
void fix_directory(TString& folder);
// The program's own path when a window of that title is registered, else empty.
void get_exe_name(TString& result, const char16_t* title);

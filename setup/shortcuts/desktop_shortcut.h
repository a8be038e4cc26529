#pragma once

// One shortcut as the desktop knows it: a desktop entry file that starts a program in a
// working folder. The installer writes one per shortcut into the menu group and onto the
// desktop, and reads the first one back to find an earlier installation.

#include <string>

#include "foundation/text/tstring.h"
#include "platform/os/last_error.h"

// The icon the entries show, in the install folder.
extern const char16_t* const SHORTCUT_ICON;

// The entry's file name: the shortcut's name with blanks as '-', and ".desktop".
TString shortcut_file_name(const char16_t* name);
// The entry's text: the name, the target quoted for its Exec line, the working folder as
// its Path and the icon of that folder; empty when no entry can name the target (a line
// break or another control character in its path).
std::string shortcut_text(const TString& name, const TString& target, const TString& folder);
// The same with a working folder other than the install folder, which keeps the icon.
std::string shortcut_text(const TString& name, const TString& target, const TString& work_folder,
                          const TString& icon_folder);
// Writes the entry as a whole; a menu copy is 0644, a desktop copy 0755 so that file
// managers start it when it is double-clicked. An empty text is refused.
plat::os::TOsResult save_shortcut(const TString& path, const std::string& text, unsigned mode);
// The program the entry's Exec line starts; false when the file holds no usable entry.
bool shortcut_target(const TString& path, TString& target);
// The entry's working folder (its Path), escapes undone; false when the file holds none.
bool shortcut_folder(const TString& path, TString& folder);

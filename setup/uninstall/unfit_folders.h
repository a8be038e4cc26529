#pragma once

// The folders an uninstall must never clean out. It deletes files by their names in the
// folders it was given, so a home folder, a folder above it or the root of a volume would
// lose the user's own files.

#include <string>

#include "foundation/text/tstring.h"

// "/", the home folder or any folder above it (the same folder however it is spelt).
bool is_home_or_above(const std::string& folder);
// A program folder the uninstaller refuses: those, and the mount point of any volume.
bool unfit_program_folder(const std::string& folder);
// Whether an uninstall may take the folder as its data folder; a home folder or one above
// it is never taken, so its files count as lying in the program folder.
bool fit_data_folder(const TString& folder);

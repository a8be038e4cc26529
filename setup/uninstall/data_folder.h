#pragma once

// Where an installation keeps its data: the folder its own uninstall entry works in. The
// uninstaller takes that folder, never the one it happens to be started from, so that a
// terminal open in a folder of the user's does not make that folder one to clean.

#include "foundation/text/tstring.h"

// The data folder of the installation the uninstaller at `uninstaller` belongs to, ending in
// '/': the working folder of the "Uninstall Data Zelvane" entry (in the menu wherever it
// lies, else on the desktop) that starts this very uninstaller, when that folder exists and
// is fit to be cleaned; else the uninstaller's own folder.
TString installation_data_folder(const TString& uninstaller);

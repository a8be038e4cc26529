#pragma once

// An install into one folder while the desktop's entries start an installation in
// another. The entries and the opening of encrypted files move to the folder installed
// into, and the other installation, with its own keys, is then found through none of them;
// so the user is asked first, with both folders named.

#include "foundation/text/tstring.h"
#include "setup/wizard/setup_run.h"

// The folder of the installation that the "Data Zelvane" entry starts, when that folder
// still holds the program and is another than the run's install folder; else empty.
TString installation_elsewhere(const TSetupRun& run);
// The question before the entries move to the run's install folder (a restore named too);
// true to go on. No is its default: it leaves everything as it is.
bool entries_may_move(const TSetupRun& run, const TString& elsewhere);

#pragma once

// What the install tells the user of a package that cannot be installed as it is: a file
// that cannot be read, or files that fail their checksum; and the check of the whole
// package before the install touches anything.

#include <vector>

#include "foundation/text/tstring.h"
#include "setup/wizard/setup_run.h"
#include "setup/wizard/setup_view.h"

class TForm;

// "Missing file: " with the entry, its position in the manifest and the advice.
void tell_missing_file(const TString& entry, int position, TForm* owner);
// The damaged entries by their names in the package, and that nothing was installed; no
// box for none.
void tell_damaged_files(const std::vector<TString>& entries, TForm* owner);

// Every file of a one-folder package that this computer may take, read and checked against
// the manifest; false after telling the user which file is missing or damaged and that the
// installation is unchanged. A package on several disks is checked as each file is copied.
bool package_is_whole(const TSetupRun& run, const TSetupView& view);

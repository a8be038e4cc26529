#pragma once

// What the install tells the user of a package that cannot be installed as it is: a file
// that cannot be read, or files that fail their checksum. TpSetupForm::PackageIsWhole
// (package_check.cpp) checks the whole package before the install touches anything.

#include <vector>

#include "foundation/text/tstring.h"

class TForm;

// "Missing file: " with the entry, its position in the manifest and the advice.
void tell_missing_file(const TString& entry, int position, TForm* owner);
// The damaged entries by their names in the package, and that nothing was installed; no
// box for none.
void tell_damaged_files(const std::vector<TString>& entries, TForm* owner);

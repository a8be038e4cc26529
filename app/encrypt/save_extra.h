#pragma once

// A second copy of every new encrypted file, in the extra folder of the settings.

class TString;

// Copies the file at path into EXTRA_folder when that is set; a failed copy is told to
// the user by the copy itself and stops nothing.
void save_extra(TString& path);

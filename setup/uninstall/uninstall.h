#pragma once

// The uninstall as the temporary uninstaller runs it from its private folder, its working
// folder being the program folder: two confirmations (the questionnaire may come first),
// then the shortcuts and the association, the program's and the user's files, the backup
// and help folders and the folders themselves, and a report of what is left to remove by
// hand.

#include "foundation/text/tstring.h"

class TForm;

// The form's fields the uninstall reads and fills.
struct TUninstallFields {
    TString install_folder; // set from the current folder
    TString host_name;      // "LX" here
    TForm* owner = nullptr; // the wizard, owner of the questionnaire
};

// True only when the whole removal was done: false after a No, for a folder it refuses,
// and when something that was to go is still there (the report has said what).
bool Uninstall(TUninstallFields& fields);

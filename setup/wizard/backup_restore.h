#pragma once

// The Install step's work on the user's data before the copy: what the install folder holds
// kept in its OldVersion, and a backup copied over the install folder. Both read the run's
// folders and show their boxes over the view's owner.

#include "foundation/text/tstring.h"
#include "setup/wizard/setup_run.h"
#include "setup/wizard/setup_view.h"

// The user's data files copied into OldVersion, which is made at the install folder's first
// entry; one younger than a week holds the last install's copy and is left as it is, unless
// a restore follows. False stops the install, after the box that says why.
bool backup_files(const TSetupRun& run, const TSetupView& view);

// Whether the backup folder can be read; false after telling the user that nothing was
// restored. Nothing is cleared to make room for a backup that cannot be read.
bool restore_readable(const TString& folder, TForm* owner);

// Whether the restore folder is another installation (it holds the program): a restore
// then takes only its record and key files, the rest being the package's.
bool restores_installation(const TString& folder);
// What the folder page says then.
inline constexpr const char16_t* RESTORE_FROM_INSTALLATION = u"Restores the keys and records of that installation.";

// Whether the restore folder is the install folder itself, whatever names reach the two (a
// link, "..", a second mount): a restore from it would take the installation's place with
// less than it has. Such a run is an update in place, which keeps everything.
bool restores_onto_itself(const TString& restore_folder, const TString& install_folder);

// The restore folder's files copied into the install folder (its folders, links and other
// special files are not restored). Over an existing installation
// it first makes room for them and names the files it did not make; false when a file could
// not be restored (the user has been told which, and where the earlier data are kept).
bool restore_backup(const TSetupRun& run, const TSetupView& view);

#pragma once

// One manifest entry of the run's copy lists, and the progress every copy reports: steps over
// a TSetupRun, which the wizard owns and a test may build itself.

#include <cstdint>

#include "foundation/text/tstring.h"
#include "setup/wizard/setup_run.h"
#include "setup/wizard/setup_view.h"

// How one manifest entry went: copied (or skipped), its copy failed but the install goes
// on, the install stops (cancelled or no next disk), an update refused for a folder
// without a previous version, or a failure that breaks the install (the cancel flag set).
enum class TEntryResult { copied, failed, stopped, no_previous_version, broken };

// The letter the wizard's copy loop reads: 'Y', '?', 'X', 'F', or 0 for a broken install.
char entry_letter(TEntryResult result);

// Whether this computer takes the entry: never the package's own setup files, the 32-bit or
// the 64-bit program as the platform probe chose, and for a client only the program's files.
bool should_copy(const TSetupRun& run, const TString& entry);

// The version checks of an install: an update into a folder without the program ("No
// Previous Version:") and an older package over a newer installation ("Old Version:") go on
// only when the user says so. copied: go on; no_previous_version: the user will choose the
// folder with the previous version; stopped: cancelled (the cancel flag set).
TEntryResult check_versions(TSetupRun& run);

// The entry at the run's file index: the next disk first when the current one is done, the
// version checks before the first entry; the file index moves on unless the copy broke.
TEntryResult copy_entry(TSetupRun& run, const TSetupView& view);

// The bytes just copied added to the run's progress, with the bar's position over all the
// disks in `percent` (0 to 100); false once the run has been cancelled.
bool advance_progress(TSetupRun& run, int64_t bytes, int& percent);

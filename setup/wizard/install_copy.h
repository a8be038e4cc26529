#pragma once

// The copy of the package over a run whose folders are set: every entry of every disk, the
// sample key pair of a new installation, the kept package, the desktop entries and the
// closing box.

#include "setup/wizard/setup_run.h"
#include "setup/wizard/setup_view.h"

// The whole copy; false when it stopped early or was cancelled. The run counts as completed
// only when every file was copied.
bool copy_all(TSetupRun& run, const TSetupView& view);

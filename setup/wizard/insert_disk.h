#pragma once

// A disk of the package made ready for the copy: a one-folder package is one disk.

#include "setup/wizard/setup_run.h"
#include "setup/wizard/setup_view.h"

// Disk n: its prompt (none for a one-folder package or the first disk), the platform probe
// (not on a Mac), and the run's copy lists of that disk with their sizes. A disk with nothing
// to copy moves on to the next; false when the user cancels a prompt, a package file is
// missing, or a one-folder package holds nothing to install here (each told to the user).
bool insert_disk(TSetupRun& run, int n, const TSetupView& view);

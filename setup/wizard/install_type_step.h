#pragma once

// The install-type step and the drive check over a run's own fields.

#include "setup/wizard/install_type.h"
#include "setup/wizard/setup_run.h"

// The step over the run's install, server-data and data folders and its platform bits, with
// boxes over `owner`; the caller gives it the folder choice and the copy controls.
TInstallTypeStep install_type_step(TSetupRun& run, TBaseForm* owner);

// The drive check for the run's install drive and the manifest's disks; false after telling
// the user.
bool check_install_drive(const TSetupRun& run);

// The install-type step and the drive check over a run.

#include "setup/wizard/install_type_step.h"

#include "setup/copy/setup_manifest.h"

// The step points into `run`, so answers land there directly and the run must outlive the step.
// Only the host name is copied; both callbacks stay empty here.
TInstallTypeStep install_type_step(TSetupRun& run, TBaseForm* owner) {
    TInstallTypeStep step;
    step.owner = owner;
    step.install_folder = &run.install_folder;
    step.server_data_folder = &run.server_data_folder;
    step.data_folder = &run.data_folder;
    step.platform_bits = &run.platform_bits;
    step.host_name = run.host_name;
    return step;
}

bool check_install_drive(const TSetupRun& run) { return check_disk(NUM_disks, run.install_drive); }

// The wizard's install-type step and drive check over the form's own fields.

#include "setup/copy/setup_manifest.h"
#include "setup/wizard/install_type.h"
#include "setup/wizard/setup_form.h"

bool TpSetupForm::PrepCopy() {
    TInstallTypeStep step;
    step.owner = this;
    step.install_folder = &run_.install_folder;
    step.server_data_folder = &run_.server_data_folder;
    step.data_folder = &run_.data_folder;
    step.platform_bits = &run_.platform_bits;
    step.host_name = run_.host_name;
    step.new_folder = [this](bool browse) { return NewFolder(browse); };
    step.show_copy_controls = [this] {
        pReject->Show();
        pProgressBar->Show();
    };
    return prep_copy(step);
}

bool TpSetupForm::CheckDisk() { return check_disk(NUM_disks, run_.install_drive); }

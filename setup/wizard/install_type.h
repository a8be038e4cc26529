#pragma once

// The install-type step: whether the software is set up for a single user or as a server,
// or as a client whose data files stay on a server, and the drive check. How the two folders
// this step may fill change the copy and the shortcuts is in setup/copy/folder_rules.h.

#include <functional>

#include "foundation/text/tstring.h"
#include "setup/copy/folder_rules.h"

class TBaseForm;

// What the step works on: the wizard's folders and platform bits, and the two things it asks
// of the wizard.
struct TInstallTypeStep {
    TBaseForm* owner = nullptr;
    TString* install_folder = nullptr; // without a trailing '/'
    TString* server_data_folder = nullptr;
    TString* data_folder = nullptr;
    int* platform_bits = nullptr;
    TString host_name; // the system name: "LX" here; "Mac" has buttons of its own
    // The wizard's folder choice (with the picker first when true); false to stop.
    std::function<bool(bool browse)> new_folder;
    // Shows the Cancel button and the progress bar for the copy that follows.
    std::function<void()> show_copy_controls;
};

// The step, asked again until it ends; true to go on with the copy.
bool prep_copy(TInstallTypeStep& step);
// The question it asks, for the host.
void install_type_text(TString& text, const TString& install_folder, const TString& host_name);

// A package on several disks cannot be installed from a floppy drive: false after telling
// the user. num_disks is the manifest's count, drive the install drive letter.
bool check_disk(int num_disks, char drive);

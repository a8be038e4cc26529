#pragma once

// The install-type step: whether the software is set up for a single user or as a server,
// or as a client whose data files stay on a server; the drive check; and the rules by which
// the two folders this step may fill (the server data folder and the data folder) change
// what is copied, where it goes and which working folder the shortcuts get.

#include <functional>

#include "foundation/text/tstring.h"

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

// Whether the text after the first '.' of the name (not its first character), in capitals,
// is PHF, TXT, BAT, BMP, JPG or RFM.
bool is_data_file(const TString& name);

// A client installation takes only the program's own files from the package: with a
// server data folder, whether an entry (other than the manifest, the autorun file and the
// 32/64-bit variants, which the copy decides on alone) is installed. The settings file's
// name is the program's (Zelvane.phf).
bool client_installs(const TString& entry, const TString& settings_name);
// The folder an entry goes into: the data folder for a data file while one is set, else
// the install folder.
const TString& entry_folder(const TString& entry, const TString& install_folder, const TString& data_folder);
// The working folder of a shortcut to the target: the server data folder while one is set
// (not for the help or the uninstaller, which work in the install folder), else the data
// folder while one is set, else the install folder.
const TString& shortcut_work_folder(const TString& target, const TString& install_folder,
                                    const TString& server_data_folder, const TString& data_folder);

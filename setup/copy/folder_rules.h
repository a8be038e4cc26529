#pragma once

// The rules by which the two folders of the install-type step (the server data folder and
// the data folder) change what is copied, where it goes and which working folder the
// desktop entries get. Without either folder every entry is installed into the install
// folder and every entry works there.

#include "foundation/text/tstring.h"

// The part of a path after its last '/'.
TString last_part(const TString& path);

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

#pragma once

// The package's manifest "SETUP.PHF": one record that lists the files to install, each with
// the checksum its copy must show (see setup/copy/checksum_copy.h). The packaging tool writes it;
// the installer only reads it, strictly: every field, no other, version SETUP_version.

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/settings/perm_vars.h"

// The name of the manifest beside the installer.
extern const char16_t* const SETUP_PHF;

extern short NUM_disks;           // NUM_DISKS: 0 one folder (an unpacked package); n: n removable disks
extern char SU_DISK_type;         // DISK_TYPE: 'U' an update package, else a full package
extern TListN<TString> FILE_name; // FILE_NAME: entries relative to the package folder, 1-based,
                                  // ending at the first empty one
extern TListN<int> FILE_parity;   // FILE_PARITY: each entry's checksum code

class Tsetup_perM : public TPermVarsBase {
public:
    Tsetup_perM();
    bool LinkVars(TLinkAction action) override;
};

extern Tsetup_perM setup_perM;

// The manifest's path for an installer at `program_path`: "SETUP.PHF" in its folder.
TString manifest_path(const char16_t* program_path);

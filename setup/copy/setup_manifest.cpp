// The package's manifest as the installer reads it.

#include "setup/copy/setup_manifest.h"

#include "foundation/files/file_utils.h"
#include "platform/os/state_resets.h"
#include "setup/common/setup_globals.h"

const char16_t* const SETUP_PHF = u"SETUP.PHF";

short NUM_disks = 0;
char SU_DISK_type = 0;
TListN<TString> FILE_name("FILE_name");
TListN<int> FILE_parity("FILE_parity");
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(NUM_disks, SU_DISK_type);
// The lists are reset by a function that empties them, unlike the two plain values above.
[[maybe_unused]] const bool lists_reset = plat::os::add_state_reset([] {
    FILE_name.Stretch(0);
    FILE_parity.Stretch(0);
});

Tsetup_perM setup_perM;

// SETUP_version is a constant pointer set before any constructor runs, so this global object can
// read it although it is defined in another file.
Tsetup_perM::Tsetup_perM() {
    expected_version = SETUP_version;
    strict = true;
}

// Binds the record's four fields straight to the globals above, so reading the manifest fills
// those and not members of this class.
bool Tsetup_perM::LinkVars(TLinkAction /*action*/) {
    TPhysicalFile& f = file;
    TControl* const none = NO_SCREEN_FIELD;
    // The first failure ends the binding, so the store can tell which field is missing.
    return f.LinkVar(NUM_disks, "NUM_DISKS", none) && f.LinkVar(SU_DISK_type, "DISK_TYPE", none, nullptr) &&
           f.LinkVar(FILE_name, "FILE_NAME", none) && f.LinkVar(FILE_parity, "FILE_PARITY", none);
}

TString manifest_path(const char16_t* program_path) {
    TString path;
    get_dir(path, program_path ? program_path : u"");
    // An empty folder gets no slash, which leaves the plain relative name SETUP.PHF.
    if (path.Length() > 0 && path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    path << SETUP_PHF;
    return path;
}

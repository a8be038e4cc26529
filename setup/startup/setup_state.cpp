/*
 * Copies the four replaceable functions during static initialisation, before a test can swap them,
 * and puts them back together with cleared arguments, error state and package lists.
 */
#include "setup/startup/setup_state.h"

#include "records/copy/record_upgrade.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/setup_manifest.h"
#include "setup/startup/start_up.h"
#include "setup/wizard/setup_form.h"

namespace {

// What the installer runs with; a test may put scripted ones in their place.
const TPickFolder initial_pick = pick_folderP;
const TMakeFolder initial_make = make_private_foldersP;
const TFileSize initial_size = package_sizeP;
const TStartCopy initial_start = start_copyP;

} // namespace

void reset_setup_state() {
    uninstalL = false;
    free_sfX = false;
    arg_data_foldeR = u"";
    SFXPath = u"";
    werroR = u"";
    num_werroR = 0;
    SPECIFIC_CONVERSION = "";
    NUM_disks = 0;
    SU_DISK_type = 0;
    FILE_name.Stretch(0);
    FILE_parity.Stretch(0);
    pick_folderP = initial_pick;
    make_private_foldersP = initial_make;
    package_sizeP = initial_size;
    // A test must set its scripted start function after this reset, or run_in_temp calls
    // become_copy, which replaces the running process.
    start_copyP = initial_start;
}

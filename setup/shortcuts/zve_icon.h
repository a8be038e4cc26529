#pragma once

// The icon desktops show for encrypted files: the program's own, at each size the install
// put into the install folder, in the user's icon theme for the ".zve" type.

#include "foundation/text/tstring.h"
#include "platform/os/last_error.h"

// The folders of the theme it has to make are noted in the per-user settings store.
plat::os::TOsResult install_zve_icon(const TString& install_folder);
// Takes it out of the theme again; none there is no failure. The theme's folders the
// install made go too once they are empty; no other folder is touched.
plat::os::TOsResult remove_zve_icon();

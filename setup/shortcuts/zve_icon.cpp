#include "setup/shortcuts/zve_icon.h"

#include <string>
#include <vector>

#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/xdg_assoc.h"
#include "platform/os/xdg_type_icon.h"
#include "platform/vcl/program_icon.h"

plat::os::TOsResult install_zve_icon(const TString& install_folder) {
    const std::string folder = native_path(install_folder);
    std::vector<plat::os::TTypeIconPicture> pictures;
    // A package of an older build may lack some sizes; the theme scales the others.
    for (int size : plat::vcl::PROGRAM_ICON_SIZES) {
        const std::string png = folder + "/zelvane-" + std::to_string(size) + ".png";
        if (plat::os::path_exists(png))
            pictures.push_back({png, size});
    }
    return plat::os::install_type_icon(plat::os::mime_type_for_extension("zve"), pictures);
}

plat::os::TOsResult remove_zve_icon() { return plat::os::remove_type_icon(plat::os::mime_type_for_extension("zve")); }

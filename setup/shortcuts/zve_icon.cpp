#include "setup/shortcuts/zve_icon.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/settings_store.h"
#include "platform/os/user_dirs.h"
#include "platform/os/xdg_assoc.h"
#include "platform/os/xdg_type_icon.h"
#include "platform/vcl/program_icon.h"

namespace {

// Where the install notes the folders of the icon theme it had to make, so that the
// uninstall removes those (once empty) and never a folder that was there before.
const char* const MADE_KEY = "Zelvane\\Setup";
const char* const MADE_NAME = "IconFolders";

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> recorded_folders() {
    std::string value;
    bool found = false;
    // An unreadable store records nothing: no folder is removed then.
    (void)plat::os::read_setting(MADE_KEY, MADE_NAME, value, found);
    return split_lines(value);
}

plat::os::TOsResult record_folders(const std::vector<std::string>& folders) {
    std::string value;
    for (const std::string& f : folders)
        value += f + "\n";
    return plat::os::write_setting(MADE_KEY, MADE_NAME, value);
}

// The theme folders the icon goes into, with the folders above them, that do not exist.
std::vector<std::string> missing_icon_folders() {
    const std::string icons = plat::os::data_home() + "/icons";
    std::vector<std::string> chain = {icons, icons + "/hicolor"};
    for (int size : plat::vcl::PROGRAM_ICON_SIZES) {
        const std::string folder = icons + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size);
        chain.push_back(folder);
        chain.push_back(folder + "/mimetypes");
    }
    std::vector<std::string> missing;
    for (const std::string& f : chain)
        if (!plat::os::path_exists(f))
            missing.push_back(f);
    return missing;
}

bool real_folder(const std::string& path) {
    plat::os::TFileInfo info;
    return plat::os::file_info(path, info, false) && info.exists && info.is_folder && !info.is_link;
}

} // namespace

plat::os::TOsResult install_zve_icon(const TString& install_folder) {
    const std::string folder = native_path(install_folder);
    std::vector<plat::os::TTypeIconPicture> pictures;
    // A package of an older build may lack some sizes; the theme scales the others.
    for (int size : plat::vcl::PROGRAM_ICON_SIZES) {
        const std::string png = folder + "/zelvane-" + std::to_string(size) + ".png";
        if (plat::os::path_exists(png))
            pictures.push_back({png, size});
    }
    std::vector<std::string> made = recorded_folders();
    const std::vector<std::string> missing = missing_icon_folders();
    plat::os::TOsResult installed = plat::os::install_type_icon(plat::os::mime_type_for_extension("zve"), pictures);
    // Noted even after a failure: some of the folders may have been made.
    for (const std::string& f : missing)
        if (std::find(made.begin(), made.end(), f) == made.end() && plat::os::path_exists(f))
            made.push_back(f);
    if (!missing.empty())
        (void)record_folders(made); // unnoted, they stay after an uninstall: nothing is lost
    return installed;
}

plat::os::TOsResult remove_zve_icon() {
    plat::os::TOsResult removed = plat::os::remove_type_icon(plat::os::mime_type_for_extension("zve"));
    std::vector<std::string> made = recorded_folders();
    if (made.empty())
        return removed;
    // The deepest first, so that a folder the install made is empty once its own are gone.
    std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& f : made)
        if (real_folder(f))
            (void)plat::os::remove_empty_folder(f); // one the user has put something into stays
    (void)record_folders({});                       // the ones that stay are the user's from now on
    return removed;
}

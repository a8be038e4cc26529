#include "setup/uninstall/made_folders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/os/file_ops.h"

namespace {

bool is_above(const std::string& upper, const std::string& folder) {
    return upper.size() > 1 && folder.size() > upper.size() && folder.compare(0, upper.size(), upper) == 0 &&
           folder[upper.size()] == '/';
}

} // namespace

std::vector<std::string> missing_folders_above(const std::string& folder) {
    std::vector<std::string> missing;
    std::error_code error;
    for (std::filesystem::path p = std::filesystem::path(folder).parent_path(); p != p.root_path() && !p.empty();
         p = p.parent_path()) {
        if (std::filesystem::exists(std::filesystem::symlink_status(p, error)))
            break;
        missing.push_back(p.string());
    }
    std::reverse(missing.begin(), missing.end());
    return missing;
}

bool note_made_folders(const std::string& install_folder, const std::vector<std::string>& made) {
    if (made.empty())
        return true;
    // It names the user's folders: the user's alone.
    const std::string note = install_folder + "/" + MADE_FOLDERS_FILE;
    if (!plat::os::make_private_file(note))
        return false;
    std::ofstream out(note, std::ios::trunc);
    for (const std::string& folder : made)
        out << folder << '\n';
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::string> noted_made_folders(const std::string& install_folder) {
    std::vector<std::string> folders;
    std::ifstream in(install_folder + "/" + MADE_FOLDERS_FILE);
    for (std::string line; std::getline(in, line);)
        if (is_above(line, install_folder))
            folders.push_back(line);
    // The lowest first: each goes only once the one below it has.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a > b; });
    return folders;
}

void remove_made_folders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        plat::os::TFileInfo info;
        if (!plat::os::file_info(folder, info, false) || !info.exists || !info.is_folder || info.is_link ||
            !plat::os::remove_empty_folder(folder))
            return; // it holds something, or is no longer the folder made: it stays
    }
}

#include "setup/uninstall/made_folders.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"

namespace {

bool is_above(const std::string& upper, const std::string& folder) {
    return upper.size() > 1 && folder.size() > upper.size() && folder.compare(0, upper.size(), upper) == 0 &&
           folder[upper.size()] == '/';
}

bool is_own_folder(const std::string& folder) {
    plat::os::TFileInfo info;
    return plat::os::file_info(folder, info, false) && info.exists && info.is_folder && !info.is_link;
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

std::vector<TStayingFolder> folders_that_stay(const std::string& install_folder, const std::vector<std::string>& made) {
    // The desktop's own folders of the user's are no more in question than the home folder:
    // no one expects them to go with a program (the default installation lies in one).
    const std::string tops[] = {plat::os::home_folder(), plat::os::data_home(), plat::os::config_home(),
                                plat::os::state_home(), plat::os::desktop_folder()};
    std::vector<std::string> between;
    bool in_home = false;
    for (std::filesystem::path p = std::filesystem::path(install_folder).parent_path();
         !in_home && p != p.root_path() && !p.empty(); p = p.parent_path()) {
        // Compared by what it is: the home folder may be named through a link.
        in_home = std::any_of(std::begin(tops), std::end(tops),
                              [&](const std::string& top) { return plat::os::same_file(p.string(), top); });
        if (!in_home)
            between.push_back(p.string());
    }
    std::vector<TStayingFolder> staying;
    for (const std::string& folder : in_home ? between : made)
        if (is_own_folder(folder))
            staying.push_back({folder, std::find(made.begin(), made.end(), folder) != made.end()});
    return staying;
}

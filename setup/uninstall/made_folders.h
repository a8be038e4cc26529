#pragma once

// The folders above an installation that its install made (~/Apps for ~/Apps/Zelvane): the
// install notes them in the installation's folder, and the uninstall removes each once the
// installation has gone, if it is still empty. A folder that was there before is the user's.

#include <string>
#include <vector>

// The file in the install folder that names them, one whole path a line.
inline constexpr char MADE_FOLDERS_FILE[] = "zelvane-folders.txt";

// The folders above `folder` (an absolute path) that do not exist, the highest first.
std::vector<std::string> missing_folders_above(const std::string& folder);
// Notes the folders made above the install folder; none noted when there are none. False
// when the note could not be written (the uninstall then leaves those folders).
bool note_made_folders(const std::string& install_folder, const std::vector<std::string>& made);
// The folders the note names that lie above the install folder, the lowest first; none
// without a note.
std::vector<std::string> noted_made_folders(const std::string& install_folder);
// Removes each of them that is still an empty folder of its own (never through a link), the
// lowest first, and stops at the first that stays.
void remove_made_folders(const std::vector<std::string>& folders);

// A folder above the installation that is still there once it has gone.
struct TStayingFolder {
    std::string path;
    bool made = false; // by the install: it stays for what else it holds
};
// Those between the install folder and the home folder, the lowest first, the home folder
// never among them, nor the desktop's own folders in it (~/.local/share and those above it);
// for an installation outside the home folder, only those `made` names (the lowest first),
// as everything above them is the system's or the disk's.
std::vector<TStayingFolder> folders_that_stay(const std::string& install_folder, const std::vector<std::string>& made);

#pragma once

#include <string>

// Where things live for this user on Linux: the folders the system knew by other names.
// Each folder comes without a trailing '/'; the environment is read on every call, so tests
// point XDG_CONFIG_HOME and the like at temporary folders.
namespace plat::os {

std::string env_text(const char* name); // "" when unset
std::string home_folder();              // $HOME, else the password database's entry
std::string temp_folder();              // $TMPDIR when it names a folder, else /tmp
std::string config_home();              // $XDG_CONFIG_HOME, else ~/.config
std::string data_home();                // $XDG_DATA_HOME, else ~/.local/share
std::string state_home();               // $XDG_STATE_HOME, else ~/.local/state
std::string config_dirs();              // $XDG_CONFIG_DIRS, else /etc/xdg (':'-separated)
std::string data_dirs();                // $XDG_DATA_DIRS, else /usr/local/share:/usr/share
std::string user_name();
// Whether a home folder is known at all: $HOME, else the password database.
bool home_known();
// The user's desktop: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." with
// the home put in, or an absolute path), else $HOME/Desktop; "" when no home is known.
// The folder need not exist.
std::string desktop_folder();
// The running program's own file (/proc/self/exe).
std::string program_path();
std::string current_folder();
[[nodiscard]] bool change_folder(const std::string& folder);

// The per-user folder for this program's runtime files: $XDG_RUNTIME_DIR/zelvane, else
// /tmp/zelvane-<uid>; made 0700 when missing and refused unless it is ours and private.
bool private_runtime_folder(std::string& folder, std::string& error);

} // namespace plat::os

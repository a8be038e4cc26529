/*
 * Finds the user's folders by asking the environment first and falling back to the password
 * database or a fixed default. The home folder is the base of the config, data and state folders,
 * and the config folder in turn leads to the file that names the desktop. Nothing is cached, so a
 * change of environment shows on the next call. Only private_runtime_folder creates anything, and
 * it checks the folder before giving it out.
 */
#include "platform/os/user_dirs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat::os {

namespace {

// The size test keeps the root folder as "/" instead of emptying it.
std::string strip_slash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// XDG says a relative value is to be ignored.
std::string xdg_folder(const char* name, const char* fallback_below_home) {
    std::string value = env_text(name);
    if (!value.empty() && value[0] == '/')
        return strip_slash(value);
    return home_folder() + "/" + fallback_below_home;
}

} // namespace

std::string env_text(const char* name) {
    // Unset and empty look the same to callers. The text is copied because a later change of the
    // environment may invalidate getenv's pointer.
    const char* value = std::getenv(name);
    return value ? value : "";
}

namespace {

std::string password_home() {
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    // A user without an entry gives return code 0 with found left null, so both are tested. The
    // strings of pw lie in buf and must be copied out before it goes.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return strip_slash(found->pw_dir);
    return {};
}

// One line of user-dirs.dirs: NAME="value", where the value is "$HOME/..." or absolute and
// a backslash escapes the next character. Anything else is not a usable folder.
bool user_dir_line(const std::string& line, const std::string& name, std::string& folder) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, name.size(), name) != 0)
        return false;
    // The name matched only as a prefix so far; requiring '=' next, after blanks, turns away a
    // longer name such as XDG_DESKTOP_DIR2.
    at = line.find_first_not_of(" \t", at + name.size());
    if (at == std::string::npos || line[at] != '=')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"')
        return false;
    std::string value;
    bool closed = false;
    for (size_t i = at + 1; i < line.size(); ++i) {
        // An escaped quote is taken as text here, before the test that would end the value.
        if (line[i] == '\\' && i + 1 < line.size()) {
            value += line[++i];
        } else if (line[i] == '"') {
            closed = true;
            break;
        } else {
            value += line[i];
        }
    }
    if (!closed)
        return false;
    // "$HOME/Desk" becomes the home folder plus "/Desk", as 5 is the length of "$HOME". "$HOMEX"
    // matches neither form and is refused for not being absolute.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
        value = home_folder() + value.substr(5);
    else if (value.empty() || value[0] != '/')
        return false;
    folder = strip_slash(value);
    return true;
}

} // namespace

std::string home_folder() {
    std::string home = env_text("HOME");
    // A set HOME wins without any check that it is absolute or exists.
    if (!home.empty())
        return strip_slash(home);
    std::string from_passwords = password_home();
    return from_passwords.empty() ? "/" : from_passwords;
}

bool home_known() { return !env_text("HOME").empty() || !password_home().empty(); }

std::string desktop_folder() {
    if (!home_known())
        return {};
    // When the file cannot be opened the loop reads nothing and the default below applies.
    std::ifstream in(config_home() + "/user-dirs.dirs");
    std::string line, folder;
    // The last assignment wins, as when the shell reads the file.
    for (std::string found; std::getline(in, line);)
        if (user_dir_line(line, "XDG_DESKTOP_DIR", found))
            folder = found;
    return folder.empty() ? home_folder() + "/Desktop" : folder;
}

std::string temp_folder() {
    std::string tmp = env_text("TMPDIR");
    struct stat st {};
    // A relative, missing or non-folder TMPDIR is passed over.
    if (!tmp.empty() && tmp[0] == '/' && ::stat(tmp.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return strip_slash(tmp);
    return "/tmp";
}

std::string config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }
std::string data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }
std::string state_home() { return xdg_folder("XDG_STATE_HOME", ".local/state"); }

std::string config_dirs() {
    std::string value = env_text("XDG_CONFIG_DIRS");
    return value.empty() ? "/etc/xdg" : value;
}

std::string data_dirs() {
    std::string value = env_text("XDG_DATA_DIRS");
    return value.empty() ? "/usr/local/share:/usr/share" : value;
}

std::string user_name() {
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    // The name comes from the real user id first; USER is asked only when the database has none,
    // and the bare number is the last resort.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    std::string name = env_text("USER");
    return name.empty() ? std::to_string(::getuid()) : name;
}

std::string program_path() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating null, so the length must come from n.
    return std::string(buf.data(), static_cast<size_t>(n));
}

std::string current_folder() {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        // ERANGE means the buffer is too small: it doubles from 4096 bytes up to 2 MiB, then the
        // call gives up. Other errors, such as a deleted folder, end it at once.
        if (errno != ERANGE || buf.size() > (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

bool change_folder(const std::string& folder) { return !folder.empty() && ::chdir(folder.c_str()) == 0; }

bool private_runtime_folder(std::string& folder, std::string& error) {
    std::string base = env_text("XDG_RUNTIME_DIR");
    if (!base.empty() && base[0] == '/')
        folder = strip_slash(base) + "/zelvane";
    else
        folder = "/tmp/zelvane-" + std::to_string(::getuid());
    // An existing folder is no failure here, but mkdir leaves its owner and mode alone, so the
    // checks below must follow.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    // Another user could have made the folder first under /tmp: never trust one that is not ours.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link is refused as not being a folder. Any right
    // for group or others fails too: 0750 & 077 leaves 050, while 0700 leaves 0.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        error = folder + " is not a private folder of this user";
        return false;
    }
    return true;
}

} // namespace plat::os

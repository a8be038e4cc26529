#include "platform/os/file_holders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace plat::os {

namespace {

bool is_pid(const std::string& name) {
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The kernel keeps the first 15 bytes of a program's name.
constexpr size_t KEPT_NAME = 15;
constexpr char DELETED[] = " (deleted)";

std::string program_name(const std::filesystem::path& proc) {
    std::ifstream in(proc / "comm");
    std::string name;
    std::getline(in, name);
    if (name.size() < KEPT_NAME)
        return name;
    // A name of that length may have been cut: the program file's own name is whole, and
    // stands in where it begins with what the kernel kept (a program may name itself anew).
    std::error_code ec;
    std::string file = std::filesystem::read_symlink(proc / "exe", ec).filename().string();
    if (file.size() > sizeof DELETED - 1 &&
        file.compare(file.size() - (sizeof DELETED - 1), std::string::npos, DELETED) == 0)
        file.resize(file.size() - (sizeof DELETED - 1));
    return !ec && file.compare(0, name.size(), name) == 0 ? file : name;
}

bool holds(const std::filesystem::path& fds, const struct stat& file) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
        struct stat target {};
        // stat follows the descriptor's link to the open file itself, renamed or not.
        if (::stat(fd.path().c_str(), &target) == 0 && target.st_dev == file.st_dev && target.st_ino == file.st_ino)
            return true;
    }
    return false;
}

} // namespace

std::vector<TFileHolder> processes_holding(const std::string& path) {
    std::vector<TFileHolder> holders;
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return holders;
    const pid_t self = ::getpid();
    const uid_t user = ::getuid();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (!is_pid(name))
            continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str(), nullptr, 10));
        struct stat owner {};
        if (pid == self || ::stat(entry.path().c_str(), &owner) != 0 || owner.st_uid != user)
            continue;
        if (holds(entry.path() / "fd", file))
            holders.push_back({pid, program_name(entry.path())});
    }
    return holders;
}

} // namespace plat::os

#pragma once

// What posix_spawn takes for one start, made and released in one place: the argument
// vector (the program's name first), the working folder, every signal unblocked and at its
// default in the child, and a process group of its own when asked for.

#include <spawn.h>
#include <string>
#include <vector>

namespace plat::os {

class TSpawnSetup {
public:
    TSpawnSetup(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                bool own_group);
    ~TSpawnSetup();
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // Further actions (streams redirected) go after the change of folder.
    posix_spawn_file_actions_t* actions() { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attr_; }
    char* const* argv() { return argv_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> argv_;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

} // namespace plat::os

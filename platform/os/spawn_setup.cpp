/*
 * Prepares everything posix_spawn needs in the constructor and releases it in the destructor. The
 * argument pointers refer to strings_, so the object must outlive the call that uses them.
 */
#include "platform/os/spawn_setup.h"

#include <csignal>

namespace plat::os {

TSpawnSetup::TSpawnSetup(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                         bool own_group) {
    strings_.reserve(args.size() + 1);
    strings_.push_back(program);
    strings_.insert(strings_.end(), args.begin(), args.end());
    // The pointers are taken once every string is in place, so none of them moves after.
    for (std::string& s : strings_)
        argv_.push_back(s.data());
    // posix_spawn finds the end of the arguments by this null.
    argv_.push_back(nullptr);

    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    if (own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means the child's own process id becomes its group id.
        posix_spawnattr_setpgroup(&attr_, 0);
    }
    // The mask, defaults and group set above take effect only through their flags.
    posix_spawnattr_setflags(&attr_, flags);
}

TSpawnSetup::~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
}

} // namespace plat::os

/*
 * Starts a program in a process group of its own with input, output and errors on /dev/null. The
 * TProcess it fills has own_group set, so end_process later signals the whole group.
 */
#include "platform/os/quiet_start.h"

#include <fcntl.h>
#include <spawn.h>

#include "platform/os/spawn_setup.h"

extern char** environ;

namespace plat::os {

TOsResult start_quiet_process(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, TProcess& process) {
    process = {};
    if (program.empty())
        return TOsResult::failure(ERROR_FILE_NOT_FOUND, "cannot start a program without a name");
    TSpawnSetup spawn(program, args, folder, true);
    // These run in the child before the program does; descriptors 0, 1 and 2 of the caller stay as
    // they are.
    posix_spawn_file_actions_addopen(spawn.actions(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(spawn.actions(), 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(spawn.actions(), 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Unlike start_process this does not search PATH: a name without a '/' is taken as a file
    // path.
    const int rc = posix_spawn(&pid, program.c_str(), spawn.actions(), spawn.attributes(), spawn.argv(), environ);
    if (rc != 0)
        return TOsResult::from_errno(rc, "cannot start " + program);
    process.pid = pid;
    process.own_group = true;
    return TOsResult::success();
}

} // namespace plat::os

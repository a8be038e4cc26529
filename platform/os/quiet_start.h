#pragma once

// Starting a program that must not speak: its input, output and error streams go to
// /dev/null, and it leads a process group of its own, so that end_process ends whatever
// it started too.

#include <string>
#include <vector>

#include "platform/os/last_error.h"
#include "platform/os/process.h"

namespace plat::os {

// `program` is started as given (never looked for along PATH). A failure to execute it (no
// execute bit, a file this machine cannot run) is a failed start.
TOsResult start_quiet_process(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, TProcess& process);

} // namespace plat::os

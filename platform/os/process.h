#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/os/last_error.h"

// Starting other programs: always directly with posix_spawn, never through a shell, with the
// arguments as a list, so no text from outside can change what runs.
namespace plat::os {

// Splits a command line as the system's runtime did: blanks and tabs separate arguments,
// double quotes group them ("" inside quotes is one quote), and backslashes are literal
// except before a double quote (2n backslashes + quote: n backslashes and a quote that groups;
// 2n+1: n backslashes and a literal quote).
std::vector<std::string> split_command_line(std::string_view line);

struct TProcess {
    pid_t pid = -1;
    bool own_group = false; // the process leads a process group of its own
};

// `program` without a '/' is looked for along PATH. `args` are the arguments after the
// program's name. An empty folder keeps the caller's current folder.
TOsResult start_process(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                        TProcess& process, bool own_group = false);
// Runs `program` in this process's place (same process id, so whoever waits for this
// process gets that program's exit code), in `folder` when one is given; arguments as for
// start_process. Returns only when it could not, with the reason.
TOsResult replace_process(const std::string& program, const std::vector<std::string>& args, const std::string& folder);
// Waits for the end; timeout_ms < 0 waits without limit. ERROR_WAIT_TIMEOUT when the time ran
// out (the process goes on). A process ended by a signal gives 128 + the signal's number.
TOsResult wait_process(TProcess& process, int timeout_ms, int& exit_code);
// Lets a started process run on unwatched: its end is collected later, so it never
// lingers as a zombie.
void forget_process(TProcess& process);
// Ends the process and, when it has one, its whole group, and collects it: SIGTERM first, so
// a program can save and close; SIGKILL to those still running after grace_ms (0: at once).
// False when the process still had not ended a moment after SIGKILL (it is then collected
// later, as by forget_process).
inline constexpr int END_GRACE_MS = 2000;
bool end_process(TProcess& process, int grace_ms = END_GRACE_MS);

bool process_alive(pid_t pid);

} // namespace plat::os

/*
 * Starts child processes, waits for them, ends them and collects them. start_process fills a
 * TProcess; once the child is collected its pid becomes -1, because the system may give the number
 * to another process. A child that is no longer watched goes through forget_process into a list
 * guarded by forgotten_mutex, which is swept at each start_process and forget_process.
 * split_command_line stands apart and works on text alone.
 */
#include "platform/os/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/os/owned_fd.h"
#include "platform/os/spawn_setup.h"

extern char** environ;

namespace plat::os {

namespace {

// Turns a wait status into one number: exit(3) gives 3, and death by SIGKILL, signal 9, gives 137.
int exit_code_of(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

std::mutex forgotten_mutex;
std::vector<pid_t> forgotteN;

// Milliseconds left until deadline, rounded up: a wait never ends before its time is out.
int ms_until(std::chrono::steady_clock::time_point deadline) {
    // With 0.2 ms left this gives 1, not 0, so the caller waits once more instead of reporting a
    // timeout early.
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
}

} // namespace

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            char c = line[i];
            if (c == '\\') {
                // The backslashes are counted first, as their meaning hangs on what follows. Three
                // and a quote give one backslash and a literal quote; two and a quote give one
                // backslash, and the quote is left for the next round, where it opens or closes a
                // group.
                size_t run = 0;
                while (i < n && line[i] == '\\')
                    ++run, ++i;
                if (i < n && line[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(run, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            arg += c;
            ++i;
        }
        // Pushed even when empty, so "" on the line counts as an argument. A quote left open runs
        // to the end of the line.
        args.push_back(std::move(arg));
    }
    return args;
}

static void reap_forgotten() {
    std::lock_guard<std::mutex> lock(forgotten_mutex);
    // 0 means the child still runs and stays listed. A pid means it was just collected, and an
    // error that there is nothing to wait for; both leave the list. WNOHANG keeps the sweep from
    // blocking.
    std::erase_if(forgotteN, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void forget_process(TProcess& process) {
    if (process.pid > 0) {
        // This lock must end before reap_forgotten, which takes the same mutex; std::mutex cannot
        // be locked twice by one thread.
        std::lock_guard<std::mutex> lock(forgotten_mutex);
        forgotteN.push_back(process.pid);
    }
    process = {};
    reap_forgotten();
}

TOsResult start_process(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                        TProcess& process, bool own_group) {
    reap_forgotten();
    process = {};
    if (program.empty())
        return TOsResult::failure(ERROR_FILE_NOT_FOUND, "cannot start a program without a name");
    TSpawnSetup spawn(program, args, folder, own_group);
    pid_t pid = -1;
    const int rc = program.find('/') == std::string::npos
                       ? posix_spawnp(&pid, program.c_str(), spawn.actions(), spawn.attributes(), spawn.argv(), environ)
                       : posix_spawn(&pid, program.c_str(), spawn.actions(), spawn.attributes(), spawn.argv(), environ);
    // posix_spawn returns the error number itself, so rc is used and not errno.
    if (rc != 0)
        return TOsResult::from_errno(rc, "cannot start " + program);
    process.pid = pid;
    process.own_group = own_group;
    return TOsResult::success();
}

TOsResult replace_process(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    // The whole path is required because chdir comes before execv: a relative one would be looked
    // up in the new folder.
    if (program.empty() || program[0] != '/')
        return TOsResult::failure(ERROR_FILE_NOT_FOUND, "cannot run a program without its whole path: " + program);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // argv points into the strings of `words`, so `words` must not change or go away before execv.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0)
        return TOsResult::from_errno(errno, "cannot change to the folder " + folder);
    ::execv(program.c_str(), argv.data());
    return TOsResult::from_errno(errno, "cannot run " + program);
}

TOsResult wait_process(TProcess& process, int timeout_ms, int& exit_code) {
    if (process.pid <= 0)
        return TOsResult::failure(ERROR_INVALID_HANDLE, "no process to wait for");
    int status = 0;
    if (timeout_ms < 0) {
        pid_t got;
        while ((got = ::waitpid(process.pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (got < 0)
            return TOsResult::from_errno(errno, "cannot wait for process " + std::to_string(process.pid));
        exit_code = exit_code_of(status);
        process.pid = -1;
        return TOsResult::success();
    }
    // A process descriptor wakes the wait the moment the child ends; no polling with sleeps.
    const TOwnedFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Asked before the clock, so a child that has already ended is collected even with a
        // timeout of 0. After a timeout the pid stays set, and the caller can wait again or end
        // the process.
        pid_t got = ::waitpid(process.pid, &status, WNOHANG);
        if (got == process.pid) {
            exit_code = exit_code_of(status);
            process.pid = -1;
            return TOsResult::success();
        }
        if (got < 0 && errno != EINTR)
            return TOsResult::from_errno(errno, "cannot wait for process " + std::to_string(process.pid));
        const int left = ms_until(deadline);
        if (left <= 0)
            return TOsResult::failure(ERROR_WAIT_TIMEOUT, "process " + std::to_string(process.pid) + " still runs");
        if (pidfd.Valid()) {
            struct pollfd p {
                pidfd.Get(), POLLIN, 0
            };
            ::poll(&p, 1, left);
        } else {
            struct timespec ts {
                0, 5'000'000
            };
            ::nanosleep(&ts, nullptr);
        }
    }
}

namespace {

void signal_process(const TProcess& process, int sig) {
    // A negative pid addresses the whole group. The second kill still reaches the leader should
    // the group signal fail.
    if (process.own_group)
        ::kill(-process.pid, sig);
    ::kill(process.pid, sig);
}

// Whether the group still has members other than a leader that has been collected.
bool group_alive(pid_t group) { return ::kill(-group, 0) == 0 || errno == EPERM; }

} // namespace

bool end_process(TProcess& process, int grace_ms) {
    if (process.pid <= 0)
        return true;
    // The copy keeps the pid for the group signal further down, as a successful wait sets
    // process.pid to -1.
    const TProcess target = process;
    int code = 0;
    if (grace_ms > 0) {
        signal_process(target, SIGTERM);
        if (wait_process(process, grace_ms, code)) {
            // The leader has gone; members of its group that stayed on are not let off.
            if (target.own_group && group_alive(target.pid))
                ::kill(-target.pid, SIGKILL);
            return true;
        }
    }
    signal_process(target, SIGKILL);
    // SIGKILL cannot be caught; a process that outlives it hangs in the kernel.
    if (wait_process(process, 1000, code))
        return true;
    forget_process(process);
    return false;
}

bool process_alive(pid_t pid) {
    // kill would take 0 as the caller's own group and a negative number as another group or
    // everyone.
    if (pid <= 0)
        return false;
    // Signal 0 only checks. EPERM means the process exists but belongs to someone else; an ended
    // child not yet collected also counts as alive.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace plat::os

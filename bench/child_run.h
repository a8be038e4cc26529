#pragma once

// A job run as a process of its own, as the yardsticks are: its time then includes handing
// its memory back and closing its files, and its CPU time shows in RUSAGE_CHILDREN once it
// has been waited for, beside the yardstick's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Runs job in a forked copy of this process (which must hold no other threads at the time);
// true when it returned true there.
inline bool in_child(const std::function<bool()>& job) {
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
        _exit(job() ? 0 : 1);
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

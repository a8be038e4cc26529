#pragma once

// Tests: another process of ours that sends one request to a window of the test's process
// while the test's loop runs, and reports how it went.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/window_registry.h"

// A private runtime folder for the window registry while it lives (a short path: socket
// paths have little room), and a registry that starts afresh in it.
class TScopedRuntimeFolder {
public:
    TScopedRuntimeFolder() {
        if (plat::os::make_private_folder(plat::os::temp_folder(), "zq-", folder_))
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
        plat::os::reset_window_registry();
    }
    ~TScopedRuntimeFolder() {
        plat::os::reset_window_registry();
        ::unsetenv("XDG_RUNTIME_DIR");
        if (!folder_.empty())
            (void)plat::os::remove_tree(folder_);
    }
    TScopedRuntimeFolder(const TScopedRuntimeFolder&) = delete;
    TScopedRuntimeFolder& operator=(const TScopedRuntimeFolder&) = delete;
    bool ok() const { return !folder_.empty(); }

private:
    std::string folder_;
};

// Another process of ours: sends one request to a window of the test's process (given by
// its handle there) and reports "<error code>:<result>" on a pipe. It touches nothing of the toolkit.
class TRequestSender {
public:
    ~TRequestSender() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void start(HWND target, const plat::os::TWindowMessage& message) {
        const auto handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(
            (static_cast<std::uint64_t>(::getpid()) << 32) | reinterpret_cast<std::uintptr_t>(target)));
        (void)!::pipe(report_);
        pid_ = ::fork();
        if (pid_ == 0) {
            int64_t result = 0;
            const unsigned code = plat::os::send_window_message(handle, message, result, 3000).code;
            const std::string text = std::to_string(code) + ":" + std::to_string(result);
            (void)!::write(report_[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(report_[1]);
    }
    // Whether the report is there, waiting up to ms for it without running the loop.
    bool reported(int ms) const {
        struct pollfd p {
            report_[0], POLLIN, 0
        };
        return ::poll(&p, 1, ms) > 0;
    }
    std::string report() {
        std::string text;
        char buf[64];
        ssize_t n;
        while ((n = ::read(report_[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return text;
    }

private:
    pid_t pid_ = -1;
    int report_[2] = {-1, -1};
};

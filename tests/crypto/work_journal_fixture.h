#pragma once

// A test of the work journal: its state folder of its own (XDG_STATE_HOME, put back after
// the test), and runs in a child process that a kill may end, as a killed program ends.

#include "tests/crypto/zve_container_support.h"
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TWorkJournalTest : public ZveTest {
protected:
    void SetUp() override {
        ZveTest::SetUp();
        const char* old = std::getenv("XDG_STATE_HOME");
        had_state_ = old != nullptr;
        if (old)
            old_state_ = old;
        ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
    }
    void TearDown() override {
        if (had_state_)
            ::setenv("XDG_STATE_HOME", old_state_.c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        ZveTest::TearDown();
    }

    // Runs the step in a child process that ends without striking anything out of its
    // journal, as a killed run would; or kills it after delay_ms. The milliseconds it ran.
    static double run_child(const std::function<void()>& step, double delay_ms = -1) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            step();
            ::_exit(0);
        }
        if (delay_ms >= 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(delay_ms * 1000)));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // A name the program gives its work files and folders.
    static bool is_work_entry(const std::string& name) {
        return name.rfind(".zve-", 0) == 0 || name.rfind(".zelvane-unzip-", 0) == 0 ||
               (name.size() > 4 && name.compare(name.size() - 4, 4, ".ZVX") == 0);
    }

    // The work entries in the folder, by the names the program gives them.
    static std::vector<std::string> work_entries_in(const std::string& folder) {
        std::vector<std::string> left;
        for (const auto& name : names_in(folder))
            if (is_work_entry(name))
                left.push_back(name);
        return left;
    }

    TTempDir state_;
    bool had_state_ = false;
    std::string old_state_;
};

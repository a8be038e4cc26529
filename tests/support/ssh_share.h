#pragma once

// A network folder for the tests, for real: an sshd of the test's own on 127.0.0.1 (a free
// port, a host key and a user key made in the test's work folder, its own config file) and
// the server's folder mounted through sshfs, as a user mounts a share. The user's own ~/.ssh
// is never read nor written. What the program writes through the mount is checked in the
// server's folder itself. Starting needs root, /dev/fuse, sshd and sshfs: without them
// Start() says why, for the test to skip.

#include <string>
#include <vector>

#include <sys/types.h>

class TSshShare {
public:
    TSshShare() = default;
    ~TSshShare() { Stop(); }
    TSshShare(const TSshShare&) = delete;
    TSshShare& operator=(const TSshShare&) = delete;

    // Starts the server with its keys and config in `work` and mounts its folder
    // `work`/server at `work`/share. Empty on success, else why it cannot run here.
    std::string Start(const std::string& work);
    // Unmounts and ends the server; nothing of either outlives the test.
    void Stop();

    // The folder as the server holds it (the real directory) and as the mount shows it.
    const std::string& server() const { return server_; }
    const std::string& share() const { return share_; }

private:
    std::string StartServer(const std::string& work);
    std::string Mount(const std::string& work);

    std::string server_;
    std::string share_;
    pid_t sshd_ = -1;
    int port_ = 0;
    bool mounted_ = false;
};

// Runs a program (found on the PATH) with its arguments and waits for it: true when it ended
// with 0. Its output goes to `log` when given, else nowhere.
bool run_program(const std::vector<std::string>& args, const std::string& log = {});

/*
 * Builds a real network mount in steps that depend on each other: Start() checks what the machine
 * offers, StartServer() makes the keys and the config and waits until sshd accepts connections,
 * and Mount() then uses the port it stored. A step that fails returns its reason as text, and an
 * empty string means success. sshd_ and mounted_ record what is up, so that Stop() can undo a
 * start that failed halfway as well as a complete one.
 */
#include "tests/support/ssh_share.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What statfs says of a FUSE mount.
constexpr long FUSE_MAGIC = 0x65735546;

// Starts the program with its output in `log` (or nowhere); its process id, -1 when it
// could not start.
pid_t spawn_program(const std::vector<std::string>& args, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = log.empty() ? "/dev/null" : log;
    // Descriptor 1 is opened first and then copied to 2, so both streams share one open file;
    // O_APPEND keeps what the log already holds.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

bool installed(const std::string& tool) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
        if (::access((std::string(dir) + "/" + tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A port of 127.0.0.1 that nothing listens on now.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    // Port 0 in the zeroed address makes the kernel choose a free port, which getsockname reads
    // back; closing the socket leaves the port for sshd to bind.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool still_running(pid_t pid) {
    int status = 0;
    // 0 means the child has not ended yet. Once it has, this call reaps it, so its id must not be
    // signalled or waited for again.
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string user_name() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : "root";
}

} // namespace

bool run_program(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = spawn_program(args, log);
    int status = 0;
    // The pid test comes first, because waitpid(-1) would wait for any child, a running sshd
    // included.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TSshShare::Start(const std::string& work) {
    if (::geteuid() != 0)
        return "a test sshd that the test user logs in to needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return "no /dev/fuse: FUSE mounts are not possible here";
    for (const char* tool : {"sshd", "sshfs", "ssh-keygen", "fusermount3"})
        if (!installed(tool))
            return std::string(tool) + " is not installed (scripts/setup installs it)";
    server_ = work + "/server";
    share_ = work + "/share";
    fs::create_directories(server_);
    fs::create_directories(share_);
    if (std::string why = StartServer(work); !why.empty())
        return why;
    return Mount(work);
}

std::string TSshShare::StartServer(const std::string& work) {
    for (const char* key : {"host_key", "user_key"})
        if (!run_program({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", work + "/" + key}))
            return std::string("ssh-keygen could not make ") + key;
    // `work` must be a fresh folder: copy_file throws when authorized_keys is already there.
    fs::copy_file(work + "/user_key.pub", work + "/authorized_keys");
    // sshd keeps its privilege separation there; a machine that never ran it has none.
    ::mkdir("/run/sshd", 0755);
    const int port = free_port();
    if (port <= 0)
        return "no free port on 127.0.0.1";
    {
        std::ofstream config(work + "/sshd_config");
        // Root may log in by key alone; StrictModes no keeps sshd from refusing the key file over
        // the modes of its folders.
        config << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << work << "/host_key\n"
               << "AuthorizedKeysFile " << work << "/authorized_keys\nPidFile " << work << "/sshd.pid\n"
               << "PermitRootLogin prohibit-password\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
               << "UsePAM no\nStrictModes no\nSubsystem sftp internal-sftp\n";
    }
    const std::string log = work + "/sshd.log";
    // -D keeps sshd in the foreground, so that sshd_ stays the server's id, and -e sends its
    // messages to the log that the errors below quote.
    sshd_ = spawn_program({"/usr/sbin/sshd", "-D", "-e", "-f", work + "/sshd_config"}, log);
    if (sshd_ <= 0)
        return "sshd could not start";
    // Waits for the server itself, not for a time: it either listens or ends saying why.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!accepts(port)) {
        if (!still_running(sshd_)) {
            // still_running() has reaped it: -1 keeps Stop() from signalling an id the system may
            // have given away again.
            sshd_ = -1;
            return "sshd ended: " + read_all(log);
        }
        if (std::chrono::steady_clock::now() > give_up)
            return "sshd does not listen: " + read_all(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    port_ = port;
    return {};
}

std::string TSshShare::Mount(const std::string& work) {
    // An empty file given with -F makes ssh skip both the user's and the system's configuration.
    std::ofstream(work + "/ssh_config") << "";
    // accept-new records the unknown host key without asking, and BatchMode makes ssh fail rather
    // than wait for a password.
    const std::string options = "IdentityFile=" + work + "/user_key,UserKnownHostsFile=" + work +
                                "/known_hosts,GlobalKnownHostsFile=/dev/null,StrictHostKeyChecking=accept-new,"
                                "BatchMode=yes,IdentitiesOnly=yes";
    const std::string log = work + "/sshfs.log";
    if (!run_program({"sshfs", "-p", std::to_string(port_), "-F", work + "/ssh_config", "-o", options,
                      user_name() + "@127.0.0.1:" + server_, share_},
                     log))
        return "sshfs could not mount the server's folder: " + read_all(log);
    // Set before the check below, so that Stop() unmounts even when that check fails.
    mounted_ = true;
    struct statfs seen {};
    // Without a mount, statfs would describe the file system that holds the plain folder.
    if (::statfs(share_.c_str(), &seen) != 0 || seen.f_type != FUSE_MAGIC)
        return "the server's folder is not what is mounted there";
    return {};
}

void TSshShare::Stop() {
    // Unmounts while the server still runs; if that fails, -z detaches the mount at once and
    // finishes when its last use ends.
    if (mounted_ && !run_program({"fusermount3", "-u", share_}))
        (void)run_program({"fusermount3", "-u", "-z", share_});
    mounted_ = false;
    if (sshd_ > 0) {
        ::kill(sshd_, SIGTERM);
        int status = 0;
        ::waitpid(sshd_, &status, 0);
    }
    sshd_ = -1;
}

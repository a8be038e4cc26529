#include "platform/os/window_registry.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <utility>

#include "platform/os/atomic_file.h"
#include "platform/os/folder_listing.h"
#include "platform/os/owned_fd.h"
#include "platform/os/process.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"

namespace plat::os {

namespace {

constexpr char MAGIC[4] = {'Z', 'W', 'M', '2'};
// How long a receiver waits for the rest of a request that has begun to arrive.
constexpr int REQUEST_READ_MS = 1000;
constexpr uint32_t MAX_NAME = 256;
constexpr uint32_t MAX_BLOCKS = 8192;

TOwnedFd listen_fD;
pid_t listen_piD = 0;
uid_t expected_uiD = 0;
[[maybe_unused]] const bool uid_reset = keep_initial(expected_uiD);
std::function<void(int)> socket_watcheR;

void tell_watcher(int fd) {
    if (socket_watcheR)
        socket_watcheR(fd);
}

uid_t expected_uid() { return expected_uiD ? expected_uiD : ::getuid(); }

bool runtime_folder(std::string& folder, std::string& error) { return private_runtime_folder(folder, error); }

std::string entry_name(pid_t pid, uint32_t id) { return "win-" + std::to_string(pid) + "-" + std::to_string(id); }

std::string socket_path(const std::string& folder, pid_t pid) { return folder + "/sock-" + std::to_string(pid); }

// The start time of a process (clock ticks since boot): together with the id it names one
// process even after the id has been handed out again.
std::string start_time(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos)
        return {};
    std::istringstream rest(stat.substr(paren + 2));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22)
            return field;
    return {};
}

bool peer_ok(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == expected_uid();
}

bool wait_for(int fd, short events, int timeout_ms) {
    struct pollfd p {
        fd, events, 0
    };
    int rc;
    while ((rc = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    return rc > 0 && (p.revents & events);
}

using TClock = std::chrono::steady_clock;

// Rounded up, so a wait of that long ends at or after the deadline.
int ms_left(TClock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads n bytes unless the deadline passes first.
bool read_exact(int fd, void* out, size_t n, TClock::time_point deadline) {
    char* dst = static_cast<char*>(out);
    while (n) {
        if (!wait_for(fd, POLLIN, ms_left(deadline)))
            return false;
        ssize_t got = ::recv(fd, dst, n, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        dst += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool write_all(int fd, const void* data, size_t n) {
    const char* src = static_cast<const char*>(data);
    while (n) {
        ssize_t put = ::send(fd, src, n, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        src += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_u64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t get_u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t get_u64(const unsigned char* p) { return get_u32(p) | (static_cast<uint64_t>(get_u32(p + 4)) << 32); }

TOsResult write_entry(uint32_t id, const std::string& class_name, const std::string& title) {
    std::string folder, error;
    if (!runtime_folder(folder, error))
        return TOsResult::failure(ERROR_ACCESS_DENIED, error);
    if (window_message_socket() < 0)
        return TOsResult::failure(last_error() ? last_error() : ERROR_ACCESS_DENIED,
                                  "cannot listen for messages in " + folder);
    pid_t pid = ::getpid();
    // Class and title on lines of their own; a title cannot break the layout.
    auto one_line = [](std::string text) {
        for (char& c : text)
            if (c == '\n' || c == '\r')
                c = ' ';
        return text;
    };
    std::string text = std::to_string(pid) + "\n" + start_time(pid) + "\n" + std::to_string(id) + "\n" +
                       one_line(class_name) + "\n" + one_line(title) + "\n";
    return atomic_write(folder + "/" + entry_name(pid, id), text, 0600);
}

bool read_entry(const std::string& path, TWindowEntry& entry, std::string& started) {
    std::ifstream in(path);
    std::string pid, id;
    if (!std::getline(in, pid) || !std::getline(in, started) || !std::getline(in, id) ||
        !std::getline(in, entry.class_name) || !std::getline(in, entry.title))
        return false;
    char* end = nullptr;
    entry.pid = static_cast<pid_t>(std::strtol(pid.c_str(), &end, 10));
    entry.id = static_cast<uint32_t>(std::strtoul(id.c_str(), &end, 10));
    return entry.pid > 0;
}

// Unlinks this process's window entries in the folder; a folder that cannot be listed keeps
// them, and says why.
TOsResult remove_own_entries(const std::string& folder) {
    const std::string prefix = "win-" + std::to_string(::getpid()) + "-";
    std::vector<std::string> names;
    TOsResult listed = list_names(folder, names);
    for (const std::string& name : names)
        if (name.compare(0, prefix.size(), prefix) == 0)
            ::unlink((folder + "/" + name).c_str());
    return listed;
}

// Only the process that made the socket removes; a forked child has made none.
TOsResult remove_own_files() {
    if (!listen_fD.Valid() || listen_piD != ::getpid())
        return TOsResult::success();
    std::string folder, error;
    if (!runtime_folder(folder, error))
        return TOsResult::failure(ERROR_ACCESS_DENIED, error);
    TOsResult removed = remove_own_entries(folder);
    ::unlink(socket_path(folder, ::getpid()).c_str());
    return removed;
}

// At a normal exit nothing of this process stays in the runtime folder for others to
// find: no window entry (with the user's titles) and no socket. The event loop that
// watched the socket may be gone by then, so it is not told. Entries that a failed listing
// kept are those of an ended process, which the next search drops without counting them.
void leave_at_exit() { (void)remove_own_files(); }

} // namespace

TOsResult leave_window_registry() {
    TOsResult left = remove_own_files();
    if (listen_piD == ::getpid())
        reset_window_registry();
    return left;
}

void set_expected_peer_uid(uid_t uid) { expected_uiD = uid; }

void reset_window_registry() {
    if (listen_fD.Valid())
        tell_watcher(-1);
    listen_fD.Reset();
    listen_piD = 0;
}

namespace {
[[maybe_unused]] const bool registry_reset = add_state_reset(reset_window_registry);
} // namespace

void set_window_socket_watcher(std::function<void(int fd)> watcher) {
    socket_watcheR = std::move(watcher);
    if (listen_fD.Valid() && listen_piD == ::getpid())
        tell_watcher(listen_fD.Get());
}

int window_message_socket() {
    if (listen_fD.Valid() && listen_piD == ::getpid())
        return listen_fD.Get();
    if (listen_fD.Valid()) // inherited across fork: the parent's socket, not ours
        tell_watcher(-1);
    listen_fD.Reset();
    std::string folder, error;
    if (!runtime_folder(folder, error)) {
        set_last_error(ERROR_ACCESS_DENIED);
        return -1;
    }
    std::string path = socket_path(folder, ::getpid());
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        set_last_error(ERROR_FILENAME_EXCED_RANGE);
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    TOwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) {
        set_last_error_from_errno(errno);
        return -1;
    }
    ::unlink(path.c_str()); // a leftover of an ended process with our id
    if (::bind(fd.Get(), reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.Get(), 16) != 0) {
        set_last_error_from_errno(errno);
        return -1;
    }
    // The socket is made with the creation mask's mode; the folder keeps others out, and
    // the socket itself says so too.
    (void)::chmod(path.c_str(), 0600);
    static const bool leaves_at_exit = std::atexit(leave_at_exit) == 0;
    (void)leaves_at_exit;
    listen_fD = std::move(fd);
    listen_piD = ::getpid();
    tell_watcher(listen_fD.Get());
    return listen_fD.Get();
}

TOsResult register_window(uint32_t id, const std::string& class_name, const std::string& title) {
    return write_entry(id, class_name, title);
}

TOsResult update_window_title(uint32_t id, const std::string& title) {
    std::string folder, error;
    if (!runtime_folder(folder, error))
        return TOsResult::failure(ERROR_ACCESS_DENIED, error);
    TWindowEntry entry;
    std::string started;
    if (!read_entry(folder + "/" + entry_name(::getpid(), id), entry, started))
        return TOsResult::failure(ERROR_INVALID_HANDLE, "window " + std::to_string(id) + " is not registered");
    return write_entry(id, entry.class_name, title);
}

void unregister_window(uint32_t id) {
    std::string folder, error;
    if (runtime_folder(folder, error))
        ::unlink((folder + "/" + entry_name(::getpid(), id)).c_str());
}

TOsResult find_windows(const std::string& class_name, const std::string& title, std::vector<TWindowEntry>& found) {
    found.clear();
    std::string folder, error;
    if (!runtime_folder(folder, error))
        return TOsResult::success();
    // A folder that cannot be read tells nothing either way: "no window" would let a second
    // copy run beside the first.
    std::vector<std::string> names;
    if (TOsResult listed = list_names(folder, names); !listed)
        return listed;
    std::vector<std::pair<int64_t, TWindowEntry>> live;
    for (const std::string& name : names) {
        if (name.compare(0, 4, "win-") != 0)
            continue;
        const std::string path = folder + "/" + name;
        TWindowEntry entry;
        std::string started;
        if (!read_entry(path, entry, started))
            continue;
        if (!process_alive(entry.pid) || start_time(entry.pid) != started) {
            ::unlink(path.c_str());
            ::unlink(socket_path(folder, entry.pid).c_str());
            continue;
        }
        if ((!class_name.empty() && entry.class_name != class_name) || (!title.empty() && entry.title != title))
            continue;
        live.emplace_back(std::strtoll(started.c_str(), nullptr, 10), std::move(entry));
    }
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.pid != b.second.pid ? a.second.pid < b.second.pid : a.second.id < b.second.id;
    });
    for (auto& [when, entry] : live)
        found.push_back(std::move(entry));
    return TOsResult::success();
}

HWND window_handle_of(const TWindowEntry& entry) {
    uint64_t value = entry.pid == ::getpid() ? entry.id : (static_cast<uint64_t>(entry.pid) << 32) | entry.id;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

bool window_entry_of(HWND handle, pid_t& pid, uint32_t& id) {
    uint64_t value = reinterpret_cast<uintptr_t>(handle);
    if (!value)
        return false;
    pid = (value >> 32) ? static_cast<pid_t>(value >> 32) : ::getpid();
    id = static_cast<uint32_t>(value & 0xFFFFFFFFu);
    return true;
}

namespace {

bool socket_address(pid_t pid, struct sockaddr_un& addr, std::string& error) {
    std::string folder;
    if (!runtime_folder(folder, error))
        return false;
    std::string path = socket_path(folder, pid);
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A send timeout of 0 would mean none at all.
void set_send_timeout(int fd, int ms) {
    ms = std::max(ms, 1);
    struct timeval tv {
        ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000)
    };
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

std::string request_wire(const TWindowMessage& message, uint32_t target) {
    std::string wire(MAGIC, sizeof MAGIC);
    put_u32(wire, static_cast<uint32_t>(message.name.size()));
    wire += message.name;
    put_u32(wire, target);
    put_u64(wire, message.wparam);
    put_u64(wire, static_cast<uint64_t>(message.lparam));
    put_u32(wire, static_cast<uint32_t>(message.data.size() / 8));
    wire.append(reinterpret_cast<const char*>(message.data.data()), message.data.size());
    return wire;
}

// One request off an accepted connection, every read bounded by one deadline.
bool read_request(int fd, TWindowMessage& message) {
    const auto deadline = TClock::now() + std::chrono::milliseconds(REQUEST_READ_MS);
    unsigned char head[8];
    if (!read_exact(fd, head, 8, deadline) || std::memcmp(head, MAGIC, 4) != 0)
        return false;
    uint32_t name_len = get_u32(head + 4);
    if (name_len == 0 || name_len > MAX_NAME)
        return false;
    message.name.resize(name_len);
    unsigned char tail[24];
    if (!read_exact(fd, message.name.data(), name_len, deadline) || !read_exact(fd, tail, sizeof tail, deadline))
        return false;
    message.target = get_u32(tail);
    message.wparam = get_u64(tail + 4);
    message.lparam = static_cast<int64_t>(get_u64(tail + 12));
    uint32_t blocks = get_u32(tail + 20);
    if (blocks > MAX_BLOCKS)
        return false;
    message.data.resize(static_cast<size_t>(blocks) * 8);
    return message.data.empty() || read_exact(fd, message.data.data(), message.data.size(), deadline);
}

// Connects to the receiver's socket. A receiver that does not take connections fills its
// backlog; the send timeout bounds the wait for a place in it.
TOsResult connect_to(int fd, const struct sockaddr_un& addr, const std::string& who, int timeout_ms) {
    set_send_timeout(fd, timeout_ms);
    int rc;
    while ((rc = ::connect(fd, reinterpret_cast<const struct sockaddr*>(&addr), sizeof addr)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        if (errno == EAGAIN || errno == EINPROGRESS)
            return TOsResult::failure(ERROR_WAIT_TIMEOUT, who + " did not take the message");
        if (errno == ECONNREFUSED || errno == ENOENT)
            return TOsResult::failure(ERROR_INVALID_WINDOW_HANDLE, who + " has no windows any more");
        return TOsResult::from_errno(errno, "cannot reach " + who);
    }
    if (!peer_ok(fd))
        return TOsResult::failure(ERROR_ACCESS_DENIED, who + " is not this user's");
    return TOsResult::success();
}

// Writes the request. A receiver that refuses us answers at once and hangs up, perhaps
// before we finished.
TOsResult send_request(int fd, const std::string& wire, const std::string& who, TClock::time_point deadline) {
    set_send_timeout(fd, ms_left(deadline));
    const bool sent = write_all(fd, wire.data(), wire.size());
    const int err = errno;
    if (sent)
        return TOsResult::success();
    if (err == EAGAIN)
        return TOsResult::failure(ERROR_WAIT_TIMEOUT, who + " did not take the message");
    char reply = 0;
    if (read_exact(fd, &reply, 1, TClock::now() + std::chrono::milliseconds(100)) && reply == 'R')
        return TOsResult::failure(ERROR_ACCESS_DENIED, who + " refused the message");
    return TOsResult::from_errno(err ? err : EPIPE, "cannot send to " + who);
}

// Reads the receiver's answer: 'A' and the handler's eight-byte result, 'N' for a window
// it does not have, anything else a refusal.
TOsResult read_answer(int fd, const std::string& who, const std::string& name, TClock::time_point deadline,
                      int64_t& result) {
    char reply = 0;
    if (!read_exact(fd, &reply, 1, deadline)) {
        if (ms_left(deadline) == 0)
            return TOsResult::failure(ERROR_WAIT_TIMEOUT, who + " did not answer '" + name + "' in time");
        return TOsResult::from_errno(EPIPE, who + " ended without answering");
    }
    if (reply == 'N')
        return TOsResult::failure(ERROR_INVALID_WINDOW_HANDLE, who + " has no such window");
    unsigned char value[8];
    if (reply != 'A')
        return TOsResult::failure(ERROR_ACCESS_DENIED, who + " refused the message");
    if (!read_exact(fd, value, sizeof value, deadline))
        return TOsResult::from_errno(EPIPE, who + " ended without answering");
    result = static_cast<int64_t>(get_u64(value));
    return TOsResult::success();
}

} // namespace

TOsResult send_window_message(const TWindowEntry& to, const TWindowMessage& message, int64_t& result, int timeout_ms) {
    result = 0;
    const std::string& name = message.name;
    if (name.empty() || name.size() > MAX_NAME || message.data.size() % 8 != 0 ||
        message.data.size() / 8 > MAX_BLOCKS || timeout_ms <= 0)
        return TOsResult::failure(ERROR_INVALID_PARAMETER, "cannot send message '" + name + "': bad size");
    const auto deadline = TClock::now() + std::chrono::milliseconds(timeout_ms);
    const std::string who = "process " + std::to_string(to.pid);
    struct sockaddr_un addr {};
    std::string error;
    if (!socket_address(to.pid, addr, error))
        return TOsResult::failure(ERROR_ACCESS_DENIED, error);
    // Closed when the send ends, however it ends.
    const TOwnedFd held(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!held.Valid())
        return TOsResult::from_errno(errno, "cannot make a socket");
    const int fd = held.Get();
    if (TOsResult r = connect_to(fd, addr, who, timeout_ms); !r)
        return r;
    if (TOsResult r = send_request(fd, request_wire(message, to.id), who, deadline); !r)
        return r;
    return read_answer(fd, who, name, deadline, result);
}

TOsResult send_window_message(HWND window, const TWindowMessage& message, int64_t& result, int timeout_ms) {
    TWindowEntry to;
    if (!window_entry_of(window, to.pid, to.id)) {
        result = 0;
        return TOsResult::failure(ERROR_INVALID_WINDOW_HANDLE, "no window to send '" + message.name + "' to");
    }
    return send_window_message(to, message, result, timeout_ms);
}

int receive_window_messages(const TWindowMessageHandler& handler, int wait_ms) {
    int listener = window_message_socket();
    if (listener < 0)
        return 0;
    int handled = 0;
    int wait = wait_ms;
    for (;;) {
        if (wait > 0 && !wait_for(listener, POLLIN, wait))
            break;
        wait = 0;
        // Closed when this request is done with, however that ends.
        const TOwnedFd taken(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!taken.Valid() && errno == EINTR)
            continue;
        if (!taken.Valid())
            break;
        const int fd = taken.Get();
        struct ucred cred {};
        socklen_t len = sizeof cred;
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len);
        if (!peer_ok(fd)) {
            (void)write_all(fd, "R", 1);
            continue;
        }
        TWindowMessage message;
        if (!read_request(fd, message))
            continue;
        message.sender = cred.pid;
        // The answer goes back only once the handler has run, so the sender sees its result.
        const std::optional<int64_t> result = handler(message);
        std::string reply = result ? "A" : "N";
        if (result)
            put_u64(reply, static_cast<uint64_t>(*result));
        (void)write_all(fd, reply.data(), reply.size());
        ++handled;
    }
    return handled;
}

const std::string& launch_activation_token() {
    static const std::string token = [] {
        const char* value = std::getenv("XDG_ACTIVATION_TOKEN");
        return std::string(value ? value : "");
    }();
    return token;
}

TWindowMessage activate_request(const std::string& token) {
    TWindowMessage request;
    request.name = ACTIVATE_WINDOW_MESSAGE;
    // Whole blocks, the last padded with NULs; a token longer than the blocks allow is dropped.
    if (!token.empty() && token.size() < size_t{MAX_BLOCKS} * 8) {
        request.data.assign(token.begin(), token.end());
        request.data.resize((token.size() / 8 + 1) * 8, 0);
    }
    return request;
}

std::string activation_token_of(const TWindowMessage& request) {
    std::string token(request.data.begin(), request.data.end());
    token.erase(std::find(token.begin(), token.end(), '\0'), token.end());
    return token;
}

} // namespace plat::os

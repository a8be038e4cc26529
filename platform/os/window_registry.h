#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/os/last_error.h"
#include "platform/os/window_handle.h"

// Windows of other processes of this user. Each process registers its top-level windows
// (class name, title, process id) as small files in the user's private runtime folder and
// listens there on a Unix-domain socket; finding a window scans the folder and drops the
// entries of processes that have ended. Named requests travel over the socket and are
// answered with the receiver's result; every connection is accepted only from a peer of
// the same user, and every wait is bounded.
namespace plat::os {

// Asks the receiving process to bring the target window (or its last active pop-up) to the front.
inline constexpr const char* ACTIVATE_WINDOW_MESSAGE = "zelvane.activate";

struct TWindowEntry {
    pid_t pid = 0;
    uint32_t id = 0; // the window's handle inside its own process
    std::string class_name;
    std::string title;
};

TOsResult register_window(uint32_t id, const std::string& class_name, const std::string& title);
TOsResult update_window_title(uint32_t id, const std::string& title);
void unregister_window(uint32_t id);
// Windows of every live process of ours (this one included), the oldest process first. An empty class or
// title matches any. A runtime folder that cannot be listed fails the search, naming the folder:
// it is never taken for one without windows.
[[nodiscard]] TOsResult find_windows(const std::string& class_name, const std::string& title,
                                     std::vector<TWindowEntry>& found);

// The handle by which the system knows a window: the window's own handle inside this
// process; the process id in the high half and the id in the low half for another process.
HWND window_handle_of(const TWindowEntry& entry);
bool window_entry_of(HWND handle, pid_t& pid, uint32_t& id);

// A request to a window of another process: a registered message name with its two
// parameters and, for larger payloads, whole 8-byte blocks.
struct TWindowMessage {
    std::string name;
    uint32_t target = 0; // the window it is for, inside the receiving process
    uint64_t wparam = 0;
    int64_t lparam = 0;
    std::vector<uint8_t> data; // whole 8-byte blocks
    pid_t sender = 0;          // filled in by the receiver
};

// The activation token this process was started with (XDG_ACTIVATION_TOKEN, which a Wayland
// desktop's launcher sets), read at the first call, before the toolkit may use it up.
const std::string& launch_activation_token();
// The request to bring a window forward, with an activation token (by default that one) in
// its blocks for the receiver to ask the compositor with, and the token read back from it.
TWindowMessage activate_request(const std::string& token = launch_activation_token());
std::string activation_token_of(const TWindowMessage& request);

// Sends a request to a registered window and waits until the receiver has handled it:
// result is what its handler gave. Connecting, sending and waiting together take at most
// about timeout_ms. ERROR_WAIT_TIMEOUT when no answer came in time; ERROR_ACCESS_DENIED when
// the receiver is another user's or refused us; ERROR_INVALID_WINDOW_HANDLE when the
// process or its window is gone. The receiver must be another process: a process that
// sends to itself waits out the time.
TOsResult send_window_message(const TWindowEntry& to, const TWindowMessage& message, int64_t& result,
                              int timeout_ms = 2000);
// The same by the handle the system knows the window by (window_handle_of).
TOsResult send_window_message(HWND window, const TWindowMessage& message, int64_t& result, int timeout_ms = 2000);

// The listening socket of this process (made on first use), for the event loop to watch;
// -1 when it cannot be made.
int window_message_socket();
// Told the socket whenever this process makes it, and -1 when it forgets it, so an event
// loop can watch the one in force. Set while a socket exists, it is told that one at once.
void set_window_socket_watcher(std::function<void(int fd)> watcher);

// A handler gives the request's result, or nothing when its target window is not there.
using TWindowMessageHandler = std::function<std::optional<int64_t>(const TWindowMessage&)>;
// Takes every pending request, hands each accepted one to the handler and answers the
// sender with the handler's result once the handler has returned; returns how many were
// handled. Waits up to wait_ms for the first connection (0: only what is pending).
int receive_window_messages(const TWindowMessageHandler& handler, int wait_ms = 0);

// Removes this process's window entries and socket from the runtime folder and forgets
// them; done by itself at a normal exit of the process that made them. A runtime folder that
// cannot be listed keeps the entries, and the result says so.
TOsResult leave_window_registry();

// Tests: the user id a peer must have (simulates a peer of another user); 0 restores our own.
void set_expected_peer_uid(uid_t uid);
// Tests: forget this process's socket and entries (a forked child starts its own).
void reset_window_registry();

} // namespace plat::os

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/os/last_error.h"
#include "platform/os/window_handle.h"

// Windows of other processes of this user. Each process registers its top-level windows
// (class name, title, process id) as small files in the user's private runtime folder and
// listens there on a Unix-domain socket; finding a window scans the folder and drops the
// entries of processes that have ended. Named messages travel over the socket in 8-byte
// blocks, and every connection is accepted only from a peer of the same user.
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
// title matches any.
std::vector<TWindowEntry> find_windows(const std::string& class_name, const std::string& title);

// The handle by which the system knows a window: the window's own handle inside this
// process; the process id in the high half and the id in the low half for another process.
HWND window_handle_of(const TWindowEntry& entry);
bool window_entry_of(HWND handle, pid_t& pid, uint32_t& id);

struct TWindowMessage {
    std::string name;
    uint32_t target = 0;       // the window it is for
    std::vector<uint8_t> data; // whole 8-byte blocks
    pid_t sender = 0;
};

// Sends a message to a registered window and waits up to timeout_ms for the receiver to
// take it. ERROR_ACCESS_DENIED when the receiver is another user's or refused us.
TOsResult send_window_message(const TWindowEntry& to, const std::string& name, const std::vector<uint8_t>& data,
                              int timeout_ms = 2000);

// The listening socket of this process (made on first use), for the event loop to watch;
// -1 when it cannot be made.
int window_message_socket();
// Takes every pending message and hands each accepted one to the handler; returns how many
// were handled. Waits up to wait_ms for the first connection (0: only what is pending).
int receive_window_messages(const std::function<void(const TWindowMessage&)>& handler, int wait_ms = 0);

// Tests: the user id a peer must have (simulates a peer of another user); 0 restores our own.
void set_expected_peer_uid(uid_t uid);
// Tests: forget this process's socket and entries (a forked child starts its own).
void reset_window_registry();

} // namespace plat::os

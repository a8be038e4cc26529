#pragma once

// Window messages inside the process: registered names with their ids, and posting or
// sending to a live window. A posted message reaches the window at a later turn of the
// loop (after the application's message hook has seen it); one for a dead handle is
// dropped.

#include <functional>

#include "platform/vcl/vcl_types.h"

// The id of a registered message name, the same for the same name (0xC000 and up); names,
// not ids, travel between processes. 0 for an empty name.
unsigned register_window_message(const String& name);
// The id of a name this process has registered; 0 for any other.
unsigned registered_window_message(const String& name);
// The name of a registered id; empty for any other.
String window_message_name(unsigned id);
bool post_message(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
// Delivers at once and gives the dispatcher's result; 0 for a dead handle.
std::intptr_t send_message(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

// ---- between processes of this user
// Sends to a window of this process (at once, as send_message) or of another process of
// ours, by the handle the per-user window registry gives it, and waits up to timeout_ms
// for the result of its dispatch. Only registered messages cross processes. False, with
// the last error set and result 0, when the message was not handled: the window or its
// process is gone (1400), no answer came in time (258), the other process is not this
// user's (5), or the message is not a registered one (87).
bool send_message_timeout(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          std::intptr_t& result, int timeout_ms = 5000);
// Lets every loop of this process (the main loop, modal runs, timed waits) answer the
// requests of other processes: each is dispatched to its window and the window's result
// goes back to the sender. start_application does this.
void watch_window_requests();
// True while a request of another process is being handled: its sender waits for the result.
bool in_window_request();
// Runs the job from the loop once every request being handled has been answered; at the
// loop's next turn when none is. A box asked for during a request waits so.
void after_window_request(std::function<void()> job);

#pragma once

// Window messages inside the process: registered names with their ids, and posting or
// sending to a live window. A posted message reaches the window at a later turn of the
// loop (after the application's message hook has seen it); one for a dead handle is
// dropped.

#include "platform/vcl/vcl_types.h"

// The id of a registered message name, the same for the same name (0xC000 and up); names,
// not ids, travel between processes. 0 for an empty name.
unsigned register_window_message(const String& name);
// The name of a registered id; empty for any other.
String window_message_name(unsigned id);
bool post_message(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
// Delivers at once and gives the dispatcher's result; 0 for a dead handle.
std::intptr_t send_message(HWND window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

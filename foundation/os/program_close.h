#pragma once

// Asking the user to close another program of ours before going on, with the choice to
// give up: the installer must not replace or remove files the program has open.

namespace mb {
// The Retry and Cancel box of the platform's message box, and its Retry answer.
inline constexpr unsigned RETRYCANCEL = 0x05;
inline constexpr short IDRETRY = 4;
} // namespace mb

// As is_prog_running with a message, but the box offers Retry and Cancel: mb::IDRETRY or
// mb::IDCANCEL as the user answered; 0 when no such window is there. Where the windows cannot
// be listed, the box says why in place of the message, with the same choice.
short ask_to_close_program(const char16_t* window_class, const char16_t* message, const char16_t* title);

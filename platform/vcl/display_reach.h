#pragma once

// Whether a display the environment names answers: a DISPLAY or WAYLAND_DISPLAY left behind
// by a session that has ended (or a typing slip) names a server that is not there, and the
// toolkit ends the process with an abort when it cannot open it.

#include <string>

// Whether the X server of a DISPLAY value ("[host]:number[.screen]") takes a connection: a
// local one through its socket, another host's through its port. The reason when it does not.
bool x_server_answers(const std::string& display, std::string& reason);

// Whether the compositor of a WAYLAND_DISPLAY value (a socket's name in runtime_dir, or an
// absolute path) takes a connection; the reason when it does not.
bool compositor_answers(const std::string& wayland_display, const std::string& runtime_dir, std::string& reason);

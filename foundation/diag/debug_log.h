#pragma once

// The diagnostic log Debug.txt in the current folder (the program's folder). People read it
// and the installer deletes it; it is UTF-8, created readable by its owner only.

extern const char16_t* const DEBUG_TXT;

// Appends one entry. In the main program: today's date, two blanks and the time, then the
// text indented by three blanks (on a line of its own when it has 3 or more characters).
// In the installer: the text alone. A log that cannot be written loses the entry silently.
void append_debug(const char16_t* text);
// Makes this log the place where the platform layer's notes of a disk land (a file system that
// cannot flush a folder, say). Each program calls it as it starts; until then such a note is lost.
void use_debug_log_for_layer_notes();

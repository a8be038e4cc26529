#pragma once

// The dump-file side of the too-long reports: once set_too_long has named a file, texts
// that did not fit go there instead of into a box.

// Appends the text and a line end to TOO_LONG_FILE.
void append_too_long_file(const char16_t* text);

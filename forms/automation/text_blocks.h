#pragma once

// The 8-byte blocks in which names come in and control texts go out: byte 0 is the least
// significant byte of the 64-bit value.

#include <cstdint>

class TString;

// The next block of the text from index on, moving index past what it carries. The first
// block (index 0) starts with the count byte, (length + 1) mod 256; the text's closing NUL
// is always sent and the bytes after it are zero. Each character goes as its low byte.
std::int64_t next_text_block(const TString& text, int& index);
// Whether a text is still being handed out from index on.
bool text_pending(const TString& text, int index);

#pragma once

// The hand-over of a start file from a second copy of the program to the copy that runs:
// the name travels as UTF-8 in blocks of 8 bytes, one RG_SEND_BLOCK message per block.
// The first block's wParam is the byte count, every further block's 0; lParam holds the 8
// bytes, the first in its lowest byte; the last block is filled up with zero bytes. The
// receiver answers each block with 1, or 0 to stop the sender.

#include <cstdint>
#include <string>

#include "foundation/text/tstring.h"
#include "platform/os/window_handle.h"

// The longest name handed over, in UTF-16 units, and its largest UTF-8 byte count.
inline constexpr int HANDOVER_MAX_CHARS = 255;
inline constexpr int HANDOVER_MAX_BYTES = 3 * HANDOVER_MAX_CHARS;

// Sends the text to the window; true when every block was accepted. A text of 256 units
// or more, or a refused block, is reported and gives false.
bool send_msg_string(HWND window, TString& text);

// Takes one block into buffer, which holds the bytes so far, while expected holds the
// announced byte count (0: no text in progress). 'P' the block was taken
// and more are to come; 'C' the text is complete and in text, and a new one may start; 'R'
// the block is refused: a further block with no text in progress, a count out of range, or
// a text that is not valid UTF-8 or holds a zero byte.
char take_block(std::string& buffer, int& expected, std::uint64_t wparam, std::int64_t lparam, TString& text);

// The receiving half as a free function: takes one block (into a buffer of its own until
// the text is complete, which is when out receives it); true when the text is complete. It
// touches nothing but out.
bool receive_msg_string(TString& out, unsigned long long wParam, long long lParam);

/*
 * Cuts a text into 8-byte blocks, with the caller's index as the only state between calls: "OK"
 * goes out as 3, 'O', 'K', NUL and zeros, leaving index at 3.
 */
#include "forms/automation/text_blocks.h"

#include "foundation/text/tstring.h"

// An index equal to the length still counts, because the closing NUL is yet to go.
bool text_pending(const TString& text, int index) { return index >= 0 && index <= text.Length(); }

std::int64_t next_text_block(const TString& text, int& index) {
    const int length = text.Length();
    std::uint64_t block = 0;
    int pos = 0;
    if (index == 0) {
        block = static_cast<std::uint64_t>((length + 1) % 256);
        pos = 1;
    }
    const char16_t* chars = text.Str_ptr();
    for (; pos <= 7 && index >= 0 && index <= length; ++pos, ++index) {
        const char16_t c = index < length && chars ? chars[index] : u'\0';
        block |= static_cast<std::uint64_t>(c & 0xFF) << (8 * pos);
    }
    return static_cast<std::int64_t>(block);
}

#pragma once

// UTF-8 and UTF-7 for UTF-16 text. The encoders write a lone surrogate as U+FFFD; the
// UTF-8 decoder is lenient: every malformed sequence (its longest valid start) becomes one
// U+FFFD, so n bytes never give more than n units.

namespace utf {

// Bytes of the UTF-8 form of n units. With `out`, the form is also written there.
int encode_utf8(const char16_t* text, int n, char* out);

// Decodes n bytes into `out`, which has room for n units. Returns the units written.
int decode_utf8(const char* bytes, int n, char16_t* out);

// Bytes of the UTF-7 form of n units (direct characters as they are, '+' as "+-", the rest
// as '+', unpadded base64 of the big-endian UTF-16 units, '-'). With `out`, the form is also written.
int encode_utf7(const char16_t* text, int n, char* out);

} // namespace utf

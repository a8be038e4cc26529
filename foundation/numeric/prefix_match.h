#pragma once

// Prefix helpers: how far two texts agree, and which entry of a list of names a text
// starts with.

// The length of the common prefix of two texts; with bit 0 of flags set, ASCII letters
// are compared without case. An 8-bit second text takes part as its signed widening.
int pfx_match(const char16_t* a, const char16_t* b, short flags = 0);
int pfx_match(const char16_t* a, const char* b, short flags = 0);

// The index (0-based) of the first entry that equals the text or is a prefix of it, by the
// system's text comparison with `flags`; the list ends at an absent or empty entry; -1 when
// none.
int which_pfx(const char* const* list, const char16_t* text, short flags = 0);

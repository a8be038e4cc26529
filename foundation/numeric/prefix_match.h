#pragma once

// Prefix helpers: how far two texts agree, and which entry of a list of names a text
// starts with.

// How many leading characters a and b share; flags bit 0 makes ASCII letters match in
// either case. An 8-bit second text takes part as its signed widening.
int pfx_match(const char16_t* a, const char16_t* b, short flags = 0);
int pfx_match(const char16_t* a, const char* b, short flags = 0);

// 0-based position of the first list entry that text begins with (or equals), compared as
// the system compares texts under `flags`. A null or "" entry closes the list; -1 if no match.
int which_pfx(const char* const* list, const char16_t* text, short flags = 0);

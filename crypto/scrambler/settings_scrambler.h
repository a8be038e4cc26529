#pragma once

// The scrambler for passwords kept in the settings record: a keyed substitution over the
// 96 codes 32..127 (a tab travels as 127) with a running shift per position: the result is
// as long as the input and still printable, so it fits a text field. It is no cipher and protects
// nothing of value; the program keys it once at start and checks the keying against a
// built-in value before it reads its settings.

#include "foundation/lists/tlistn.h"

// The built-in self-check pair: the key scrambled with itself (offset 0) gives the check
// value. It guards no stored data, it only proves the scrambler and the generator behind
// its shuffle are intact, so it lives in the code.
inline constexpr char16_t SCRAMBLER_SELF_KEY[] = u"Qv7#mZ2k";
inline constexpr char16_t SCRAMBLER_SELF_CHECK[] = u"G6XEzxek";

inline constexpr int SCRAMBLE_CODES = 96;
// Modulus of the running shift (a prime below 96).
inline constexpr int SCRAMBLE_SHIFT_MOD = 89;

extern TListN<int> shufflE;
extern char16_t e_maP[SCRAMBLE_CODES];
extern char16_t d_maP[SCRAMBLE_CODES];
extern int a2, a3, b2, b3, c2, c3;
extern int MAX_ABC;
extern int bad_offseT;

// Keys the scrambler from the first 8 characters of the key and checks the key scrambled
// with itself against the check value. A key of fewer than 8 or more than PASSWORD_LEN
// characters, or a mismatch, reports "Invalid encryption key", leaves the neutral keying
// (shift 0 throughout) and gives false.
bool verify(const char16_t* key, const char16_t* check);

// Scramble and unscramble in place; both directions must use the same offset.
void encode(char16_t* text, unsigned offset);
void decode(char16_t* text, unsigned offset);
// Mode 'E' scrambles, 'D' unscrambles. Returns the number of characters translated.
int translate(char16_t* text, char mode, unsigned offset);

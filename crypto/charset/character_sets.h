#pragma once

// The engine's alphabets and the one current character set. Every set starts with the
// digit 0 (the "first character" that random texts and salts avoid in front).
//
// The punctuation tails are fixed for this system and must never change: stored names,
// text blocks, keys and key files are written over these exact orders.
//   url_charS      "-._~"                  (code order)
//   allowed_charS  "!\"#$&'*+,/:;<>?@[]`|^" (code order, "^" moved last: the key files
//                                           use the last character, index 86, as a mark)
//   msg_charS      "\"#$%&'()*,-./:;<>?@[]_`{}\\" (code order, the backslash moved last to
//                                           index 87, where the number code expects it)
//   all_charS      msg_charS, then "!+=^|~" (code order)

#include "crypto/state/engine_state.h"

class TString;

inline constexpr char digit_chaR[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr char url_charS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-._~";
inline constexpr char allowed_charS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-._~"
                                        "!\"#$&'*+,/:;<>?@[]`|^";
inline constexpr char msg_charS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "\"#$%&'()*,-./:;<>?@[]_`{}\\";
inline constexpr char all_charS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "\"#$%&'()*,-./:;<>?@[]_`{}\\"
                                    "!+=^|~";
inline constexpr char scrub_charS[] = "\n\r\t ~|!-+_=";
inline constexpr char replace_bY[] = "|!-+TOXSPUQ";

inline constexpr int DIGIT_SIZE = sizeof digit_chaR - 1;
inline constexpr int URL_SIZE = sizeof url_charS - 1;
inline constexpr int ALLOWED_SIZE = sizeof allowed_charS - 1;
inline constexpr int MSG_CHAR_SIZE = sizeof msg_charS - 1;
inline constexpr int ALL_CHAR_SIZE = sizeof all_charS - 1;
inline constexpr int SCRUB_SIZE = sizeof scrub_charS - 1;
inline constexpr int CHECKSUM_CHAR_MOD = ALL_CHAR_SIZE * ALL_CHAR_SIZE * ALL_CHAR_SIZE;

static_assert(DIGIT_SIZE == 36 && URL_SIZE == 66 && ALLOWED_SIZE == 87 && MSG_CHAR_SIZE == 88 && ALL_CHAR_SIZE == 94 &&
              SCRUB_SIZE == 11 && sizeof replace_bY - 1 == 11);
static_assert(CHECKSUM_CHAR_MOD == 830584);
static_assert(allowed_charS[86] == '^' && msg_charS[87] == '\\');

// Makes a set current; (null, 256) selects byte mode.
void setup_charset(const char* set, int size);
// "url_charS", "allowed_charS", "msg_charS", "all_charS", "null" or "unknown".
const char* charset_name(const char* set);
// c is a character of allowed_charS (never NUL).
bool valid_pw_char(char16_t c);

void setup_valid_ch();
void setup_scrub_index();
void setup_replace_index();

// Membership of the current set (a set must be current; byte mode has no characters).
bool is_valid(unsigned c);
bool are_valid(TString& text);
// Removes from text whatever the character set in use cannot carry.
void remove_ua(TString& text);

// Index of a character in a set, or -1. Fast for the engine's own sets.
int index_in_set(const char* set, int size, unsigned c);
// Index in allowed_charS, or -1.
int allowed_index(unsigned c);

// Reports the missing set for the named operation ("scrub" gives "... before scrub()").
void report_no_charset(const char* operation);

#pragma once

// Keyed checksums of short contents: one over the bytes of the memory block (the file
// container), one over characters (the text block). Both add the key's sum, so a correct
// checksum also confirms the key.

class TString;

inline constexpr int BYTE_SUM_MOD = 1 << 24;
inline constexpr int MAX_CHECKSUM_CONTENT = 32763;

// A content of n bytes can carry a checksum (n < 32,764).
bool fit_checksum(int n);
// Sum of the bytes in use in the memory block modulo 2^24; -1 for more than 32,763 bytes.
int get_checksum();
// Sum of the positions of the text's characters in allowed_charS (allowed) or in the
// current set, modulo 830,584; -1 for a character outside the set.
int get_checksum(TString& text, bool allowed);
int get_byte_checksum(TString& key);
int get_char_checksum(TString& text, TString& key);
// Appends the byte checksum as 3 bytes (least significant first) behind the content.
bool add_checksum(TString& key);
// Takes the last 3 bytes off as the stored checksum and compares it with the rest's.
bool checksum_ok(int& stored, int& computed, TString& key);
// Appends the character checksum as 3 characters of the current set.
bool add_checksum(TString& text, TString& key);
bool checksum_ok(int& stored, int& computed, TString& text, TString& key);

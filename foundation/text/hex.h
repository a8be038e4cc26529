#pragma once

// Values and hexadecimal digits. Output is lower case; readers test the low 8 bits of each
// character and accept both cases.

class TString;

// 0..15 for a hex digit ('a'..'f' only, unless `any_case` also lets 'A'..'F' count); 63 ('?')
// for anything else.
int char_hex(char c, bool any_case);
bool is_hex(char c);
// '0'..'9', 'a'..'f'; '?' for 16 and above.
char hex_char(unsigned char v);
void append_hex(TString& s, unsigned char byte);
void insert_hex(TString& s, unsigned char byte, int pos);
// Four digits for a 16-bit value; values above 0xFFFF show as a '?' in front.
void append_hexw(TString& s, unsigned int v);
// Two digits per byte, most significant first, without leading zero bytes; 0 gives "00".
void append_hex_int(TString& s, long long v);
// Reads two digits at pos. On success returns the byte and moves pos onto the second digit;
// a bad first digit gives 49 ('1'), a bad second one 50 ('2'), and pos stays.
int str_hex2(TString& s, int& pos);
// Reads four digits at pos. On success returns the value and moves pos onto the last digit;
// any bad digit gives 63 and pos stays.
int str_hex4(TString& s, int& pos);

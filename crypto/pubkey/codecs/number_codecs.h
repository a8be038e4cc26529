#pragma once

// The three codes in which the stored polynomials write their lists of small non-negative
// numbers, and the byte transport under them. A byte source is an open TDiskFile, or the
// engine's memory block when the file is not open; a byte sink is a TDiskFile, or the
// memory block when none is given. The writer of the memory block starts a list by setting
// block_leN to 0, its reader by setting block_poS to 0.
//
//   byte code    0..238 one byte; 239..4334 two bytes 239 + ((v - 239) >> 8), (v - 239) & 0xFF;
//                0xFF ends a list
//   nibble code  0..9 one nibble; 10..89 two nibbles 10 + (v - 10) / 16, (v - 10) % 16;
//                nibble 15 ends a list; the first nibble of a byte is its low half
//   text code    0..P1MAX one character of msg_charS; P1MAX + 1..P2MAX two; "~" ends a list
//
// Writers take a modulus m and raise a negative value by it once; readers given a negative
// m hand back the balanced residue.

class TDiskFile;
class TString;

inline constexpr int BYTE_CODE_MAX = 4334;
inline constexpr int BYTE_CODE_ONE = 238; // the largest value of one byte
inline constexpr unsigned char BYTE_CODE_END = 0xFF;
inline constexpr int NIBBLE_CODE_MAX = 89;
inline constexpr int NIBBLE_CODE_END = 15;
inline constexpr char16_t TEXT_CODE_END = u'~';

// Nibble reader state: the byte being read and whether its high half is still unread.
extern unsigned char nibble_bufF;
extern int nibble_indeX;

// --- byte transport
int get_block(TDiskFile& f, unsigned char* buf, int n);
// The memory block refuses (false, nothing written) what would pass its last byte.
bool put_block(TDiskFile* f, const unsigned char* buf, int n);
// 'L' when the source is exhausted, else 'Y'.
char at_end(TDiskFile& f);
// Where v first occurs among a[0..n-1]; -1 if nowhere.
int in_list(const int* a, int v, int n);

// --- byte code
bool compress(unsigned char* buf, int& len, int v, int m);
// 'Y' and v; 'P' on the closing byte 255; 'F' when the source ran out.
char decompress(TDiskFile& f, int& v, int m);

// --- nibble code
bool compress(unsigned char* buf, int& pos, int v);
bool save_nibble(unsigned char* buf, int& pos, int v);
void prepare_nibble();
// The next nibble of the source, -1 when no byte is left.
int read_nibble(TDiskFile& f);
// 'Y' and v; 'P' on the closing nibble; 'F' when the source ran out.
char decompress(TDiskFile& f, int& v);

// --- text code (P1MAX and P2MAX set by the caller)
bool compress(TString& s, int v, int m);
// 'Y' with v; 'P' at "~"; 'F' at the end of s; 'E' for a character outside msg_charS
// (v = -1 when it is the first of the value).
char decompress(TString& s, int& pos, int& v, int m);
// Sets P1MAX and P2MAX for a polynomial of modulus m.
void set_text_code_range(int m);

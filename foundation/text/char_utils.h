#pragma once

// The system's own character classes (ASCII-based, never the platform's locale), tests over
// whole texts, edits that work inside raw char16_t strings, accent stripping, and putting
// capitals into names and addresses.
//
//   digit       '0'..'9'
//   letter      'a'..'z', 'A'..'Z' and everything from U+00C0 up
//   upper/lower 'A'..'Z' / 'a'..'z' only; case changes touch nothing else
//   whitespace  tab, line feed, carriage return, blank
//   blank       blank and tab
//   symbol      anything but NUL, a letter, a digit or whitespace

class TString;

// The Latin letters for the Hebrew letters U+05D0..U+05EA.
extern const char16_t latin_eQ[];
// Words that name capitalisation writes in capitals, and words (with the blank that must
// follow them) that it writes in small letters; each list ends with an empty entry.
extern const char16_t* const all_uppeR[];
extern const char16_t* const leave_loweR[];

// ---------------------------------------------------------------- single characters
char16_t toupper(char16_t c);
char16_t tolower(char16_t c);
bool isdigit(char16_t c);
bool isalpha(char16_t c);
bool isupper(char16_t c);
bool islower(char16_t c);
bool is_ws(char16_t c);
bool is_blank(char16_t c);
bool is_symbol(char16_t c);
// True for characters a typed number may hold: digits, signs, point and comma.
bool isnumeric(char16_t c);
bool is_vowel(char c);
// The plain letter for an accented Latin or a Hebrew letter; 'X' for other characters from
// U+0080 up.
char16_t no_accent(char16_t c);

// ---------------------------------------------------------------- whole texts (null = empty)
bool isdigit(const char16_t* text);
bool anydigits(const char16_t* text);
int numdigits(const char16_t* text);
int find_digit(const char16_t* text);
// Every character a letter; with `others`, anything but a digit, tab, line feed or carriage
// return passes too. False for an empty text.
bool isalpha(const char16_t* text, bool others);
bool anyalpha(const char16_t* text);
bool is_blank(const char16_t* text);
int num_words(const char16_t* text);
// Counting back from the final character (n = 0); 0 past either end.
char16_t last_char(const char16_t* text, int n);
// As last_char but counting from 1 and cut to 8 bits; n past the start gives the first
// character, n <= 0 the NUL.
char get_last(const char16_t* text, int n);
// Index of the last c (bit 0 of flags: ASCII case ignored); 0 for NUL, -1 when absent.
int find_last(char16_t c, const char16_t* text, short flags);

// ---------------------------------------------------------------- edits in place (caller gives room)
// Replaces the first occurrence of find (the search of the comparison) by repl; an empty find
// puts repl in front. False when nothing was replaced.
bool replace(char16_t* text, const char16_t* find, const char16_t* repl, short flags);
int numeric_only(char16_t* text);
int alpha_only(char16_t* text);
int trim_blanks(char16_t* text);
int remove_ws(char16_t* text);
int remove_ws(char* text);
void no_control(char16_t* text);
void insert(char16_t* text, char16_t c);
// Swaps two characters; an index outside the text (its length when len < 0) leaves it alone.
void swap(char16_t* s, int i, int j, int len);

// ---------------------------------------------------------------- names and addresses
// Capitalises word by word: "john van der berg" -> "John van Der Berg", "MCKAY" -> "McKay",
// "O'BRIEN" -> "O'Brien". With lower_rest the rest of each word is lowered; at_start lets the
// first word's small-letter words and the tails after non-letters change too.
void toupper1(TString& s, bool lower_rest, bool at_start);

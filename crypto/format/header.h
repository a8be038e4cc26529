#pragma once

// The three-unit header of encrypted data: "1", the type letter (A public key, S secret
// key) and the packing letter (C packed, U not). Lower case and "plus 1" carry flags; the
// eight letters all have odd codes, so a flag of plus 1 is told by an even code.
//   unit 1: lower case = random output name (text block: no marker), plus 1 = folder
//   unit 2: lower case = checksum present, plus 1 = salt (text blocks)

class TString;

// Decodes one unit: true when its letter is a or b.
bool get_char_header(char c, char a, char b, char& letter, bool& lower, bool& plus);
// Encodes one unit: a or b (pick_a), lower-cased and/or plus 1.
char get_char_header(char a, char b, bool pick_a, bool lower, bool plus);
// A 3-byte file header; unit 0 may be "0" (older files) or "1".
bool get_header(const unsigned char* h, char& type, bool& lower1, bool& plus1, char& packing, bool& lower2,
                bool& plus2);
// Reads and strips the header that opens a text block; only unit 0 = "1" is accepted there.
bool get_header(TString& text, char& type, bool& lower1, char& packing, bool& lower2, bool& plus2);
void save_header(unsigned char* h, char type, bool plus1, bool packed, bool lower2, bool plus2);
void append_header(TString& text, char type, bool packed, bool lower2, bool plus2);

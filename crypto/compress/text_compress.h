#pragma once

// The compressed form of a text and its reader. After a five-character header (the method
// letters "1ABA" and the character of P1MAX) comes the index, each pattern as its length
// character and its characters, closed by '^', then the body: ids of one or two characters
// of msg_charS and literal runs between two '^'. There is no end marker.

class TString;

// 'Y': text was replaced by its compressed form, *saved > 0 telling by how much. '>': text
// stays as it is, since no index came about, compressing gained nothing (*saved = 0), or the
// text has characters the compressed form has no room for. 'E': the coder broke down; text
// stays as it is.
char compress_text(TString& text, char type, int* saved);
// Expands a compressed text in place. An empty or damaged text gives false, left as it was.
bool decompress_text(TString& text);

bool compress_id(TString& out, int id);
// 'Y' read a token, 'X' the text ended, 'M' a two-character token lost its second, 'E' bad token.
char get_id(TString& s, int& pos, int& id, int& run);
void save_as_is(TString& out, const unsigned char* in, int n);
bool compress_text(TString& text, TString& out);
bool decompress_text(TString& text, int& pos);
bool save_cf_header(TString& out);
bool read_cf_header(TString& s, int& pos);

#pragma once

// The compressed form of a text and its reader. After a five-character header (the method
// letters "1ABA" and the character of P1MAX) comes the index, each pattern as its length
// character and its characters, closed by '^', then the body: ids of one or two characters
// of msg_charS and literal runs between two '^'. There is no end marker.

class TString;

// 'Y' the text now holds its compressed form (*saved = characters saved, at least 1); '>'
// the text is unchanged because no index could be built, because the compressed form would
// not be shorter (*saved = 0), or because the text holds characters that the form cannot
// carry; 'E' the coder failed, the text is unchanged.
char compress_text(TString& text, char type, int* saved);
// Restores a compressed text; false, with the text unchanged, on an empty text or any error.
bool decompress_text(TString& text);

bool compress_id(TString& out, int id);
// 'Y' token read, 'X' end of text, 'M' second character missing, 'E' invalid.
char get_id(TString& s, int& pos, int& id, int& run);
void save_as_is(TString& out, const unsigned char* in, int n);
bool compress_text(TString& text, TString& out);
bool decompress_text(TString& text, int& pos);
bool save_cf_header(TString& out);
bool read_cf_header(TString& s, int& pos);

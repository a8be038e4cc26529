#pragma once

// The keys that differ from a base key in one character (one added, one removed, one
// changed), handed out one at a time for the main window's hidden cipher test, and the
// extended Euclid with its coefficients reduced modulo m.

class TString;

// 'A' add, 'D' delete, 'C' change; the position in the base key; the alphabet index tried.
extern char pw_changE;
extern int pw_indeX;
extern int new_indeX;

// Starts a series for the base: adding at the front, or, for a base too long to grow
// (more than 44 characters), deleting.
void begin_pw(TString& base);
// The next near-miss of the base into variant; false once the series is exhausted. No key
// made by adding or changing starts with the alphabet's first character.
bool next_pw(TString& variant, TString& base);
// gcd(a, b); x and y reduced modulo m (m > 0).
int xrgcd(int a, int b, int& x, int& y, int m);

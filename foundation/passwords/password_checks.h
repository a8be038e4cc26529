#pragma once

// How weak a password or key is, judged from its characters alone. Callers accept a secret
// from a strength of 6; a new master password must differ from the old one by more than 3.

class TString;

// The common weak words (upper case), ending with an empty entry.
extern const char16_t* const common_pW[14];

// True for a trivially weak password: all one character (ASCII case ignored), a common
// word anywhere, or an ascending run from its first character. The empty password is easy.
bool easy_pw(const TString& pw);
// 0 for an easy password, else about 0..10.
int pw_strength(const TString& pw);
// The estimated number of characters in which two passwords differ.
int difference(const TString& a, const TString& b);

// Length of the arithmetic progression (step +1 or -1 per position) that starts at i;
// positions that break it are passed over. At least 1.
int in_seq(const TString& s, int i);
int max_inseq(const TString& s);
// Occurrences of the character at i from i to the end.
int repeated(const TString& s, int i);
int max_inarow(const TString& s);

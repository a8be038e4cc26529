#pragma once

// Developer reports of the pattern index and its hash table. Nothing in the compression
// depends on them. They give counts, lengths, slots and savings, never pattern bytes: the
// patterns are pieces of the user's text.

class TString;

// Results of the last full hash_stats: the share of occupied primary slots that have a
// chain (percent), the average and the longest chain.
extern double perc_chainS;
extern double avg_chaiN;
extern int max_chaiN;
// Hits per slot of the last test_hash.
extern int hash_freQ[];

// The index by length and frequency in the current pass, and its savings, in a test box.
void show_dist(const char* title);
// How the coding pass's counts compare with the checking pass's, in a test box.
void compare_freq();
// Spreads 131,071 random patterns of length len over the table and shows how evenly.
void test_hash(int len);
// Decimal digits of a number (1 below 10).
int num_digits(int n);
// n * 1.34 blanks: a blank is narrower than a digit in the box's font.
void add_blanks(TString& out, int n);

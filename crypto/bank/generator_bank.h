#pragma once

// The generator bank: up to five linear congruential generators drawn in turn. Keyed from
// a secret key it makes everything the pair-table cipher derives from that key repeatable;
// keyed from fresh hex digits it supplies file keys, salts, random names and overwrite
// patterns. Its state lives with the engine state (num_RNG, keY, mod_diV, ...).

class TString;

// One raw value of the current generator (its state before the step); advances the round robin.
long long next_random();
// A value in lo..hi inclusive.
long long random(long long lo, long long hi);
// Derives every active generator from its key; curr_RNG := 0.
void setup_random();
// Derives generator g from keY[g].
void setup_random(int g);
// Seeds the generators from a key text (up to 45 base-87 characters, read in nines from the right).
bool create_keys_pw(TString& key);
// Seeds the generators from a hex text of at most 70 digits, read in fourteens from the right.
bool create_keys_hex(TString& hex);
// The current generator keys written back as key text.
void find_pw_keys(TString& out);
// Display copy of a key text: groups of 9 (from the end) two blanks apart, "&" doubled.
void format_pw(TString& out, TString& key);
// Folds v into lo..hi.
long long restrictv(long long v, long long lo, long long hi);

#pragma once

// Free functions on value lists: counting set flags, removing an entry from a list of
// positions, and the look-ups in lists of texts.

#include "foundation/lists/tlistn.h"

class TString;

// The number of true elements among indices n down to 1 (n = 0: all elements).
int num_true(TListN<bool>& list, int n = 0);

// Removes entry i from a list of ascending positions and lowers every later positive entry
// by delta (delta 0 or below: the gap between entry i and the next one).
void remove_ptr(TListN<int>& list, int i, int delta = 0);

// The index, from `from` on, of the first element that contains the text (match flags);
// an empty text gives `from`; 0 when none or when `from` lies above the last element.
int find_str(const char16_t* text, TListN<TString>& list, short flags = 0, int from = 1);

// The index, from 1 on, of the first element equal to the text (match flags); 0 when none.
int find_eq(const char16_t* text, TListN<TString>& list, short flags = 0);

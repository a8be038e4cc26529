#pragma once

// The verses of the start screen: each run shows the next one of a shuffled order, which the
// settings record keeps from one start to the next.

#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/vcl_types.h"

// Verse k is held as two entries: its words at 2k-1, where it comes from at 2k.
extern TListR<TString> biblE;
// The number of verses (pairs).
extern int NUM_VERSES;
// The translation the verses are taken from, painted after each reference.
extern const char16_t* const VERSE_source;
// The first string resource of the verses; the list ends at a string beginning with '*'.
inline constexpr int FIRST_VERSE_ID = 101;
// More verses than the stored order can hold.
inline constexpr int MAX_VERSES = 50;

// Reads the verse strings from the string resources.
void load_verses();
// The verse of this run: a new order when the stored one is used up, then the next of it.
// The order is kept only where the settings record was read.
void choose_verse(int& verse);
// This run's verse, moving the cursor on by one. A damaged cursor or order falls back to
// verse 1 and has the next start shuffle a fresh order.
void next_verse(int& verse);
// The text and the reference of verse k (1-based); empty for one that does not exist.
TString verse_text(int k);
TString verse_reference(int k);

#pragma once

// A 40-character trail of recent events for developers: runs of one event are counted
// ("B3"), and the oldest character drops out when the trail is full.

inline constexpr int HISTORY_LEN = 40;
extern char16_t historY[HISTORY_LEN + 1];
extern int nexT;

void clear_history();
// In test mode only: the trail in a "History:" box.
void show_history();
void add_hist_char(char c);
// Appends c, or counts it when it repeats the last event (A, A2, A3, ... A10).
void add_history(char c);
// Appends the decimal digits of n and a ','.
void add_history(int n);

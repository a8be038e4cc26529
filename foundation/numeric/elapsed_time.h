#pragma once

// A developer's log of elapsed times: one line per step with the milliseconds since the
// step before, shown in the test box at the end.

#include <cstdint>

class TString;

extern uint32_t prev_timE;
extern TString time_lisT;

// Starts the log with the label.
void init_elapsed(const char* label);
// Appends a line feed, the label, ":  " and the milliseconds since the previous entry.
void elapsed_time(const char* label);
// The same with the label (or "end"), then shows the whole log in the test box.
void show_elapsed(const char* label = nullptr);

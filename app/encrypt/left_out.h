#pragma once

// A folder that holds what cannot be encrypted (links, FIFOs, devices) is encrypted without
// those entries only when the user says so, before anything is written or erased; afterwards
// the result tells what stayed in the original folder.

class TForm;
class TString;

// Enough lines of a list to see what is meant, few enough for the box to fit the screen.
inline constexpr int LEFT_OUT_SHOWN = 12;

// Asks whether the folder is to be encrypted without what cannot be packed; true when
// everything can be, or the user said yes. erasing tells whether the original is to be erased.
bool agree_to_leave_out(TForm* owner, const TString& folder, bool erasing);

// At most `most` of the lines, and a line telling how many more there are.
TString shown_lines(const TString& lines, int most);

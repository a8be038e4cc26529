#pragma once

// After a move into a container the result says what became of the original: erased, left
// where it was, or, for a file that has another name as well, only the name removed and the
// contents left for that other name.

class TString;

// Appends to msg the words for the original after a move. left_behind: what the erase told,
// a line each (empty: everything is erased).
void tell_original(TString& msg, const TString& original, const TString& left_behind, bool is_file);

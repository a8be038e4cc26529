#pragma once

// After a move into a container the result says what became of the original: erased, left
// where it was, or, for a file that has another name as well, only the name removed and the
// contents left for that other name.

#include <functional>
#include <string>

class TString;

// Appends to msg the words for the original after a move. left_behind: what the erase told,
// a line each (empty: everything is erased).
void tell_original(TString& msg, const TString& original, const TString& left_behind, bool is_file);
// Appends, once in a run, that old copies of what was erased may stay, when the original lay on
// a copy-on-write disk, which writes an overwrite to new blocks.
void tell_copy_on_write(TString& msg, const TString& original);
// Whether the disk that holds a path writes so (tests give their own answer).
extern std::function<bool(const std::string& path)> copy_on_write_seam;

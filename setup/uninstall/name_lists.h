#pragma once

// The lists of files the uninstaller's questions name. A box has room for as many names as
// the screen's height holds in the boxes' font (fifteen at least); a longer list is cut, each folder's part with a
// count of what it leaves out, so that no folder's files go unmentioned however many another folder holds.

#include <cstddef>
#include <vector>

#include "foundation/text/tstring.h"

// How many names the boxes show at most, over all folders.
inline constexpr size_t MAX_NAMED = 15;
// How many names a box can show on this screen, its other lines aside; never fewer than
// MAX_NAMED.
size_t names_on_screen();

// How many names of each group (their counts in `sizes`, in order) a box shows: all of them
// when they fit into `room`; else turn by turn one more of each group that has any left, so
// every group shows some. A group is never cut by one name: its count would take that line.
std::vector<size_t> named_shares(const std::vector<size_t>& sizes, size_t room = MAX_NAMED);

// The folder part of a named entry, with its '/' ("OldVersion/" for "OldVersion/a.jpg", ""
// for "notes.txt" and for the folder "my.photos/"), by which the questions group it.
TString folder_part(const TString& entry);

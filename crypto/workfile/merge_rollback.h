#pragma once

// What the next start does with a merge into a folder of the user's that a kill cut off
// between its moves: the journal holds every move, told before the first was made. When the
// merge was complete (what it replaced is already gone), what it set aside goes; otherwise
// every move made is undone in reverse, so that every replaced entry is back under its name
// and every new one back in the private folder, which the sweep then erases. Each entry is
// judged by its device and inode in the folder held open, never taken by its name alone.

#include <string>
#include <vector>

#include "platform/os/work_paths.h"

// The journal line of one move, and back.
std::string merge_step_line(const plat::os::TMergeStepNote& step);
bool parse_merge_step(const std::string& rest, plat::os::TMergeStepNote& step);

struct TMergeSettled {
    bool settled = false;     // nothing is left for a later start
    bool rolled_back = false; // moves were undone: the folder is as it was before the merge
};

// Settles the moves of one merge, in the order they were told.
TMergeSettled settle_merge(const std::vector<plat::os::TMergeStepNote>& steps);

#pragma once

// What the next start does with a merge into a folder of the user's that a kill cut off
// between its moves: the journal holds every move, told before the first was made, with what
// the merge found there (the folder merged into, its private folder, each new entry and the
// namesake it replaces, by identity, size and modification time). When the merge was complete
// (what it replaced is already gone), what it set aside goes; otherwise every move made is
// undone in reverse, but only of an entry unchanged since the merge placed it. What the user
// changed, added or deleted since stays as the user left it, and what it had replaced goes
// back under its name when that is free, else beside it under a name that says what it is.
// The folder and its private folder are opened once, checked against the journal, and every
// entry is reached from them. Once all is settled, only what the unpacking made goes from the
// private folder: each new entry still as its line tells it, and the folders the lines name on
// the way to them once they are empty. Anything else there (a file the user saved into it
// after the cut) stays, and so does the private folder, told.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "crypto/workfile/kept_original_name.h"
#include "platform/os/entry_identity.h"
#include "platform/os/work_paths.h"

// One move as the journal keeps it.
struct TMergeStep {
    plat::os::TMergeStepNote note;
    bool earlier = false; // a line of an earlier version: paths and the kernel's numbers only
    std::string disk;     // the disk of the folder merged into
    plat::os::TEntryStamp root, private_folder, fresh, old;
    uint64_t tree = 0; // of a new folder moved in whole: what is below it
};

// The move as the merge tells it, with what its entries are now (before it is made).
TMergeStep stamped_step(const plat::os::TMergeStepNote& note);
// The journal line of one move, and back; `mark` is the line's first letter.
std::string merge_step_line(const TMergeStep& step);
bool parse_merge_step(char mark, const std::string& rest, TMergeStep& step);
// Whether the line's mark is a move of a merge.
bool is_merge_mark(char mark);

struct TMergeSettled {
    enum class TState {
        Untouched, // nothing had moved: nothing to tell
        PutBack,   // every move is undone or kept as the user left it
        Away,      // the folder or its disk is not there now: tried again later
        Moved,     // nothing is at the folder's name on a disk that is there: moved away or deleted
        NotFound,  // a folder is there, but not the one merged into (moved, replaced)
        Stuck,     // something it replaced could not be put back now: tried again later
        Earlier,   // a line of an earlier version: nothing moved, the private folder kept
    };
    TState state = TState::Untouched;
    bool settled() const { return state == TState::Untouched || state == TState::PutBack || state == TState::Earlier; }
    // Relative to the folder merged into.
    std::vector<std::string> restored;                       // back as before the decrypt
    std::vector<std::string> kept_changed;                   // changed after the cut: as the user left it
    std::vector<std::pair<std::string, std::string>> beside; // an original kept beside: name, its new name
    bool complete = false;                                   // every move had been made: nothing was put back
    bool private_kept = false; // the private folder holds what the program did not make, and stays
    std::string not_flushed;   // what was put back the disk did not confirm: its reason
};

// Settles the moves of one merge, in the order they were told.
TMergeSettled settle_merge(const std::vector<TMergeStep>& steps);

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
// after the cut) stays, and so does the private folder, told. A private folder still as the
// unpacking left it (its digest, told before the first move was noted) holds nothing else:
// nothing had moved, and it goes whole. The undo itself tells the journal what it did as it
// goes, so that a start cut off inside it leaves the next one where to go on from.

#include <cstdint>
#include <functional>
#include <map>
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

// What the undo of one merge has done so far, as it tells its journal line by line: a start cut
// off inside it leaves the next one what it needs to go on from there, and to tell what the two
// of them did, without taking what the first one erased for something the user deleted.
struct TUndoProgress {
    std::map<std::string, std::vector<std::string>> done; // by the move's dest: what became of it
    bool judged = false; // a start had judged the merge: complete, or its moves to be undone
    bool complete = false;
    bool clearing = false;          // every move was settled: only the private folder was left to clear
    bool whole = false;             // nothing had moved: all in the private folder is the unpacking's
    std::vector<std::string> lines; // the lines told so far, as the journal keeps them
    // Appends a line to the journal of the merge; flush, when true, puts it on the disk.
    std::function<void(const std::string& line, bool flush)> record;
};
// The line a complete merge tells its journal: the next start removes what it replaced.
std::string merge_done_line(const std::string& private_folder);
// Whether the line's mark is the undo's progress, and reads it into `progress` of the merge
// whose private folder it names.
bool is_progress_mark(char mark);
bool parse_progress(char mark, const std::string& rest, std::string& private_folder, TUndoProgress& progress);

// Settles the moves of one merge, in the order they were told. `unpacked` is the digest of its
// private folder as the unpacking left it (0 when the journal has none): while the folder is
// still so, no move was made and all in it is the unpacking's, to erase whole.
TMergeSettled settle_merge(const std::vector<TMergeStep>& steps, uint64_t unpacked = 0);
TMergeSettled settle_merge(const std::vector<TMergeStep>& steps, uint64_t unpacked, TUndoProgress& progress);

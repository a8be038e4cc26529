#pragma once

// Work files are written beside their targets (so that the finished one moves into place in
// one rename), under hidden ".zve-" names, and unpacking makes folders of its own. A run that
// is killed cannot remove them, and some hold plain text. So every work path is written into
// this process's journal before anything is written into it: its name before it is made, and
// once it exists what no one can give again (its inode with its birth time, on a disk known by
// what the disk carries, not by the number the kernel gave it this time); it is struck out
// once it is gone or has become its target. The journals live in one private per-user folder; each is locked by its
// process while it runs, so the next start of the program knows the journals of processes that are gone and erases what
// they left: exactly the entries they name, when each is still the entry that was made and the user's own. An entry
// that is not is left alone and its line finished; a line waits only while its disk or folder is away. Nothing is ever
// erased by a pattern, and no link is followed.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Sets this program's journal as the one the layer below tells of its work files: done by the
// start's sweep and by the first note of a run. Until it is, nothing clear is written under a
// work name.
void use_work_journal();
// Notes a work path before the entry is made. A line that cannot be written is logged once and
// makes work_journal_durable refuse the work it belongs to, until its path is struck out.
void note_work_path(const std::string& path);
// Notes the entry (device, inode) that path names (or, for an unnamed file about to be given
// that name, will name), as the journal keeps it: its inode with its birth time where the
// entry has its name already, on its disk known by what the disk carries; on a disk without
// lasting inode numbers, its random name alone. Only such entries are erased by the next start.
void note_work_entry(const std::string& path, uint64_t device, uint64_t inode);
// As note_work_entry, for a name drawn at random: false, and nothing noted, while this run's
// journal still names an entry at that path (a file an erase holds or left there, or one about
// to be given the name). The journal knows an entry by its path: a second line would take the
// first one's place, and the strike-out of a rename refused for the name taken would take the
// first entry's line with it, leaving that file to no one.
[[nodiscard]] bool note_fresh_work_entry(const std::string& path, uint64_t device, uint64_t inode);
// Notes the entry that path names now, not following a link; nothing when there is none.
void note_made_path(const std::string& path);
// Whether the entry at path (not followed) is the one this run noted as made there.
bool made_by_this_run(const std::string& path);
// Notes, before the rename, that the entry (device, inode) at `target` is about to be set
// aside under the work name `aside` for a replace: the next start puts it back under
// `target` when nothing arrived there, and removes it when the new version did.
void note_set_aside(const std::string& aside, const std::string& target, uint64_t device, uint64_t inode);
// Whether every line noted so far is on the disk, flushed once for all of them; false, with why,
// when a line of a path not yet struck out could not be written (the journal's disk is full,
// say): the work that path belongs to is refused, and no later one. Nothing that holds clear
// text is written under a work name until it is true: a run cut off then leaves nothing the
// next start cannot find.
bool work_journal_durable(std::string& why);
// Strikes the path out: the entry is gone or has become its target.
void drop_work_path(const std::string& path);
// The path as the journal keeps it: absolute, whatever folder the caller's path was relative to.
std::string journal_path_of(const std::string& path);

// For the start of the program (and done by the first note of each run, so that no caller
// can forget it): every entry that the journals of ended processes still name is erased
// securely when it is still the entry made and the user's own; a name noted but never made is
// removed only when it is a work name and empty; an entry set aside by a replace goes back or
// goes, as note_set_aside says; a merge cut off between its moves is undone as far as the user
// left it so (see merge_rollback.h) before its private folder is erased. A file that has a
// second name (a result given its name by a link) loses its work name only, never its content.
// The journals are removed, except for the lines whose disk or folder is away or that could
// not be settled now: those stay for the next start. The number erased.
int sweep_work_files();

// A merge into a folder of the user's that a kill cut off between its moves, found by a sweep:
// put back, or left for a later start (its folder or disk is away, the folder there is not the
// one merged into, a file could not be moved back), or of an earlier version and left alone.
struct TInterruptedMerge {
    enum class TState { PutBack, Away, Moved, NotFound, Stuck, Earlier };
    std::string folder;
    std::string private_folder; // where what it replaced lies until it is back
    bool put_back = false;
    TState state = TState::PutBack;
    // Relative to the folder.
    std::vector<std::string> restored;                       // back as before the decrypt
    std::vector<std::string> kept_changed;                   // changed since the cut: as the user left it
    std::vector<std::pair<std::string, std::string>> beside; // an original kept beside: name, its name now
    bool complete = false;                                   // every move had been made: nothing was put back
    bool private_kept = false; // its private folder holds what the program did not make, and stays
    std::string not_flushed;   // what was put back the disk did not confirm: its reason
};
// The merges the sweeps of this process found cut off since it was last asked.
std::vector<TInterruptedMerge> take_interrupted_merges();

// For a program that will not start again (the uninstaller): its own journal goes when it names
// nothing outstanding, so that none is left behind for a start that never comes; a journal of
// another process is never touched. True when this process holds no journal now.
bool end_work_journal();

// The folder of the journals: $XDG_STATE_HOME/zelvane/work (made 0700 when missing).
std::string work_journal_folder();

#pragma once

// Work files are written beside their targets (so that the finished one moves into place in
// one rename), under hidden ".zve-" names, and unpacking makes folders of its own. A run that
// is killed cannot remove them, and some hold plain text. So every work path is written into
// this process's journal before anything is written into it: its name before it is made, and
// its device and inode once it exists; it is struck out once it is gone or has become its
// target. The journals live in one private per-user folder; each is locked by its process
// while it runs, so the next start of the program knows the journals of processes that are
// gone and erases what they left: exactly the entries they name, when each is still the entry
// that was made (same device and inode) and the user's own. Nothing is ever erased by a
// pattern, and no link is followed.

#include <cstdint>
#include <string>
#include <vector>

// Notes a work path before the entry is made. A journal that cannot be written does not stop
// the run (it is logged once): the work file is still removed by a run that ends.
void note_work_path(const std::string& path);
// Notes the entry that path names (or, for an unnamed file about to be given that name, will
// name): its device and inode. Only such entries are erased by the next start.
void note_work_entry(const std::string& path, uint64_t device, uint64_t inode);
// Notes the entry that path names now, not following a link; nothing when there is none.
void note_made_path(const std::string& path);
// Whether the entry at path (not followed) is the one this run noted as made there.
bool made_by_this_run(const std::string& path);
// Notes, before the rename, that the entry (device, inode) at `target` is about to be set
// aside under the work name `aside` for a replace: the next start puts it back under
// `target` when nothing arrived there, and removes it when the new version did.
void note_set_aside(const std::string& aside, const std::string& target, uint64_t device, uint64_t inode);
// Whether every line noted so far is on the disk, flushed once for all of them; false, with why,
// when a line could not be written since the last time this was asked (the journal's disk is
// full, say). Nothing that holds clear text is written under a work name until it is true:
// a run cut off then leaves nothing the next start cannot find.
bool work_journal_durable(std::string& why);
// Strikes the path out: the entry is gone or has become its target.
void drop_work_path(const std::string& path);
// The path as the journal keeps it: absolute, whatever folder the caller's path was relative to.
std::string journal_path_of(const std::string& path);

// For the start of the program (and done by the first note of each run, so that no caller
// can forget it): every entry that the journals of ended processes still name is erased
// securely when it is still the entry made (same device and inode) and the user's own; a
// name noted but never made is removed only when it is a work name and empty; an entry set
// aside by a replace goes back or goes, as note_set_aside says; a merge cut off between its
// moves is put back as it was before its private folder is erased. A file that has a second
// name (a result given its name by a link) loses its work name only, never its content. The
// journals are removed, except for the lines of entries that were found changed: those stay
// for the next start. The number erased.
int sweep_work_files();

// A merge into a folder of the user's that a kill cut off between its moves, found by a sweep:
// put back as it was, or left for a later start (a file could not be moved back).
struct TInterruptedMerge {
    std::string folder;
    bool put_back = false;
};
// The merges the sweeps of this process found cut off since it was last asked.
std::vector<TInterruptedMerge> take_interrupted_merges();

// The folder of the journals: $XDG_STATE_HOME/zelvane/work (made 0700 when missing).
std::string work_journal_folder();

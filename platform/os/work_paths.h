#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the layer tells the program's journal of work files about a work folder it made (the
// private folder of an unpacking) and when it is gone, so that a killed run's leftovers are
// found by the next start. Without a journal set, nothing is told and nothing is durable.
namespace plat::os {

// Where the file system knows no exchange, a merge sets a replaced entry aside in its private
// folder under this prefix and its name, and the next start looks for it there.
inline constexpr const char* MERGE_ASIDE_PREFIX = ".zelvane-old-";

// One move of a merge into a folder of the user's, told before it is made: the new entry
// (fresh) goes from `work`, in the private folder of the unpacking, to `dest`; when it replaces
// a namesake (old), that one goes to `work` in exchange, or beside it as ".zelvane-old-" and
// its name where the file system knows no exchange. A run cut off between the moves leaves
// what the next start needs to put every replaced entry back.
struct TMergeStepNote {
    std::string dest;
    std::string work;
    std::string root;           // the folder merged into
    std::string private_folder; // the work folder of the unpacking
    uint64_t fresh_device = 0, fresh_inode = 0;
    bool replaces = false;
    uint64_t old_device = 0, old_inode = 0;
};

// The program's journal of work files, as the layer sees it. The program sets it at its start,
// before any work; the layer never writes a clear byte under a work name without one.
class TWorkPathJournal {
public:
    virtual ~TWorkPathJournal() = default;
    // The entry exists now and nothing has been written into it yet.
    virtual void made(const std::string& path) = 0;
    // A file of that device and inode is about to be given the name path.
    virtual void named(const std::string& path, uint64_t device, uint64_t inode) = 0;
    virtual void gone(const std::string& path) = 0;
    // Nothing is there yet; the entry may be made under path next.
    virtual void noted(const std::string& path) = 0;
    // Whether what was told so far is on the disk (flushed now, once for all); why when not.
    virtual bool durable(std::string& why) = 0;
    // A move of a merge is about to be made; it is struck out by `gone` with its dest.
    virtual void merge_step(const TMergeStepNote& step) = 0;
    // The unpacking into the private folder is complete and nothing of it has moved yet: `tree`
    // is the digest of everything in it (see tree_digest_at). Told before the first move of a
    // merge is: while the folder is still so, all in it is the unpacking's own.
    virtual void unpacked(const std::string& private_folder, uint64_t tree) = 0;
    // Every move of the merge into `dests` was made and is on the disk: in one line, so that a
    // kill never leaves the journal naming a part of the moves of a complete merge, whose next
    // start would undo that part alone. The private folder's own line stays until it is gone.
    virtual void merge_done(const std::string& private_folder, const std::vector<std::string>& dests) = 0;
};

// Returns the journal that was set before; null for none.
TWorkPathJournal* set_work_path_journal(TWorkPathJournal* journal);
TWorkPathJournal* work_path_journal();
void work_path_noted(const std::string& path);
void work_path_made(const std::string& path);
void work_path_named(const std::string& path, uint64_t device, uint64_t inode);
void work_path_gone(const std::string& path);
void work_merge_step(const TMergeStepNote& step);
void work_unpacked(const std::string& private_folder, uint64_t tree);
void work_merge_done(const std::string& private_folder, const std::vector<std::string>& dests);
// Before the first clear byte goes under a work name: false, with why, when the journal cannot
// be relied on to name it after a kill, or when no journal was set.
bool work_paths_durable(std::string& why);

} // namespace plat::os

#pragma once

#include <cstdint>
#include <string>

// Where the layer tells the program's journal of work files about a work folder it made (the
// private folder of an unpacking) and when it is gone, so that a killed run's leftovers are
// found by the next start. Without a journal set, nothing is told.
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

struct TWorkPathJournal {
    // The entry exists now and nothing has been written into it yet.
    void (*made)(const std::string& path) = nullptr;
    // A file of that device and inode is about to be given the name path.
    void (*named)(const std::string& path, uint64_t device, uint64_t inode) = nullptr;
    void (*gone)(const std::string& path) = nullptr;
    // Nothing is there yet; the entry may be made under path next.
    void (*noted)(const std::string& path) = nullptr;
    // Whether what was told so far is on the disk (flushed now, once for all); why when not.
    bool (*durable)(std::string& why) = nullptr;
    // A move of a merge is about to be made; it is struck out by `gone` with its dest.
    void (*merge_step)(const TMergeStepNote& step) = nullptr;
};

// Returns the journal that was set before.
TWorkPathJournal set_work_path_journal(TWorkPathJournal journal);
void work_path_noted(const std::string& path);
void work_path_made(const std::string& path);
void work_path_named(const std::string& path, uint64_t device, uint64_t inode);
void work_path_gone(const std::string& path);
void work_merge_step(const TMergeStepNote& step);
// Before the first clear byte goes under a work name: false, with why, when the journal cannot
// be relied on to name it after a kill.
bool work_paths_durable(std::string& why);

} // namespace plat::os

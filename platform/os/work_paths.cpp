/*
 * Keeps one process-wide pointer to the program's journal and passes each event of a work folder
 * or a merge on to it. With no journal set the events are dropped without a word, while the
 * durability question is answered with false, so a caller that asks it before writing clear text
 * is stopped.
 */
#include "platform/os/work_paths.h"

#include <utility>

namespace plat::os {

namespace {

// Not owned and not locked: whoever sets a journal keeps it alive until another, or null, takes
// its place.
TWorkPathJournal* journaL = nullptr;

} // namespace

TWorkPathJournal* set_work_path_journal(TWorkPathJournal* journal) { return std::exchange(journaL, journal); }

TWorkPathJournal* work_path_journal() { return journaL; }

void work_path_noted(const std::string& path) {
    if (journaL)
        journaL->noted(path);
}

void work_path_made(const std::string& path) {
    if (journaL)
        journaL->made(path);
}

void work_path_named(const std::string& path, uint64_t device, uint64_t inode) {
    if (journaL)
        journaL->named(path, device, inode);
}

void work_path_gone(const std::string& path) {
    if (journaL)
        journaL->gone(path);
}

void work_merge_step(const TMergeStepNote& step) {
    if (journaL)
        journaL->merge_step(step);
}

void work_unpacked(const std::string& private_folder, uint64_t tree) {
    if (journaL)
        journaL->unpacked(private_folder, tree);
}

void work_merge_done(const std::string& private_folder, const std::vector<std::string>& dests) {
    if (journaL)
        journaL->merge_done(private_folder, dests);
}

bool work_paths_durable(std::string& why) {
    if (journaL)
        return journaL->durable(why);
    // Nothing would name a work file after a kill: its clear text would stay for good.
    why = "no journal of work files was set up";
    return false;
}

} // namespace plat::os

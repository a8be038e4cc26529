#include "platform/os/work_paths.h"

namespace plat::os {

namespace {

TWorkPathJournal journaL;

} // namespace

TWorkPathJournal set_work_path_journal(TWorkPathJournal journal) {
    const TWorkPathJournal before = journaL;
    journaL = journal;
    return before;
}

void work_path_noted(const std::string& path) {
    if (journaL.noted)
        journaL.noted(path);
}

void work_path_made(const std::string& path) {
    if (journaL.made)
        journaL.made(path);
}

void work_path_named(const std::string& path, uint64_t device, uint64_t inode) {
    if (journaL.named)
        journaL.named(path, device, inode);
}

void work_path_gone(const std::string& path) {
    if (journaL.gone)
        journaL.gone(path);
}

void work_merge_step(const TMergeStepNote& step) {
    if (journaL.merge_step)
        journaL.merge_step(step);
}

bool work_paths_durable(std::string& why) { return !journaL.durable || journaL.durable(why); }

} // namespace plat::os

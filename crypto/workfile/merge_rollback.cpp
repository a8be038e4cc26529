#include "crypto/workfile/merge_rollback.h"

#include <cstdlib>
#include <memory>

#include "crypto/workfile/journal_escape.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/path_parts.h"

namespace {

using plat::os::TEntryId;
using plat::os::TFolderHandle;
using plat::os::TMergeStepNote;

bool read_number(const std::string& text, size_t& at, uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text.c_str() + at, &end, 10);
    if (end == text.c_str() + at || *end != ' ')
        return false;
    at = static_cast<size_t>(end - text.c_str()) + 1;
    return true;
}

// The next field up to a tab (or the end, for the last).
bool read_field(const std::string& text, size_t& at, std::string& field, bool last) {
    const size_t tab = text.find('\t', at);
    if (last == (tab != std::string::npos))
        return false;
    field = journal_unescaped(text.substr(at, last ? std::string::npos : tab - at));
    at = last ? text.size() : tab + 1;
    return !field.empty();
}

// A move as it stands now: the folders it goes between, held, and what their names are.
struct TStepNow {
    std::unique_ptr<TFolderHandle> dest = std::make_unique<TFolderHandle>();
    std::unique_ptr<TFolderHandle> work = std::make_unique<TFolderHandle>();
    std::string dest_name, work_name, aside_name;
    bool done = false;        // the new entry has its name in the user's folder
    bool old_in_work = false; // the replaced entry is in the private folder in exchange
    bool old_aside = false;   // the replaced entry is beside it there, set aside
};

bool names_entry(const TFolderHandle& folder, const std::string& name, uint64_t device, uint64_t inode) {
    TEntryId id;
    return folder.entry(name, id) && id == TEntryId{device, inode};
}

void judge(const TMergeStepNote& step, TStepNow& now) {
    now.done = names_entry(*now.dest, now.dest_name, step.fresh_device, step.fresh_inode);
    now.old_in_work = step.replaces && names_entry(*now.work, now.work_name, step.old_device, step.old_inode);
    now.old_aside = step.replaces && names_entry(*now.work, now.aside_name, step.old_device, step.old_inode);
}

enum class TOpened { Both, FolderGone, NotThere };

// The folders of a move; a user's folder that is not there now (a disk not mounted) leaves the
// move for a later start, a private folder already gone leaves nothing to put back.
TOpened open_step(const TMergeStepNote& step, TStepNow& now) {
    now.dest_name = plat::os::name_part(step.dest);
    now.work_name = plat::os::name_part(step.work);
    now.aside_name = plat::os::MERGE_ASIDE_PREFIX + now.work_name;
    if (!now.dest->open(plat::os::folder_part(step.dest)))
        return TFolderHandle().open(step.root) ? TOpened::FolderGone : TOpened::NotThere;
    if (!now.work->open(plat::os::folder_part(step.work)))
        return TOpened::FolderGone;
    judge(step, now);
    return TOpened::Both;
}

bool move_back(const TFolderHandle& from, const std::string& from_name, const TFolderHandle& to,
               const std::string& to_name) {
    return bool(plat::os::rename_between_no_replace(from.fd(), from_name, to.fd(), to_name, from.shown(from_name),
                                                    to.shown(to_name)));
}

// Undoes one move, judged again just before: the new entry goes back into the private folder,
// the replaced one back under its name.
bool undo(const TMergeStepNote& step, TStepNow& now, bool& undone) {
    judge(step, now);
    if (now.done && now.old_in_work) {
        undone = true;
        return bool(plat::os::exchange_between(now.work->fd(), now.work_name, now.dest->fd(), now.dest_name,
                                               now.work->shown(now.work_name), now.dest->shown(now.dest_name)));
    }
    if (now.done) {
        undone = true;
        if (!move_back(*now.dest, now.dest_name, *now.work, now.work_name))
            return false;
    }
    if (now.old_aside) {
        undone = true;
        return move_back(*now.work, now.aside_name, *now.dest, now.dest_name);
    }
    return true;
}

// The merge was complete when a replaced entry is gone while its new one has its name: the
// replaced entries go only once every move is made and on the disk.
bool was_complete(const std::vector<TMergeStepNote>& steps, const std::vector<TStepNow>& now) {
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].replaces && now[i].done && !now[i].old_in_work && !now[i].old_aside)
            return true;
    return false;
}

// What a complete merge had replaced goes as the merge would have removed it: unlinked, never
// overwritten, for it is the user's own and another name of it stays whole. Each goes only
// while its name is still that entry.
void remove_replaced(const std::vector<TMergeStepNote>& steps, const std::vector<TStepNow>& now) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const TEntryId old{steps[i].old_device, steps[i].old_inode};
        for (const auto& [there, name] :
             {std::pair{now[i].old_in_work, now[i].work_name}, std::pair{now[i].old_aside, now[i].aside_name}})
            if (there)
                (void)now[i].work->remove_given_up(name, old);
    }
}

} // namespace

std::string merge_step_line(const TMergeStepNote& step) {
    return "m " + std::to_string(step.fresh_device) + " " + std::to_string(step.fresh_inode) + " " +
           (step.replaces ? "R " : "M ") + std::to_string(step.old_device) + " " + std::to_string(step.old_inode) +
           " " + journal_escaped(step.dest) + "\t" + journal_escaped(step.work) + "\t" + journal_escaped(step.root) +
           "\t" + journal_escaped(step.private_folder);
}

bool parse_merge_step(const std::string& rest, TMergeStepNote& step) {
    size_t at = 0;
    if (!read_number(rest, at, step.fresh_device) || !read_number(rest, at, step.fresh_inode) || rest.size() < at + 2 ||
        (rest[at] != 'R' && rest[at] != 'M') || rest[at + 1] != ' ')
        return false;
    step.replaces = rest[at] == 'R';
    at += 2;
    return read_number(rest, at, step.old_device) && read_number(rest, at, step.old_inode) &&
           read_field(rest, at, step.dest, false) && read_field(rest, at, step.work, false) &&
           read_field(rest, at, step.root, false) && read_field(rest, at, step.private_folder, true);
}

TMergeSettled settle_merge(const std::vector<TMergeStepNote>& steps) {
    std::vector<TStepNow> now(steps.size());
    std::vector<bool> open(steps.size(), false);
    for (size_t i = 0; i < steps.size(); ++i) {
        const TOpened opened = open_step(steps[i], now[i]);
        if (opened == TOpened::NotThere)
            return {};
        open[i] = opened == TOpened::Both;
    }
    if (was_complete(steps, now)) {
        remove_replaced(steps, now);
        return {true, false};
    }
    TMergeSettled settled{true, false};
    for (size_t i = steps.size(); i-- > 0;)
        if (open[i] && !undo(steps[i], now[i], settled.rolled_back))
            settled.settled = false;
    return settled;
}

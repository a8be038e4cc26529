#include "platform/zip/tree_merge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/os/entry_identity.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_listing.h"
#include "platform/os/last_error.h"
#include "platform/os/work_paths.h"
#include "platform/zip/merge_judge.h"

namespace plat::zip {

namespace {

enum class TKind {
    Move,     // a name that dest does not have
    Exchange, // a namesake, swapped with the new entry in one step
    Aside,    // a namesake, set aside into work first where the file system knows no exchange
};

struct TStep {
    TKind kind = TKind::Move;
    int from = -1; // the folder of work that holds the new entry
    int to = -1;   // the folder of dest that receives it
    std::string name;
    std::string shown;      // the entry's path in dest
    std::string work_shown; // its path in work
    bool old_folder = false;
    std::string aside; // where an old entry went, in `from`, for TKind::Aside
    os::TEntryId fresh;
    os::TEntryId old; // of a namesake that the step replaces
};

struct TMerge {
    std::string dest;
    std::string work; // the private folder
    TZipFile::TExisting existing = TZipFile::TExisting::Refuse;
    struct stat work_root {};
    // Every folder the moves go between, held by its descriptor: a name on the way that is
    // swapped for a link meanwhile leads nowhere.
    std::vector<os::TFolderHandle> held;
    std::vector<TStep> steps;
    std::vector<std::pair<int, std::string>> received; // dest folders that get entries
};

os::TEntryId id_of(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

TZipResult fail_errno(const std::string& what, int err) { return TZipResult::Fail(what + ": " + std::strerror(err)); }

// The names in the held folder, sorted so that what happens does not depend on the disk's order.
bool names_in(int fd, const std::string& shown, std::vector<std::string>& names, std::string& why) {
    if (os::TOsResult r = os::list_names_at(fd, shown, names); !r) {
        why = r.message;
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

// Whether the namesake `old` may give way to the new entry, as the question before the merge
// told it; a folder in both is merged instead.
TZipResult may_replace(const TMerge& merge, const TStep& step, const struct stat& old) {
    TRefusal refusal = TRefusal::None;
    if (TZipResult r = judge_namesake(step.to, step.name, step.shown, old, refusal); !r)
        return TZipResult::Fail("cannot extract into " + merge.dest + ": " + r.message);
    switch (refusal) {
    case TRefusal::None: return {};
    case TRefusal::NotYours:
        return TZipResult::Fail("cannot extract into " + merge.dest + ": " + step.shown + " is not yours");
    case TRefusal::NotEmpty:
        return TZipResult::Fail("cannot extract into " + merge.dest + ": the folder " + step.shown +
                                " is not empty, and the archive holds a file of that name");
    case TRefusal::Unreadable:
    case TRefusal::NotWritable: break;
    }
    return TZipResult::Fail("cannot extract into " + merge.dest + ": the folder " + step.shown +
                            " cannot be read, and the archive holds a file of that name");
}

TZipResult plan_folder(TMerge& merge, int from, int to, const std::string& shown, const std::string& work_shown);

// Holds the folder `name` of both sides open and plans the merge of their entries.
TZipResult plan_both_folders(TMerge& merge, const TStep& step) {
    os::TFolderHandle from;
    os::TFolderHandle to;
    if (os::TOsResult r = from.open_in(step.from, step.name, step.work_shown); !r)
        return TZipResult::Fail("cannot merge the unpacked folder into " + step.shown + ": " + r.message);
    if (os::TOsResult r = to.open_in(step.to, step.name, step.shown); !r)
        return TZipResult::Fail("cannot merge the unpacked folder into " + step.shown + ": " + r.message);
    // The descriptors stay the same when the handles move into the list.
    const int from_fd = from.fd(), to_fd = to.fd();
    merge.held.push_back(std::move(from));
    merge.held.push_back(std::move(to));
    return plan_folder(merge, from_fd, to_fd, step.shown, step.work_shown);
}

TZipResult plan_entry(TMerge& merge, TStep step, bool& receives) {
    struct stat fresh {};
    struct stat old {};
    if (::fstatat(step.from, step.name.c_str(), &fresh, AT_SYMLINK_NOFOLLOW) != 0)
        return fail_errno("cannot move the unpacked " + step.shown + " into place", errno);
    step.fresh = id_of(fresh);
    if (::fstatat(step.to, step.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return fail_errno("cannot move the unpacked " + step.shown + " into place", errno);
        receives = true;
        merge.steps.push_back(std::move(step));
        return {};
    }
    // The private folder itself is never a namesake: it lies in dest and is not dest's own.
    const bool own = old.st_dev == merge.work_root.st_dev && old.st_ino == merge.work_root.st_ino;
    if (merge.existing == TZipFile::TExisting::Refuse || own)
        return TZipResult::Fail("cannot extract into " + merge.dest + ": " + step.shown + " already exists");
    if (S_ISDIR(old.st_mode) && S_ISDIR(fresh.st_mode))
        return plan_both_folders(merge, step);
    if (TZipResult r = may_replace(merge, step, old); !r)
        return r;
    step.kind = TKind::Exchange;
    step.old_folder = S_ISDIR(old.st_mode);
    step.old = id_of(old);
    receives = true;
    merge.steps.push_back(std::move(step));
    return {};
}

TZipResult plan_folder(TMerge& merge, int from, int to, const std::string& shown, const std::string& work_shown) {
    std::vector<std::string> names;
    if (std::string why; !names_in(from, work_shown, names, why))
        return TZipResult::Fail("cannot read what was unpacked for " + shown + ": " + why);
    bool receives = false;
    for (const std::string& name : names) {
        TStep step{TKind::Move, from, to, name, shown + "/" + name, work_shown + "/" + name, false, {}, {}, {}};
        if (TZipResult r = plan_entry(merge, std::move(step), receives); !r)
            return r;
    }
    if (receives)
        merge.received.emplace_back(to, shown);
    return {};
}

// The reason a move of the layer gave, in the system's own words, for a message that names
// the entry itself.
std::string reason(const os::TOsResult& r) {
    const size_t colon = r.message.rfind(": ");
    return colon == std::string::npos ? r.message : r.message.substr(colon + 2);
}

// The path of the set-aside old entry, in its work folder.
std::string aside_shown(const TStep& step) {
    return step.work_shown.substr(0, step.work_shown.size() - step.name.size()) + step.aside;
}

// The old entry goes into work under a name of its own, then the new one takes its place.
os::TOsResult set_aside_and_move(TStep& step) {
    step.aside = os::MERGE_ASIDE_PREFIX + step.name;
    if (os::TOsResult r =
            os::rename_between_no_replace(step.to, step.name, step.from, step.aside, step.shown, aside_shown(step));
        !r)
        return r;
    os::TOsResult moved =
        os::rename_between_no_replace(step.from, step.name, step.to, step.name, step.work_shown, step.shown);
    if (!moved)
        (void)os::rename_between_no_replace(step.from, step.aside, step.to, step.name, aside_shown(step), step.shown);
    return moved;
}

os::TOsResult replace_old(TStep& step) {
    bool unsupported = false;
    os::TOsResult r =
        os::exchange_between(step.from, step.name, step.to, step.name, step.work_shown, step.shown, &unsupported);
    if (r || !unsupported)
        return r;
    step.kind = TKind::Aside;
    return set_aside_and_move(step);
}

// Where the old entry of a replacing step now is, in its work folder.
const std::string& old_name(const TStep& step) { return step.kind == TKind::Aside ? step.aside : step.name; }

// Whether the step is undone: the new entry back in work, the old one back under its name.
bool undo(const TStep& step) {
    switch (step.kind) {
    case TKind::Move:
        return bool(
            os::rename_between_no_replace(step.to, step.name, step.from, step.name, step.shown, step.work_shown));
    case TKind::Exchange:
        return bool(os::exchange_between(step.to, step.name, step.from, step.name, step.shown, step.work_shown));
    case TKind::Aside:
        return os::rename_between_no_replace(step.to, step.name, step.from, step.name, step.shown, step.work_shown) &&
               os::rename_between_no_replace(step.from, step.aside, step.to, step.name, aside_shown(step), step.shown);
    }
    return false;
}

TZipResult do_step(TStep& step) {
    const os::TOsResult moved =
        step.kind == TKind::Move
            ? os::rename_between_no_replace(step.from, step.name, step.to, step.name, step.work_shown, step.shown)
            : replace_old(step);
    if (!moved)
        return TZipResult::Fail("cannot move the unpacked " + step.shown + " into place: " + reason(moved), moved.code);
    // An empty folder that gave way to a file may have been filled since it was judged: then it
    // goes back, for nothing of the user's is removed with it.
    if (step.old_folder && !os::empty_folder_at(step.from, old_name(step))) {
        TZipResult r = TZipResult::Fail("cannot extract into " + step.shown + ": the folder is no longer empty");
        r.left_for_next_start = !undo(step);
        return r;
    }
    return {};
}

TZipResult flush_received(const TMerge& merge) {
    for (const auto& [fd, shown] : merge.received)
        if (const os::TOsResult r = os::flush_folder(fd, shown); !r)
            return TZipResult::Fail("cannot move the unpacked files into place: " + r.message, r.code);
    return {};
}

// Puts back, in reverse, the first `count` moves made. What cannot be put back now stays where it
// is, the user's entries in the private folder, for the next start: nothing of theirs is lost
// with that folder.
TZipResult undo_first(const TMerge& merge, size_t count, TZipResult why) {
    bool whole = !why.left_for_next_start;
    for (size_t j = count; j-- > 0;)
        whole = undo(merge.steps[j]) && whole;
    if (!whole) {
        why.message += "; what it replaced could not all be put back now: the next start puts it back";
        why.left_for_next_start = true;
    }
    return why;
}

// Every move is made, or none: a failure puts back, in reverse, the moves made before it.
TZipResult do_steps(TMerge& merge) {
    for (size_t i = 0; i < merge.steps.size(); ++i)
        if (TZipResult r = do_step(merge.steps[i]); !r)
            return undo_first(merge, i, std::move(r));
    // Entries that may not last a power cut are not left in place for the caller to rely on.
    if (TZipResult r = flush_received(merge); !r)
        return undo_first(merge, merge.steps.size(), std::move(r));
    return {};
}

// What was replaced goes only once the new entries are on the disk. It is the user's, not
// unpacked text, so it is unlinked, never overwritten: another name of the same file stays whole.
void remove_replaced(const TMerge& merge) {
    for (const TStep& step : merge.steps)
        if (step.kind != TKind::Move)
            (void)os::remove_given_up_at(step.from, old_name(step),
                                         step.kind == TKind::Aside ? aside_shown(step) : step.work_shown, step.old);
}

// Every move of a merge is in the journal, on the disk, before the first is made: a run cut off
// between them leaves the next start what it needs to put every replaced entry back. Before the
// first is noted, the journal hears what the private folder holds as the unpacking left it: a
// run cut off while it notes them has moved nothing, and the next start knows all that is there
// for its own by that alone, however few of the moves made it into the journal.
TZipResult journal_steps(const TMerge& merge, const os::TFolderHandle& work) {
    if (uint64_t tree = 0; os::tree_digest_at(work.fd(), ".", tree))
        os::work_unpacked(merge.work, tree);
    for (const TStep& step : merge.steps)
        os::work_merge_step({step.shown, step.work_shown, merge.dest, merge.work, step.fresh.device, step.fresh.inode,
                             step.kind != TKind::Move, step.old.device, step.old.inode});
    if (std::string why; !os::work_paths_durable(why))
        return TZipResult::Fail("the program cannot keep its list of work files (" + why +
                                "): nothing was decrypted into " + merge.dest);
    return {};
}

// The merge is complete: its moves are struck out, on the disk before anything can rely on it
// (the caller's container goes once the decrypt is complete). Struck out but not on the disk,
// the next start could take a power cut for a cut-off merge: the caller then keeps its source.
TZipResult strike_steps(const TMerge& merge, bool complete) {
    if (complete) {
        std::vector<std::string> dests;
        for (const TStep& step : merge.steps)
            dests.push_back(step.shown);
        os::work_merge_done(merge.work, dests);
    } else {
        // Every move made was undone: a part of them left in the journal undoes nothing more.
        for (const TStep& step : merge.steps)
            os::work_path_gone(step.shown);
    }
    if (std::string why; complete && !os::work_paths_durable(why)) {
        TZipResult r = TZipResult::Fail("everything decrypted is in " + merge.dest +
                                        ", but the program cannot keep its list of work files (" + why + ")");
        r.placed = true;
        return r;
    }
    return {};
}

} // namespace

TZipResult move_unpacked(const os::TFolderHandle& work, const os::TFolderHandle& dest, TZipFile::TExisting existing) {
    TMerge merge;
    merge.dest = dest.path();
    merge.work = work.path();
    merge.existing = existing;
    if (::fstat(work.fd(), &merge.work_root) != 0)
        return fail_errno("cannot move the unpacked files into " + dest.path(), errno);
    if (TZipResult r = plan_folder(merge, work.fd(), dest.fd(), dest.path(), work.path()); !r)
        return r;
    // Only a merge moves into a folder that holds the user's entries: the moves of a new folder
    // go into a work folder of their own, which the journal names already.
    const bool journaled = existing == TZipFile::TExisting::Merge && !merge.steps.empty();
    if (journaled)
        if (TZipResult r = journal_steps(merge, work); !r) {
            (void)strike_steps(merge, false);
            return r;
        }
    if (TZipResult r = do_steps(merge); !r) {
        // Moves left undone stay in the journal, for the next start to put back.
        if (journaled && !r.left_for_next_start)
            (void)strike_steps(merge, false);
        return r;
    }
    TZipResult struck = journaled ? strike_steps(merge, true) : TZipResult{};
    remove_replaced(merge);
    return struck;
}

} // namespace plat::zip

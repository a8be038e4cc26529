#include "crypto/workfile/merge_rollback.h"

#include <map>
#include <memory>
#include <set>

#include "crypto/erase/erase_plain.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/workfile/journal_escape.h"
#include "crypto/workfile/settle_progress.h"
#include "foundation/text/tstring.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_listing.h"
#include "platform/os/folder_walk.h"
#include "platform/os/path_parts.h"
#include "platform/zip/private_folder.h"

namespace {

using plat::os::TEntryStamp;
using plat::os::TFolderHandle;
using plat::os::TMergeStepNote;
using TState = TMergeSettled::TState;

constexpr char EARLIER_MARK = 'm';
constexpr char STEP_MARK = 'M';
constexpr char DONE_MARK = 'P';     // "P private\tdest\twhat became of it"
constexpr char JUDGED_MARK = 'J';   // "J 1|0 private": judged complete, or its moves to be undone
constexpr char CLEARING_MARK = 'C'; // "C private": every move settled, the private folder cleared next
constexpr char WHOLE_MARK = 'W';    // "W private": nothing moved, all in the private folder erased next

bool read_word(const std::string& text, size_t& at, std::string& word) {
    const size_t space = text.find(' ', at);
    if (space == std::string::npos || space == at)
        return false;
    word = text.substr(at, space - at);
    at = space + 1;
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

bool read_paths(const std::string& text, size_t& at, TMergeStepNote& note) {
    return read_field(text, at, note.dest, false) && read_field(text, at, note.work, false) &&
           read_field(text, at, note.root, false) && read_field(text, at, note.private_folder, true);
}

// A line of an earlier version: "m fresh-dev fresh-ino R|M old-dev old-ino paths".
bool parse_earlier(const std::string& rest, TMergeStepNote& step) {
    size_t at = 0;
    if (!read_journal_number(rest, at, step.fresh_device) || !read_journal_number(rest, at, step.fresh_inode) ||
        rest.size() < at + 2 || (rest[at] != 'R' && rest[at] != 'M') || rest[at + 1] != ' ')
        return false;
    step.replaces = rest[at] == 'R';
    at += 2;
    return read_journal_number(rest, at, step.old_device) && read_journal_number(rest, at, step.old_inode) &&
           read_paths(rest, at, step);
}

// The entry the merge found at `path`, when it is still the one told (the kernel's numbers);
// otherwise only its number, and a size and time that no entry has, so that it is never taken
// as unchanged.
TEntryStamp stamp_told(const std::string& path, uint64_t device, uint64_t inode) {
    TEntryStamp stamp;
    if (plat::os::stamp_of(path, stamp) && stamp.exists && stamp.device == device && stamp.number == inode)
        return stamp;
    stamp = {};
    stamp.exists = true;
    stamp.inode = inode;
    stamp.size = UINT64_MAX;
    stamp.mtime_ns = INT64_MIN;
    return stamp;
}

std::string stamp_words(const TEntryStamp& stamp) {
    return std::to_string(stamp.inode) + " " + std::to_string(stamp.birth) + " ";
}

// The folders below one held folder, each opened from the one above it, never through a link,
// once for the whole undo.
class TFolderTree {
public:
    explicit TFolderTree(const TFolderHandle& top, std::string top_path) : top_(top), top_path_(std::move(top_path)) {}

    // The folder that holds `path` (a path below the top), and the entry's name in it.
    const TFolderHandle* holder(const std::string& path, std::string& name) {
        if (path.size() <= top_path_.size() + 1 || path.compare(0, top_path_.size() + 1, top_path_ + "/") != 0)
            return nullptr;
        const std::string rel = path.substr(top_path_.size() + 1);
        name = plat::os::name_part(rel);
        const size_t slash = rel.rfind('/');
        return slash == std::string::npos ? &top_ : folder(rel.substr(0, slash));
    }

    // Flushes every folder held: what was put back is on the disk before the private folder
    // goes. Empty when all is flushed; else the first failure, with the disk's reason.
    std::string sync() const {
        std::string failed;
        const auto flush = [&failed](const TFolderHandle& folder) {
            if (plat::os::TOsResult r = folder.sync(); !r && failed.empty())
                failed = r.message;
        };
        flush(top_);
        for (const auto& [rel, held] : held_)
            if (held->is_open())
                flush(*held);
        return failed;
    }

private:
    const TFolderHandle* folder(const std::string& rel) {
        if (auto at = held_.find(rel); at != held_.end())
            return at->second->is_open() ? at->second.get() : nullptr;
        const size_t slash = rel.rfind('/');
        const TFolderHandle* above = slash == std::string::npos ? &top_ : folder(rel.substr(0, slash));
        auto& made = held_[rel];
        made = std::make_unique<TFolderHandle>();
        const std::string name = slash == std::string::npos ? rel : rel.substr(slash + 1);
        if (above)
            (void)made->open_in(above->fd(), name, above->shown(name));
        return made->is_open() ? made.get() : nullptr;
    }

    const TFolderHandle& top_;
    std::string top_path_;
    std::map<std::string, std::unique_ptr<TFolderHandle>> held_;
};

// An entry of a held folder, as it is now.
struct TAt {
    const TFolderHandle* folder = nullptr;
    std::string name;
    TEntryStamp now;
    void look() {
        now = {};
        if (folder)
            (void)plat::os::stamp_at(folder->fd(), name, now);
    }
};

// Whether `now` is the entry `made` stood for: by identity where the disk keeps inode numbers,
// by its modification time (and a file's size) under its name where it does not; never by the
// size a disk gives a folder, which NTFS changes across a remount.
bool found(const TEntryStamp& made, const TEntryStamp& now) {
    return plat::os::same_entry(made, now) && made.is_folder == now.is_folder &&
           (made.inode != 0 || ((now.is_folder || made.size == now.size) && made.mtime_ns == now.mtime_ns));
}

// One move, as it stands now: where the new entry was to go, where it came from, and where
// the merge set aside what it replaced.
struct TStepNow {
    TAt dest, work, aside;
    bool fresh_in_work = false, fresh_at_dest = false, fresh_as_placed = false;
    bool old_at_dest = false, old_in_work = false, old_aside = false;
};

void judge(const TMergeStep& step, TStepNow& now) {
    for (TAt* at : {&now.dest, &now.work, &now.aside})
        at->look();
    now.fresh_in_work = found(step.fresh, now.work.now);
    now.fresh_at_dest = found(step.fresh, now.dest.now);
    uint64_t tree = 0;
    now.fresh_as_placed = now.fresh_at_dest && plat::os::unchanged_entry(step.fresh, now.dest.now) &&
                          (!step.fresh.is_folder ||
                           (plat::os::tree_digest_at(now.dest.folder->fd(), now.dest.name, tree) && tree == step.tree));
    const bool replaces = step.note.replaces;
    now.old_at_dest = replaces && found(step.old, now.dest.now);
    now.old_in_work = replaces && !now.fresh_in_work && found(step.old, now.work.now);
    now.old_aside = replaces && found(step.old, now.aside.now);
}

bool move(const TAt& from, const TAt& to, const std::string& to_name) {
    return bool(plat::os::rename_between_no_replace(from.folder->fd(), from.name, to.folder->fd(), to_name,
                                                    from.folder->shown(from.name), to.folder->shown(to_name)));
}

// The original goes back under its name when that is free, else beside it under a name that
// says what it is; false when neither can be done now.
bool keep_original(const TAt& original, const TAt& dest, const std::string& rel, TMergeSettled& settled) {
    if (!dest.now.exists) {
        if (!move(original, dest, dest.name))
            return false;
        settled.restored.push_back(rel);
        return true;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = kept_original_name(dest.name, attempt);
        if (move(original, dest, name)) {
            settled.beside.emplace_back(rel, plat::os::beside(rel, name));
            return true;
        }
    }
    return false;
}

// Undoes one move: only what is as the merge placed it goes back into the private folder;
// what the user changed since stays, and what it had replaced is kept all the same.
bool undo(const TMergeStep& step, TStepNow& now, const std::string& rel, TMergeSettled& settled) {
    judge(step, now);
    if (now.fresh_in_work || now.old_at_dest) {
        // Not made, or a set-aside cut off before the new entry took the name.
        return !now.old_aside || keep_original(now.aside, now.dest, rel, settled);
    }
    if (now.fresh_as_placed) {
        if (now.old_in_work) {
            // Told as put back only once it is.
            if (!plat::os::exchange_between(now.work.folder->fd(), now.work.name, now.dest.folder->fd(), now.dest.name,
                                            now.work.folder->shown(now.work.name),
                                            now.dest.folder->shown(now.dest.name)))
                return false;
            settled.restored.push_back(rel);
            return true;
        }
        if (!move(now.dest, now.work, now.work.name))
            return false;
        if (!now.old_aside) {
            settled.restored.push_back(rel);
            return true;
        }
        now.dest.look();
        return keep_original(now.aside, now.dest, rel, settled);
    }
    // Changed, replaced or deleted by the user since: left as it is. An original it had
    // replaced goes back where the user deleted what took its name.
    if (now.dest.now.exists || (!now.old_in_work && !now.old_aside))
        settled.kept_changed.push_back(rel);
    if (now.old_in_work)
        return keep_original(now.work, now.dest, rel, settled);
    if (now.old_aside)
        return keep_original(now.aside, now.dest, rel, settled);
    return true;
}

// The merge was complete when a replaced entry is gone while its new one has its name: the
// replaced entries go only once every move is made and on the disk. An earlier start that was
// cut off had judged it already: a move it undid says nothing of the merge any more.
bool was_complete(const std::vector<TMergeStep>& steps, const std::vector<TStepNow>& now,
                  const TUndoProgress& progress) {
    if (progress.judged)
        return progress.complete;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].note.replaces && now[i].fresh_at_dest && !now[i].old_in_work && !now[i].old_aside)
            return true;
    return false;
}

// What a complete merge had replaced goes as the merge would have removed it: unlinked, never
// overwritten, for it is the user's own and another name of it stays whole. Each goes only
// while its name is still that entry.
void remove_replaced(const std::vector<TStepNow>& now) {
    for (const TStepNow& step : now)
        for (const auto& [there, at] :
             {std::pair{step.old_in_work, &step.work}, std::pair{step.old_aside, &step.aside}})
            if (there)
                (void)at->folder->remove_given_up(at->name, {at->now.device, at->now.number});
}

// Nothing is at the folder's name while the folder above it is there, on the disk the merge
// was on: the folder was moved away or deleted, its private folder with it; no disk is away.
bool moved_away(const TMergeStep& first) {
    const std::string above = plat::os::folder_part(first.note.root);
    TEntryStamp now, holder;
    plat::os::TDiskId disk;
    return plat::os::stamp_of(first.note.root, now) && !now.exists && plat::os::stamp_of(above, holder) &&
           holder.exists && holder.is_folder && plat::os::disk_of(above, disk) &&
           plat::os::same_disk(first.disk, disk, holder.device);
}

// The folder merged into and its private folder, as the journal knows them.
TState open_folders(const TMergeStep& first, TFolderHandle& root, TFolderHandle& work) {
    if (!root.open(first.note.root))
        return moved_away(first) ? TState::Moved : TState::Away;
    TEntryStamp now;
    plat::os::TDiskId disk;
    if (!plat::os::stamp_of_fd(root.fd(), now) || !plat::os::disk_of_fd(root.fd(), disk))
        return TState::Away;
    // A disk not mounted leaves its mount point, a folder of another disk.
    if (!plat::os::same_disk(first.disk, disk, now.device))
        return TState::Away;
    // The folders are judged by identity alone: the merge itself changed what is in them.
    if (!plat::os::same_entry(first.root, now) || !now.is_folder ||
        plat::os::folder_part(first.note.private_folder) != first.note.root)
        return TState::NotFound;
    const std::string name = plat::os::name_part(first.note.private_folder);
    TEntryStamp private_now;
    if (!plat::os::stamp_at(root.fd(), name, private_now) || !plat::os::same_entry(first.private_folder, private_now) ||
        !private_now.is_folder || !work.open_in(root.fd(), name, root.shown(name)))
        return TState::NotFound;
    return TState::PutBack;
}

TEntryStamp stamp_of_folder(const TFolderHandle& folder) {
    TEntryStamp stamp;
    (void)plat::os::stamp_of_fd(folder.fd(), stamp);
    return stamp;
}

// What the unpacking made in the private folder, by its path there: the new entry of each move
// as its line tells it, and the folders the lines name on the way to them, which hold nothing
// else the unpacking made.
struct TMadeThere {
    std::map<std::string, const TMergeStep*> entries;
    std::set<std::string> folders;
    // A start cut off while it erased them had found them as unpacked: what its erase changed
    // in them since does not make them another's.
    bool resumed = false;
};

TMadeThere made_there(const std::vector<TMergeStep>& steps) {
    TMadeThere made;
    const std::string top = steps.front().note.private_folder + "/";
    for (const TMergeStep& step : steps) {
        const std::string& work = step.note.work;
        if (work.size() <= top.size() || work.compare(0, top.size(), top) != 0)
            continue;
        const std::string rel = work.substr(top.size());
        made.entries[rel] = &step;
        for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', slash + 1))
            made.folders.insert(rel.substr(0, slash));
    }
    return made;
}

// What is left in the private folder once the unpacking's own entries are gone from it.
struct TLeft {
    bool failed = false;  // an entry the unpacking made could not go now
    bool foreign = false; // something the program did not make stays
};

// Whether the entry is a move's new entry as the unpacking left it: the same entry, nothing
// written into it and, for a folder, nothing added, removed or changed below it.
bool as_unpacked(const TMergeStep& step, const TFolderHandle& folder, const std::string& name, const TEntryStamp& now) {
    uint64_t tree = 0;
    return found(step.fresh, now) && plat::os::unchanged_entry(step.fresh, now) &&
           (!now.is_folder || (plat::os::tree_digest_at(folder.fd(), name, tree) && tree == step.tree));
}

// Erases from the folder held (at `rel` in the private folder) what the unpacking made, and
// nothing else; a folder the lines name goes once nothing is left in it.
void clear_made(const TFolderHandle& folder, const std::string& rel, const TMadeThere& made, TLeft& left) {
    std::vector<std::string> names;
    if (!plat::os::list_names_at(folder.fd(), folder.path(), names)) {
        left.failed = true;
        return;
    }
    TString told;
    const auto erase = [&told](const plat::os::TFolderEntry& entry) { (void)erase_plain_entry(entry, told); };
    for (const std::string& name : names) {
        settle_progress_step();
        const std::string path = rel.empty() ? name : rel + "/" + name;
        TEntryStamp now;
        if (!plat::os::stamp_at(folder.fd(), name, now)) {
            left.failed = true;
            continue;
        }
        if (!now.exists)
            continue;
        const plat::os::TEntryId id{now.device, now.number};
        if (const auto step = made.entries.find(path);
            step != made.entries.end() &&
            (made.resumed ? found(step->second->fresh, now) : as_unpacked(*step->second, folder, name, now))) {
            plat::os::TFolderEntry entry;
            if (!plat::os::entry_at(folder.fd(), name, folder.shown(name), entry) || !(entry.id == id) ||
                !plat::zip::discard_entry(entry, erase))
                left.failed = true;
            continue;
        }
        TFolderHandle below;
        if (made.folders.count(path) == 0 || !now.is_folder || !below.open_in(folder.fd(), name, folder.shown(name)) ||
            !(below.id() == id)) {
            left.foreign = true;
            continue;
        }
        TLeft inside;
        clear_made(below, path, made, inside);
        left.failed = left.failed || inside.failed;
        left.foreign = left.foreign || inside.foreign;
        if (!inside.failed && !inside.foreign && !folder.remove_empty_known(name, id))
            left.failed = true;
    }
}

// The private folder is still as the unpacking left it: nothing moved, nothing added since.
bool as_unpacked_whole(const TFolderHandle& work, uint64_t unpacked) {
    uint64_t now = 0;
    return unpacked != 0 && plat::os::tree_digest_at(work.fd(), ".", now) && now == unpacked;
}

// Erases all that the private folder holds, and the folder with it; false when something stays.
bool clear_whole(const TFolderHandle& root, const TFolderHandle& work, const std::string& private_folder) {
    TString told;
    const auto erase = [&told](const plat::os::TFolderEntry& entry) { (void)erase_plain_entry(entry, told); };
    if (!plat::zip::discard_contents(work.fd(), work.path(), erase))
        return false;
    const TEntryStamp made = stamp_of_folder(work);
    return bool(root.remove_empty_known(plat::os::name_part(private_folder), {made.device, made.number}));
}

} // namespace

bool is_merge_mark(char mark) { return mark == EARLIER_MARK || mark == STEP_MARK; }

TMergeStep stamped_step(const TMergeStepNote& note) {
    TMergeStep step;
    step.note = note;
    plat::os::TDiskId disk;
    TEntryStamp root;
    // The folder as the merge opened it, through a link of the user's on the way.
    if (plat::os::stamp_followed(note.root, root) && plat::os::disk_of(note.root, disk))
        step.disk = disk.key;
    else
        step.disk = "dev:unknown";
    step.root = root;
    (void)plat::os::stamp_of(note.private_folder, step.private_folder);
    step.fresh = stamp_told(note.work, note.fresh_device, note.fresh_inode);
    if (step.fresh.is_folder && !plat::os::tree_digest_of(note.work, step.tree))
        step.fresh.mtime_ns = INT64_MIN; // what is below it is not known: never taken as unchanged
    if (note.replaces)
        step.old = stamp_told(note.dest, note.old_device, note.old_inode);
    return step;
}

std::string merge_step_line(const TMergeStep& step) {
    const TMergeStepNote& note = step.note;
    const std::string paths = journal_escaped(note.dest) + "\t" + journal_escaped(note.work) + "\t" +
                              journal_escaped(note.root) + "\t" + journal_escaped(note.private_folder);
    if (step.earlier)
        return std::string(1, EARLIER_MARK) + " " + std::to_string(note.fresh_device) + " " +
               std::to_string(note.fresh_inode) + " " + (note.replaces ? "R " : "M ") +
               std::to_string(note.old_device) + " " + std::to_string(note.old_inode) + " " + paths;
    return std::string(1, STEP_MARK) + " " + step.disk + " " + stamp_words(step.root) +
           stamp_words(step.private_folder) + stamp_words(step.fresh) + std::to_string(step.fresh.size) + " " +
           std::to_string(static_cast<uint64_t>(step.fresh.mtime_ns)) + " " + (step.fresh.is_folder ? "D " : "F ") +
           std::to_string(step.tree) + " " + (note.replaces ? "R " : "N ") + stamp_words(step.old) +
           std::to_string(step.old.size) + " " + std::to_string(static_cast<uint64_t>(step.old.mtime_ns)) + " " +
           (step.old.is_folder ? "D " : "F ") + paths;
}

bool parse_merge_step(char mark, const std::string& rest, TMergeStep& step) {
    step = {};
    if (mark == EARLIER_MARK) {
        step.earlier = true;
        return parse_earlier(rest, step.note);
    }
    size_t at = 0;
    uint64_t mtime = 0, old_mtime = 0;
    std::string kind, replaces, old_kind;
    if (!read_word(rest, at, step.disk) || !read_journal_number(rest, at, step.root.inode) ||
        !read_journal_number(rest, at, step.root.birth) || !read_journal_number(rest, at, step.private_folder.inode) ||
        !read_journal_number(rest, at, step.private_folder.birth) || !read_journal_number(rest, at, step.fresh.inode) ||
        !read_journal_number(rest, at, step.fresh.birth) || !read_journal_number(rest, at, step.fresh.size) ||
        !read_journal_number(rest, at, mtime) || !read_word(rest, at, kind) ||
        !read_journal_number(rest, at, step.tree) || !read_word(rest, at, replaces) ||
        !read_journal_number(rest, at, step.old.inode) || !read_journal_number(rest, at, step.old.birth) ||
        !read_journal_number(rest, at, step.old.size) || !read_journal_number(rest, at, old_mtime) ||
        !read_word(rest, at, old_kind) || !read_paths(rest, at, step.note))
        return false;
    step.fresh.mtime_ns = static_cast<int64_t>(mtime);
    step.old.mtime_ns = static_cast<int64_t>(old_mtime);
    step.root.is_folder = step.private_folder.is_folder = true;
    step.root.exists = step.private_folder.exists = step.fresh.exists = true;
    step.fresh.is_folder = kind == "D";
    step.note.replaces = replaces == "R";
    step.old.exists = step.note.replaces;
    step.old.is_folder = old_kind == "D";
    return true;
}

namespace {

// The held folders of every move, each judged as it stands now.
struct TMovesNow {
    TMovesNow(const TFolderHandle& root, const TFolderHandle& work, const std::vector<TMergeStep>& steps)
        : dest_tree(root, steps.front().note.root), work_tree(work, steps.front().note.private_folder),
          now(steps.size()), rel(steps.size()) {
        for (size_t i = 0; i < steps.size(); ++i) {
            now[i].dest.folder = dest_tree.holder(steps[i].note.dest, now[i].dest.name);
            now[i].work.folder = work_tree.holder(steps[i].note.work, now[i].work.name);
            now[i].aside.folder = now[i].work.folder;
            now[i].aside.name = plat::os::MERGE_ASIDE_PREFIX + now[i].work.name;
            rel[i] = steps[i].note.dest.substr(std::min(steps[i].note.dest.size(), steps[i].note.root.size() + 1));
            if (now[i].dest.folder && now[i].work.folder)
                judge(steps[i], now[i]);
        }
    }
    TFolderTree dest_tree, work_tree;
    std::vector<TStepNow> now;
    std::vector<std::string> rel;
};

void tell_progress(TUndoProgress& progress, const std::string& line, bool flush) {
    progress.lines.push_back(line);
    if (progress.record)
        progress.record(line, flush);
}

std::string done_line(const std::string& private_folder, const std::string& dest, const std::string& what) {
    return std::string(1, DONE_MARK) + " " + journal_escaped(private_folder) + "\t" + journal_escaped(dest) + "\t" +
           what;
}

// What the undo of one move added to what is told, as its lines say it ("-" for nothing).
std::vector<std::string> told_since(const TMergeSettled& settled, size_t restored, size_t kept, size_t beside) {
    std::vector<std::string> told;
    for (size_t i = restored; i < settled.restored.size(); ++i)
        told.emplace_back("R");
    for (size_t i = kept; i < settled.kept_changed.size(); ++i)
        told.emplace_back("K");
    for (size_t i = beside; i < settled.beside.size(); ++i)
        told.push_back("B\t" + journal_escaped(settled.beside[i].second));
    if (told.empty())
        told.emplace_back("-");
    return told;
}

// What an earlier start did to the move, told again.
void tell_done(const std::vector<std::string>& done, const std::string& rel, TMergeSettled& settled) {
    for (const std::string& what : done) {
        if (what == "R")
            settled.restored.push_back(rel);
        else if (what == "K")
            settled.kept_changed.push_back(rel);
        else if (what.rfind("B\t", 0) == 0)
            settled.beside.emplace_back(rel, journal_unescaped(what.substr(2)));
    }
}

// Undoes, in reverse, every move not undone yet; each one's outcome goes into the journal once
// it is made. False when something could not be put back now.
bool undo_moves(const std::vector<TMergeStep>& steps, TMovesNow& moves, TUndoProgress& progress, TMergeSettled& settled,
                TSettleProgress& shown) {
    bool stuck = false;
    const std::string& private_folder = steps.front().note.private_folder;
    for (size_t i = steps.size(); i-- > 0;) {
        if (const auto done = progress.done.find(steps[i].note.dest); done != progress.done.end()) {
            tell_done(done->second, moves.rel[i], settled);
            continue;
        }
        TStepNow& now = moves.now[i];
        if (!now.dest.folder || !now.work.folder) {
            // A folder of the user's that the merge moved into is gone: what it replaced there
            // stays in the private folder for a later start.
            stuck = stuck || steps[i].note.replaces;
            continue;
        }
        const size_t restored = settled.restored.size(), kept = settled.kept_changed.size(),
                     beside = settled.beside.size();
        if (!undo(steps[i], now, moves.rel[i], settled)) {
            stuck = true;
            continue;
        }
        for (const std::string& what : told_since(settled, restored, kept, beside))
            tell_progress(progress, done_line(private_folder, steps[i].note.dest, what), false);
        shown.step();
    }
    return !stuck;
}

// Nothing of the user's that the merge had moved is left in the private folder: what the
// unpacking made there goes now, through the folder held (its name may lead elsewhere by now),
// and the folder with it when nothing else is in it. A start cut off from here on leaves the
// next one only this to do. False when something the unpacking made could not go now.
bool clear_private(const TFolderHandle& root, const TFolderHandle& work, const std::vector<TMergeStep>& steps,
                   TUndoProgress& progress, TMergeSettled& settled) {
    const std::string& private_folder = steps.front().note.private_folder;
    TMadeThere unpacked_there = made_there(steps);
    unpacked_there.resumed = progress.clearing;
    if (!progress.clearing) {
        progress.clearing = true;
        tell_progress(progress, std::string(1, CLEARING_MARK) + " " + journal_escaped(private_folder), true);
    }
    TEraseFlushBatch flushed_together(work);
    TLeft left;
    clear_made(work, {}, unpacked_there, left);
    left.failed = !flushed_together.flush() || left.failed;
    settled.private_kept = left.foreign;
    if (!left.failed && !left.foreign) {
        const TEntryStamp made = stamp_of_folder(work);
        (void)root.remove_empty_known(plat::os::name_part(private_folder), {made.device, made.number});
    }
    return !left.failed;
}

} // namespace

TMergeSettled settle_merge(const std::vector<TMergeStep>& steps, uint64_t unpacked) {
    TUndoProgress none;
    return settle_merge(steps, unpacked, none);
}

TMergeSettled settle_merge(const std::vector<TMergeStep>& steps, uint64_t unpacked, TUndoProgress& progress) {
    TMergeSettled settled;
    if (steps.empty())
        return settled;
    for (const TMergeStep& step : steps)
        if (step.earlier) {
            // It names its entries by the kernel's numbers alone, which may be another's now:
            // nothing is moved, and what it replaced stays in its private folder, told.
            settled.state = TState::Earlier;
            return settled;
        }
    TFolderHandle root, work;
    if (const TState opened = open_folders(steps.front(), root, work); opened != TState::PutBack) {
        settled.state = opened;
        return settled;
    }
    const std::string& private_folder = steps.front().note.private_folder;
    // Cut off while it noted its moves, or before the first: nothing to put back or tell. A start
    // cut off while it erases leaves the next one the same to do.
    if (progress.whole || (!progress.judged && as_unpacked_whole(work, unpacked))) {
        if (!progress.whole) {
            progress.whole = true;
            tell_progress(progress, std::string(1, WHOLE_MARK) + " " + journal_escaped(private_folder), true);
        }
        if (!clear_whole(root, work, private_folder))
            settled.state = TState::Stuck;
        return settled;
    }
    TMovesNow moves(root, work, steps);
    const bool complete = was_complete(steps, moves.now, progress);
    if (!progress.judged) {
        // Judged once: what the undo then does says nothing of the merge at a later start.
        progress.judged = true;
        progress.complete = complete;
        tell_progress(progress,
                      std::string(1, JUDGED_MARK) + " " + (complete ? "1 " : "0 ") + journal_escaped(private_folder),
                      true);
    }
    bool stuck = false;
    TSettleProgress shown(steps.size());
    if (progress.clearing) {
        for (size_t i = 0; i < steps.size(); ++i)
            if (const auto done = progress.done.find(steps[i].note.dest); done != progress.done.end())
                tell_done(done->second, moves.rel[i], settled);
    } else if (complete) {
        remove_replaced(moves.now);
    } else {
        stuck = !undo_moves(steps, moves, progress, settled, shown);
        settled.not_flushed = moves.dest_tree.sync();
    }
    if (!stuck) {
        shown.erasing();
        stuck = !clear_private(root, work, steps, progress, settled);
    }
    settled.complete = complete;
    const bool changed =
        !settled.restored.empty() || !settled.kept_changed.empty() || !settled.beside.empty() || settled.private_kept;
    settled.state = stuck ? TState::Stuck : changed ? TState::PutBack : TState::Untouched;
    return settled;
}

std::string merge_done_line(const std::string& private_folder) {
    return std::string(1, JUDGED_MARK) + " 1 " + journal_escaped(private_folder);
}

bool is_progress_mark(char mark) {
    return mark == DONE_MARK || mark == JUDGED_MARK || mark == CLEARING_MARK || mark == WHOLE_MARK;
}

bool parse_progress(char mark, const std::string& rest, std::string& private_folder, TUndoProgress& progress) {
    size_t at = 0;
    if (mark == DONE_MARK) {
        std::string dest;
        if (!read_field(rest, at, private_folder, false) || !read_field(rest, at, dest, false) || at >= rest.size())
            return false;
        progress.done[dest].push_back(rest.substr(at));
    } else if (mark == JUDGED_MARK) {
        if (rest.size() < 3 || (rest[0] != '0' && rest[0] != '1') || rest[1] != ' ')
            return false;
        progress.judged = true;
        progress.complete = rest[0] == '1';
        private_folder = journal_unescaped(rest.substr(2));
    } else if (mark == CLEARING_MARK || mark == WHOLE_MARK) {
        (mark == CLEARING_MARK ? progress.clearing : progress.whole) = true;
        private_folder = journal_unescaped(rest);
    } else {
        return false;
    }
    progress.lines.push_back(std::string(1, mark) + " " + rest);
    return !private_folder.empty();
}

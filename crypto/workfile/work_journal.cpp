// The per-process journal of work paths, and the sweep of journals whose process is gone.
#include "crypto/workfile/work_journal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "crypto/erase/secure_erase.h"
#include "crypto/workfile/journal_escape.h"
#include "crypto/workfile/merge_rollback.h"
#include "foundation/diag/debug_log.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/entry_identity.h"
#include "platform/os/file.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_at.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_search.h"
#include "platform/os/locked_file.h"
#include "platform/os/path_parts.h"
#include "platform/os/user_dirs.h"
#include "platform/os/work_paths.h"

namespace {

constexpr const char* WORK_PREFIX = ".zve-";
constexpr const char* UNZIP_PREFIX = ".zelvane-unzip-";
constexpr const char* ERASED_SUFFIX = ".ZVX";
constexpr const char* JOURNAL_SUFFIX = ".list";
// The lines a settled journal keeps, until they take its name.
constexpr const char* NEXT_SUFFIX = ".next";

std::mutex journal_mutex;
// Its path tells when the folder was pointed elsewhere.
plat::os::TLockedFile journaL;
std::set<std::string> live_paths;
// What this run made, by path: kept whether or not the journal could be written.
std::map<std::string, std::pair<uint64_t, uint64_t>> made_here;
bool journal_failed_logged = false;
// Why a line could not be written, by the path it was of, until that path is struck out: the
// work it belongs to is refused, and no later one.
std::map<std::string, std::string> journal_faileD;
// Lines were written since the journal was last flushed to the disk.
bool journal_dirtY = false;

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_work_name(const std::string& name) {
    for (const char* prefix : {WORK_PREFIX, UNZIP_PREFIX})
        if (name.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    // The secure erase renames what it has overwritten to a random name before removing it.
    const size_t n = std::strlen(ERASED_SUFFIX);
    return name.size() > n && name.compare(name.size() - n, n, ERASED_SUFFIX) == 0;
}

bool make_private(const std::string& folder) {
    const plat::os::TOsResult made = plat::os::make_one_folder(folder, 0700);
    if (!made && made.code != plat::os::ERROR_ALREADY_EXISTS)
        return false;
    return plat::os::is_private_folder(folder);
}

// A fresh account may have no ~/.local yet: every missing folder on the way is made, private.
bool ensure_folder(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        (void)plat::os::make_one_folder(folder.substr(0, slash), 0700);
    return make_private(folder);
}

void log_once(const char16_t* text) {
    if (journal_failed_logged)
        return;
    journal_failed_logged = true;
    append_debug(text);
}

// A child made by fork shares the parent's journal and its lock; it starts one of its own,
// so that its work is swept when it is gone and not while the parent lives.
void forget_in_child() {
    journaL.close();
    live_paths.clear();
    made_here.clear();
}

// The journal of this process: made and locked on first use, and made again when the
// journal folder changed (tests point it elsewhere).
bool open_journal(std::string& why) {
    const std::string folder = work_journal_folder();
    if (journaL.is_open() && journaL.path().compare(0, folder.size() + 1, folder + "/") == 0)
        return true;
    journaL.close();
    live_paths.clear();
    if (!ensure_folder(folder)) {
        why = "cannot make the private folder " + folder;
        return false;
    }
    // The lock must be ours, on the file that the name still gives (a sweep may have
    // removed a journal it found empty before the lock was taken).
    if (plat::os::TOsResult r = journaL.make_new(folder, JOURNAL_SUFFIX); !r) {
        why = r.message;
        return false;
    }
    // The new journal's name is on the disk before anything relies on its lines.
    plat::os::TFolderHandle held;
    plat::os::TOsResult flushed = held.open(folder);
    if (flushed)
        flushed = held.sync();
    if (!flushed) {
        (void)journaL.remove();
        journaL.close();
        why = flushed.message;
        return false;
    }
    static const bool registered = plat::os::on_fork_child(forget_in_child);
    (void)registered;
    return true;
}

bool append_line(const std::string& line, std::string* why = nullptr) {
    plat::os::TOsResult r = journaL.append(line + '\n');
    if (!r && why)
        *why = std::move(r.message);
    return r.ok();
}

// What a journal says of one path: noted by name ('n'), made ('I', with its disk, inode and
// birth), set aside for a replace of `restore_to` ('S', with what was set aside), or named by
// a journal of an earlier version: '+' (no identity at all), 'i' and 'r' (the kernel's device
// and inode numbers, kept as a disk "dev:N").
struct TNamed {
    bool identified = false;
    bool earlier = false;
    std::string disk;
    uint64_t inode = 0;
    uint64_t birth = 0;
    std::string restore_to;
};

// A line that says the same again, for a journal that keeps what a sweep could not settle.
std::string line_of(const std::string& path, const TNamed& named) {
    if (!named.identified)
        return (named.earlier ? "+ " : "n ") + journal_escaped(path);
    const std::string ids = named.disk + " " + std::to_string(named.inode) + " " + std::to_string(named.birth) + " ";
    if (!named.restore_to.empty())
        return "S " + ids + journal_escaped(path) + "\t" + journal_escaped(named.restore_to);
    return "I " + ids + journal_escaped(path);
}

// "disk inode birth path" ('I'), or "device inode path" of an earlier version ('i').
bool parse_identity(const std::string& rest, bool earlier, TNamed& named, std::string& path) {
    size_t at = 0;
    if (earlier) {
        uint64_t device = 0;
        if (!read_journal_number(rest, at, device))
            return false;
        named.disk = "dev:" + std::to_string(device);
    } else {
        const size_t space = rest.find(' ');
        if (space == std::string::npos || space == 0)
            return false;
        named.disk = rest.substr(0, space);
        at = space + 1;
    }
    if (!read_journal_number(rest, at, named.inode) || (!earlier && !read_journal_number(rest, at, named.birth)))
        return false;
    named.identified = true;
    path = journal_unescaped(rest.substr(at));
    return !path.empty();
}

bool parse_aside(const std::string& rest, bool earlier, TNamed& named, std::string& path) {
    const size_t tab = rest.find('\t');
    if (tab == std::string::npos || !parse_identity(rest.substr(0, tab), earlier, named, path))
        return false;
    named.restore_to = journal_unescaped(rest.substr(tab + 1));
    return !named.restore_to.empty();
}

// The paths a journal still names, and what it knows of each; the moves of merges not struck
// out, in the order they were told ('m'); what each private folder of a merge held as unpacked ('U').
struct TJournalText {
    std::map<std::string, TNamed> paths;
    std::vector<TMergeStep> moves;
    std::map<std::string, uint64_t> unpacked;
    std::map<std::string, TUndoProgress> progress; // by private folder: what a cut-off start did
};

void merge_progress(TUndoProgress& into, TUndoProgress& line) {
    for (auto& [dest, done] : line.done)
        into.done[dest].insert(into.done[dest].end(), done.begin(), done.end());
    into.judged = into.judged || line.judged;
    into.complete = into.complete || line.complete;
    into.clearing = into.clearing || line.clearing;
    into.whole = into.whole || line.whole;
    into.lines.insert(into.lines.end(), line.lines.begin(), line.lines.end());
}

// "tree path" of a 'U' line.
bool parse_unpacked(const std::string& rest, uint64_t& tree, std::string& path) {
    size_t at = 0;
    if (!read_journal_number(rest, at, tree))
        return false;
    path = journal_unescaped(rest.substr(at));
    return !path.empty();
}

TJournalText named_in(const plat::os::TLockedFile& journal) {
    std::string text;
    // What could be read is settled; a line cut by a failed read names nothing.
    (void)journal.read_all(text);
    TJournalText named_text;
    std::map<std::string, TNamed>& paths = named_text.paths;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break; // a line cut by the kill names nothing yet
        const char mark = text[at];
        const std::string rest = text.substr(at + 1, end - at - 1);
        at = end + 1;
        std::string path;
        TNamed named;
        switch (mark) {
        case 'n':
            if (rest.size() > 1 && rest[0] == ' ')
                paths.emplace(journal_unescaped(rest.substr(1)), TNamed{});
            break;
        case 'i':
        case 'I':
            if (rest.size() > 1 && rest[0] == ' ' && parse_identity(rest.substr(1), mark == 'i', named, path))
                paths[path] = named;
            break;
        case 'r':
        case 'S':
            if (rest.size() > 1 && rest[0] == ' ' && parse_aside(rest.substr(1), mark == 'r', named, path))
                paths[path] = named;
            break;
        case 'm':
        case 'M':
            if (TMergeStep move; rest.size() > 1 && rest[0] == ' ' && parse_merge_step(mark, rest.substr(1), move))
                named_text.moves.push_back(std::move(move));
            break;
        case 'U':
            if (uint64_t tree = 0; rest.size() > 1 && rest[0] == ' ' && parse_unpacked(rest.substr(1), tree, path))
                named_text.unpacked[path] = tree;
            break;
        case 'P':
        case 'J':
        case 'C':
        case 'W':
            if (TUndoProgress told;
                rest.size() > 1 && rest[0] == ' ' && parse_progress(mark, rest.substr(1), path, told))
                merge_progress(named_text.progress[path], told);
            break;
        case 'd':
            if (rest.size() > 1 && rest[0] == ' ') {
                path = journal_unescaped(rest.substr(1));
                paths.erase(path);
                named_text.unpacked.erase(path);
                named_text.progress.erase(path);
                // A move is struck out by its dest; every move of a merge, by its private folder.
                std::erase_if(named_text.moves, [&path](const TMergeStep& m) {
                    return m.note.dest == path || m.note.private_folder == path;
                });
            }
            break;
        case '+':
            named.earlier = true;
            paths[rest] = named;
            break;
        case '-': paths.erase(rest); break;
        default: break;
        }
    }
    return named_text;
}

// The entry at path as it is now, not followed (exists is false when there is none).
plat::os::TFileInfo entry_now(const std::string& path) {
    plat::os::TFileInfo info;
    (void)plat::os::file_info(path, info, false);
    return info;
}

void log_named(const char16_t* what, const std::string& path) {
    TString line(what);
    append_native(line, name_of(path));
    append_debug(line.Str_ptr());
}

// The entry at path as it is now, not followed, by what names it for good.
plat::os::TEntryStamp stamp_now(const std::string& path) {
    plat::os::TEntryStamp now;
    (void)plat::os::stamp_of(path, now);
    return now;
}

// Whether `now` is the entry the line names: the same inode born at the same moment, the
// user's own; on a disk that keeps no inode numbers (inode 0), whatever has the random work
// name there.
bool is_ours(const TNamed& named, const plat::os::TEntryStamp& now) {
    plat::os::TEntryStamp made;
    made.inode = named.inode;
    made.birth = named.birth;
    return plat::os::same_entry(made, now) && (now.is_regular || now.is_folder) && (now.own || named.inode == 0);
}

// Erases the entry when it is still the one made; what the erase could not overwrite goes
// all the same, and the log names it. The calls below judge it by the kernel's numbers as
// they are now, for the same entry.
int erase_identified(const std::string& path, const TNamed& named) {
    const plat::os::TEntryStamp now = stamp_now(path);
    if (!is_ours(named, now))
        return 0;
    const uint64_t device = now.device, inode = now.number;
    if (now.is_regular && now.names > 1) {
        // The file has a name besides the work name: a result given its name by a link before
        // the work name went. Its content is the result's; only the work name goes.
        return discard_left(path, device, inode) ? 1 : 0;
    }
    TString left_over;
    if (erase_known(path, device, inode, &left_over))
        return 1;
    if (left_over.Length() > 0)
        return discard_left(native_path(left_over), device, inode) ? 1 : 0;
    // A link is never what the run made, even where it took a freed inode number.
    if (!is_ours(named, stamp_now(path)))
        return 0; // not what the run made: left alone
    if (discard_left(path, device, inode)) {
        log_named(u"A clear-text copy could not be overwritten before it was removed: ", path);
        return 1;
    }
    log_named(u"A clear-text copy could not be overwritten nor removed: ", path);
    return 0;
}

// What the sweep did with one line: the entries it erased, and whether the line stays in the
// journal for the next start (an entry found changed, or one it could not settle).
struct TSettled {
    int erased = 0;
    bool keep = false;
};

bool something_at(const std::string& path) { return entry_now(path).exists; }

// Whether the disk that holds the path is there to judge it by: the folder of the path is
// there, on the disk the entry was made on, known by what it carries, whatever number the
// kernel gave it this time. A stick pulled out, or a disk not mounted (its mount point is then
// a folder of another disk, or not there at all), leaves the line for the start that sees that
// disk again; so does a folder the user moved away and back.
bool disk_there(const std::string& path, const TNamed& named) {
    const std::string folder = plat::os::folder_part(path);
    plat::os::TEntryStamp at;
    plat::os::TDiskId disk;
    return plat::os::stamp_followed(folder, at) && at.exists && at.is_folder &&
           (!named.identified || (plat::os::disk_of(folder, disk) && plat::os::same_disk(named.disk, disk, at.device)));
}

// The entry lay in a work folder of the program's (a secure erase's name in an unpacking's
// private folder) that is gone from a folder that is there: nothing can come back under it. A
// folder of the user's that is not there may be away; a work folder is never brought back.
bool work_folder_gone(const std::string& path, const TNamed& named) {
    const std::string folder = plat::os::folder_part(path);
    return is_work_name(name_of(folder)) && !something_at(folder) && disk_there(folder, named);
}

// The new version that took the name, flushed to the disk with its folder's entry: only then
// may the old one it replaced go.
bool seen_to_disk(const std::string& path) {
    const plat::os::TFileInfo now = entry_now(path);
    if (now.is_regular) {
        plat::os::TFile file;
        if (!file.open(path, "rb") || !file.sync())
            return false;
    } else if (now.is_folder) {
        plat::os::TFolderHandle folder;
        if (!folder.open(path) || !folder.sync())
            return false;
    }
    return bool(plat::os::sync_dir_of(path));
}

// An entry set aside by a replace that a kill interrupted: back under its name when the new
// version never arrived there, removed (the user agreed to lose it) when it did.
TSettled settle_aside(const std::string& aside, const TNamed& named) {
    const plat::os::TEntryStamp now = stamp_now(aside);
    if (!now.exists)
        return {}; // never set aside, or already settled
    // Not what was set aside (another's entry, an inode given anew): not ours, nothing to do.
    if (!is_ours(named, now))
        return {};
    if (!something_at(named.restore_to)) {
        if (plat::os::rename_no_replace(aside, named.restore_to)) {
            log_named(u"A file set aside by a replace that was cut off is back under its name: ", named.restore_to);
            return {};
        }
        return {0, true};
    }
    if (!seen_to_disk(named.restore_to))
        return {0, true};
    return discard_left(aside, now.device, now.number) ? TSettled{} : TSettled{0, true};
}

// An entry noted by name only: removed when it can only be an empty work file or folder.
int settle_unidentified(const std::string& path, const TNamed& named) {
    if (path.back() == '*') {
        // An earlier version named the private folders of unpacking by a pattern; a pattern
        // may match what is not ours, so it is never obeyed.
        log_named(u"A work journal of an earlier version named work files by a pattern; it is not obeyed: ", path);
        return 0;
    }
    if (!is_work_name(name_of(path)))
        return 0;
    const plat::os::TFileInfo now = entry_now(path);
    if (!now.exists || !now.own)
        return 0;
    // An earlier version's exact work name: the user's own file or folder under it is taken
    // as it is now, and erased only while it stays that entry.
    if (named.earlier) {
        TNamed as_now;
        as_now.inode = stamp_now(path).inode;
        return as_now.inode != 0 ? erase_identified(path, as_now) : 0;
    }
    // Noted but never known as made: at most it was made and nothing written yet.
    if (now.is_regular && now.size == 0)
        return discard_left(path, now.device, now.inode) ? 1 : 0;
    if (now.is_folder)
        return plat::os::remove_empty_folder(path) ? 1 : 0;
    return 0;
}

TSettled settle(const std::string& path, const TNamed& named) {
    // A path of an earlier version that was not made absolute leads nowhere known.
    if (path.empty() || path[0] != '/') {
        if (!path.empty())
            log_named(u"A work journal named a path relative to a folder that is not known; it is not obeyed: ", path);
        return {};
    }
    if (!disk_there(path, named))
        return {0, !work_folder_gone(path, named)};
    if (!named.restore_to.empty())
        return settle_aside(path, named);
    if (!named.identified)
        return {settle_unidentified(path, named), false};
    // An entry that is not the one made is not ours: the line is finished, nothing erased. One
    // that is and could not be erased now stays for the next start.
    const int erased = erase_identified(path, named);
    return {erased, erased == 0 && is_ours(named, stamp_now(path))};
}

// The first work of a run clears what earlier runs left, whatever started it. Set by the
// first sweep of the run, whoever starts it. (Not a once-flag: the sweep's own erase notes
// the names it renames to, and must not start another sweep inside it.)
std::atomic<bool> sweep_starteD{false};

void sweep_once() {
    if (!sweep_starteD.exchange(true))
        (void)sweep_work_files();
}

void note_line(const std::string& path, const std::string& line) {
    use_work_journal();
    sweep_once();
    std::lock_guard<std::mutex> lock(journal_mutex);
    std::string why;
    if (!open_journal(why) || !append_line(line, &why)) {
        journal_faileD[path] = why.empty() ? std::string("it cannot be written") : why;
        log_once(u"The journal of work files cannot be written: a killed run may leave work files");
        return;
    }
    journal_dirtY = true;
    live_paths.insert(path);
}

bool journal_durable(std::string& why) {
    std::lock_guard<std::mutex> lock(journal_mutex);
    if (!journal_faileD.empty()) {
        why = journal_faileD.begin()->second;
        return false;
    }
    if (!journal_dirtY)
        return true;
    if (plat::os::TOsResult r = journaL.sync(); !r) {
        why = std::move(r.message);
        return false;
    }
    journal_dirtY = false;
    return true;
}

// What the private folder of a merge holds as the unpacking left it, before the first move is noted.
void note_unpacked(const std::string& given, uint64_t tree) {
    const std::string path = journal_path_of(given);
    note_line(path, "U " + std::to_string(tree) + " " + journal_escaped(path));
}

// What the merge found where it moves, with what no one can reuse, for the undo at the next start.
void note_merge_step(const plat::os::TMergeStepNote& given) {
    plat::os::TMergeStepNote step = given;
    for (std::string* path : {&step.dest, &step.work, &step.root, &step.private_folder})
        *path = journal_path_of(*path);
    note_line(step.dest, merge_step_line(stamped_step(step)));
}

// Every move of the merge is made and on the disk: one line says so, and the next start, should
// the private folder still be there, removes what they replaced from it as the merge would have.
void note_merge_done(const std::string& given, const std::vector<std::string>& dests) {
    const std::string path = journal_path_of(given);
    note_line(path, merge_done_line(path));
    std::lock_guard<std::mutex> lock(journal_mutex);
    for (const std::string& dest : dests) {
        const std::string struck = journal_path_of(dest);
        made_here.erase(struck);
        journal_faileD.erase(struck);
        live_paths.erase(struck);
    }
}

// Unpacking in the layer below tells the journal of the folders it makes and of the moves of
// its merges.
class TProgramJournal final : public plat::os::TWorkPathJournal {
public:
    void made(const std::string& path) override { note_made_path(path); }
    void named(const std::string& path, uint64_t device, uint64_t inode) override {
        note_work_entry(path, device, inode);
    }
    void gone(const std::string& path) override { drop_work_path(path); }
    void noted(const std::string& path) override { note_work_path(path); }
    bool durable(std::string& why) override { return work_journal_durable(why); }
    void merge_step(const plat::os::TMergeStepNote& step) override { note_merge_step(step); }
    void unpacked(const std::string& path, uint64_t tree) override { note_unpacked(path, tree); }
    void merge_done(const std::string& path, const std::vector<std::string>& dests) override {
        note_merge_done(path, dests);
    }
};

TProgramJournal program_journaL;

std::mutex interrupteD_mutex;
std::vector<TInterruptedMerge> interrupteD;

void tell_interrupted(const TMergeStep& first, TMergeSettled settled) {
    using TState = TInterruptedMerge::TState;
    TInterruptedMerge told;
    told.folder = first.note.root;
    told.private_folder = first.note.private_folder;
    switch (settled.state) {
    case TMergeSettled::TState::Away: told.state = TState::Away; break;
    case TMergeSettled::TState::Moved: told.state = TState::Moved; break;
    case TMergeSettled::TState::NotFound: told.state = TState::NotFound; break;
    case TMergeSettled::TState::Stuck: told.state = TState::Stuck; break;
    case TMergeSettled::TState::Earlier: told.state = TState::Earlier; break;
    default: told.state = TState::PutBack; break;
    }
    told.put_back = told.state == TState::PutBack;
    told.restored = std::move(settled.restored);
    told.kept_changed = std::move(settled.kept_changed);
    told.beside = std::move(settled.beside);
    told.complete = settled.complete;
    told.private_kept = settled.private_kept;
    told.not_flushed = std::move(settled.not_flushed);
    std::lock_guard<std::mutex> lock(interrupteD_mutex);
    interrupteD.push_back(std::move(told));
}

} // namespace

bool work_journal_durable(std::string& why) { return journal_durable(why); }

void use_work_journal() {
    if (plat::os::work_path_journal() == nullptr)
        (void)plat::os::set_work_path_journal(&program_journaL);
}

std::string work_journal_folder() { return plat::os::state_home() + "/zelvane/work"; }

std::string journal_path_of(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    // The sweep runs in another process, from another folder: a relative path would name
    // nothing there, or something else.
    std::string rest = path;
    while (rest.compare(0, 2, "./") == 0)
        rest.erase(0, rest.find_first_not_of('/', 1));
    std::string folder = plat::os::current_folder();
    if (folder.empty() || folder[0] != '/')
        return path;
    if (folder.back() != '/')
        folder += '/';
    return rest.empty() || rest == "." ? folder.substr(0, folder.size() > 1 ? folder.size() - 1 : 1) : folder + rest;
}

void note_work_path(const std::string& given) {
    const std::string path = journal_path_of(given);
    note_line(path, "n " + journal_escaped(path));
}

namespace {

// What names the entry (device, inode) at path for good: its disk by what the disk carries, its
// birth where the entry has its name already. An entry about to be given the name is known by
// its inode alone; on a disk that keeps no inode numbers, by its random name.
TNamed identity_of(const std::string& path, uint64_t device, uint64_t inode) {
    TNamed named;
    named.identified = true;
    named.inode = inode;
    named.disk = "dev:" + std::to_string(device);
    const std::string folder = plat::os::folder_part(path);
    plat::os::TEntryStamp at;
    plat::os::TDiskId disk;
    if (plat::os::stamp_followed(folder, at) && at.device == device && plat::os::disk_of(folder, disk)) {
        named.disk = disk.key;
        if (!disk.lasting_inodes)
            named.inode = 0;
    }
    if (const plat::os::TEntryStamp now = stamp_now(path); now.device == device && now.number == inode)
        named.birth = now.birth;
    return named;
}

} // namespace

void note_work_entry(const std::string& given, uint64_t device, uint64_t inode) {
    const std::string path = journal_path_of(given);
    {
        std::lock_guard<std::mutex> lock(journal_mutex);
        made_here[path] = {device, inode};
    }
    note_line(path, line_of(path, identity_of(path, device, inode)));
}

bool note_fresh_work_entry(const std::string& given, uint64_t device, uint64_t inode) {
    const std::string path = journal_path_of(given);
    {
        // Taken under the lock, so that two threads drawing the same name do not both note it.
        std::lock_guard<std::mutex> lock(journal_mutex);
        if (made_here.count(path) != 0 || live_paths.count(path) != 0)
            return false;
        made_here[path] = {device, inode};
    }
    note_line(path, line_of(path, identity_of(path, device, inode)));
    return true;
}

void note_made_path(const std::string& given) {
    const std::string path = journal_path_of(given);
    if (const plat::os::TFileInfo now = entry_now(path); now.exists)
        note_work_entry(path, now.device, now.inode);
}

void note_set_aside(const std::string& given_aside, const std::string& given_target, uint64_t device, uint64_t inode) {
    const std::string aside = journal_path_of(given_aside);
    const std::string target = journal_path_of(given_target);
    // Judged as the entry still under the target's name, which it keeps through the rename.
    TNamed named = identity_of(target, device, inode);
    named.restore_to = target;
    note_line(aside, line_of(aside, named));
}

bool made_by_this_run(const std::string& given) {
    const std::string path = journal_path_of(given);
    std::lock_guard<std::mutex> lock(journal_mutex);
    const auto at = made_here.find(path);
    if (at == made_here.end())
        return false;
    const plat::os::TFileInfo now = entry_now(path);
    return now.exists && !now.is_link && now.device == at->second.first && now.inode == at->second.second;
}

void drop_work_path(const std::string& given) {
    const std::string path = journal_path_of(given);
    std::lock_guard<std::mutex> lock(journal_mutex);
    made_here.erase(path);
    // The work it belonged to has ended: a line of it that could not be written refuses no other.
    journal_faileD.erase(path);
    if (!journaL.is_open() || live_paths.erase(path) == 0)
        return;
    // Nothing outstanding: the journal starts again empty instead of growing.
    if (live_paths.empty() && journaL.empty())
        return;
    (void)append_line("d " + journal_escaped(path));
}

namespace {

// The moves of each merge, by its private folder, in the order they were told.
std::map<std::string, std::vector<TMergeStep>> merges_of(const std::vector<TMergeStep>& moves) {
    std::map<std::string, std::vector<TMergeStep>> merges;
    for (const TMergeStep& move : moves)
        merges[move.note.private_folder].push_back(move);
    return merges;
}

bool is_or_below(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Merges cut off between their moves are settled first: what they replaced lies in their
// private folders until it is back. A merge left for a later start keeps its private folder
// and its lines; one of an earlier version keeps its private folder (told) and drops its lines.
// A merge settled has taken from its private folder what the unpacking made: what is left
// there is not the program's, and the folder's own line is finished with it (`left_alone`).
// The undo tells the journal of the ended process what it did as it goes: a start cut off inside
// it leaves the next one that to go on from.
std::set<std::string> settle_merges(plat::os::TLockedFile& journal, const TJournalText& text, std::string& kept,
                                    std::set<std::string>& left_alone) {
    std::set<std::string> held;
    for (const auto& [private_folder, steps] : merges_of(text.moves)) {
        const auto unpacked = text.unpacked.find(private_folder);
        const uint64_t tree = unpacked == text.unpacked.end() ? 0 : unpacked->second;
        const auto told = text.progress.find(private_folder);
        TUndoProgress progress = told == text.progress.end() ? TUndoProgress{} : told->second;
        progress.record = [&journal](const std::string& line, bool flush) {
            if (journal.append(line + '\n') && flush)
                (void)journal.sync();
        };
        TMergeSettled settled = settle_merge(steps, tree, progress);
        const bool settled_now = settled.settled();
        const bool earlier = settled.state == TMergeSettled::TState::Earlier;
        if (settled.state != TMergeSettled::TState::Untouched)
            tell_interrupted(steps.front(), std::move(settled));
        if (settled_now || earlier) {
            left_alone.insert(private_folder);
            continue;
        }
        held.insert(private_folder);
        if (tree != 0)
            kept += "U " + std::to_string(tree) + " " + journal_escaped(private_folder) + '\n';
        for (const TMergeStep& step : steps)
            kept += merge_step_line(step) + '\n';
        for (const std::string& line : progress.lines)
            kept += line + '\n';
    }
    return held;
}

// The ended journal gives way to one of the lines left, or goes when none is. The lines left are
// on the disk in a file of their own before it takes the journal's name in one step: a start cut
// off here leaves the old journal or the new one, never neither. Where no new one can be made,
// the old one stays as it is, and all it says is still true.
void replace_journal(plat::os::TLockedFile& journal, const std::string& kept) {
    if (kept.empty()) {
        (void)journal.remove();
        return;
    }
    plat::os::TLockedFile fresh;
    plat::os::TFolderHandle folder;
    plat::os::TEntryStamp made;
    const bool replaced =
        fresh.make_new(work_journal_folder(), NEXT_SUFFIX) && fresh.append(kept) && fresh.sync() &&
        folder.open(work_journal_folder()) && plat::os::stamp_of(fresh.path(), made) &&
        plat::os::rename_over_at(folder.fd(), name_of(fresh.path()), folder.fd(), name_of(journal.path()), fresh.path(),
                                 journal.path(), {made.device, made.number}) &&
        folder.sync();
    if (!replaced && fresh.is_open() && plat::os::stamp_of(fresh.path(), made) && made.exists)
        (void)fresh.remove();
}

// A work entry of the run's own inside a merge's private folder (the trial folder of a disk's
// probe, cut off with the run) is not the unpacking's, and the undo would keep the folder for
// it: it is settled before the undo, as its own line says. What the moves name is left to the
// undo. The paths settled here, in `settled_now`.
int settle_work_inside_merges(const TJournalText& text, std::string& kept, std::set<std::string>& settled_now) {
    std::set<std::string> private_folders, moved;
    for (const TMergeStep& move : text.moves) {
        moved.insert(move.note.work);
        // One of an earlier version keeps its private folder as it is, told.
        if (!move.earlier)
            private_folders.insert(move.note.private_folder);
    }
    for (const TMergeStep& move : text.moves)
        if (move.earlier)
            private_folders.erase(move.note.private_folder);
    int erased = 0;
    for (const auto& line : text.paths) {
        const std::string& path = line.first;
        const TNamed& named = line.second;
        const bool inside = std::any_of(private_folders.begin(), private_folders.end(),
                                        [&path](const std::string& f) { return path != f && is_or_below(path, f); });
        if (!inside || moved.count(path) != 0 || !is_work_name(name_of(path)))
            continue;
        const TSettled settled = settle(path, named);
        erased += settled.erased;
        if (settled.keep)
            kept += line_of(path, named) + '\n';
        settled_now.insert(path);
    }
    return erased;
}

// Settles every line of the ended process's journal; the journal goes when nothing is left to
// settle, and keeps only what is left otherwise.
int settle_journal(plat::os::TLockedFile& journal) {
    int erased = 0;
    std::string kept;
    const TJournalText text = named_in(journal);
    std::set<std::string> first;
    erased += settle_work_inside_merges(text, kept, first);
    std::set<std::string> left_alone;
    const std::set<std::string> held = settle_merges(journal, text, kept, left_alone);
    const auto below = [](const std::string& at, const std::set<std::string>& folders) {
        return std::any_of(folders.begin(), folders.end(), [&at](const std::string& f) { return is_or_below(at, f); });
    };
    for (const auto& [path, named] : text.paths) {
        // The private folder of a merge settled or of an earlier version is left as it is.
        if (first.count(path) != 0 || below(path, left_alone))
            continue;
        if (below(path, held)) {
            kept += line_of(path, named) + '\n';
            continue;
        }
        const TSettled settled = settle(path, named);
        erased += settled.erased;
        if (settled.keep)
            kept += line_of(path, named) + '\n';
    }
    replace_journal(journal, kept);
    return erased;
}

bool names_merges(const plat::os::TLockedFile& journal) { return !named_in(journal).moves.empty(); }

} // namespace

std::vector<TInterruptedMerge> take_interrupted_merges() {
    std::lock_guard<std::mutex> lock(interrupteD_mutex);
    return std::exchange(interrupteD, {});
}

int sweep_work_files() {
    sweep_starteD = true;
    use_work_journal();
    const std::string folder = work_journal_folder();
    std::vector<std::string> names;
    if (!plat::os::folder_names(folder, names))
        return 0;
    std::vector<std::string> journals;
    for (const std::string& name : names)
        if (name.size() > std::strlen(NEXT_SUFFIX) &&
            name.compare(name.size() - std::strlen(NEXT_SUFFIX), std::string::npos, NEXT_SUFFIX) == 0) {
            // Left by a start cut off before they took the journal's name, which still says it all.
            plat::os::TLockedFile abandoned;
            if (abandoned.open_existing(folder + "/" + name))
                (void)abandoned.remove();
        }
    for (const std::string& name : names)
        if (name.size() > std::strlen(JOURNAL_SUFFIX) &&
            name.compare(name.size() - std::strlen(JOURNAL_SUFFIX), std::string::npos, JOURNAL_SUFFIX) == 0)
            journals.push_back(folder + "/" + name);
    int erased = 0;
    // Journals without merges first: what an undo cut off inside its private folder had begun to
    // erase is named there, and is gone before that undo goes on.
    for (const bool merges : {false, true})
        for (const std::string& journal : journals) {
            {
                std::lock_guard<std::mutex> lock(journal_mutex);
                if (journaL.is_open() && journal == journaL.path())
                    continue;
            }
            // A journal whose lock is held belongs to a program that still runs.
            plat::os::TLockedFile ended;
            if (ended.open_existing(journal) && names_merges(ended) == merges)
                erased += settle_journal(ended);
        }
    return erased;
}

bool end_work_journal() {
    std::lock_guard<std::mutex> lock(journal_mutex);
    if (!journaL.is_open())
        return true;
    if (!live_paths.empty() || !journal_faileD.empty())
        return false;
    return journaL.remove().ok();
}

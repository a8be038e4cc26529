// The resumable folder search and what is built on it.
#include "foundation/files/file_search.h"

#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "platform/os/volumes.h"

// Runs folder searches that hand out one name per call and can be nested, and builds the checks
// for changed files and installers on top of them. A caller repeats file_search with the same
// pattern until it returns false; another pattern opens an inner level. file_searcH and file_founD
// are stacks that move together, with the running search at the top. search_historY holds the
// names given out at that level, and outer_historieS those of the levels below. A loop that is
// left early must call stop_file_search to close its level.
TListR<plat::os::TFolderSearch> file_founD("file_founD");
TListN<TString> file_searcH("file_searcH");
TListN<TString> search_historY("search_historY");
const char16_t* FILES_TXT = u"Files.txt";

namespace {

// The histories of the outer levels while an inner one runs.
std::vector<std::vector<TString>> outer_historieS;
// Emptied at the start of each file_search and filled when a folder cannot be read, so a caller
// can tell that case from a folder without matches.
TString search_failurE;

// A folder that is missing holds nothing to find; one that cannot be read is no answer.
bool unreadable(const plat::os::TOsResult& r) {
    return !r && r.code != plat::os::ERROR_FILE_NOT_FOUND && r.code != plat::os::ERROR_PATH_NOT_FOUND;
}

bool in_history(const TString& name) {
    for (int i = search_historY.Lower(); i <= search_historY.Upper(); ++i)
        if (search_historY[i] == name)
            return true;
    return false;
}

// A pattern whose last part has no '.' asks for folders only.
bool folders_only(const char16_t* pattern) {
    for (const char16_t* p = pattern + name_start(pattern); *p; ++p)
        if (*p == u'.')
            return false;
    return true;
}

bool volume_readable(const std::string& path) {
    std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(path);
    uint32_t serial = 0;
    // A path on no known volume is let through; only a known volume that fails to answer stops the
    // search.
    return !volume || plat::os::volume_information(*volume, serial);
}

} // namespace

// Clears the stacks and histories together, since a level left over in just one of them would pair
// a pattern with the wrong search.
void reset_file_search() {
    (void)file_founD.Stretch(0);
    file_searcH.Destroy();
    search_historY.Destroy();
    outer_historieS.clear();
    search_failurE = u"";
}
[[maybe_unused]] const bool search_reset = plat::os::add_state_reset(reset_file_search);

// Closes the innermost level and brings back the history of the one around it. It must not follow
// a file_search that returned false: that level is already closed, and the call would take away
// the outer one.
void stop_file_search() {
    if (file_founD.Num_ele() > 0)
        file_founD.Remove(file_founD.Upper());
    file_searcH.Remove(file_searcH.Upper()); // an empty list reports itself
    search_historY.Destroy();
    // A history was saved only if another search was running when this one began, so after the
    // last level there is nothing to bring back.
    if (!outer_historieS.empty()) {
        for (TString& name : outer_historieS.back())
            search_historY.Add(name);
        outer_historieS.pop_back();
    }
}

const TString& file_search_failure() { return search_failurE; }

// found is meaningful only when the result is true; on false it may hold a skipped name or a
// message text.
bool file_search(TString& found, const char16_t* pattern, bool upper) {
    search_failurE = u"";
    if (!pattern)
        return false;
    bool only_folders = folders_only(pattern);
    // The pattern text is all that tells a continued search from a new one. An inner loop must
    // therefore use a different pattern from the loop around it, or it would use up the outer
    // search's names.
    bool continuing = file_searcH.Num_ele() > 0 && file_searcH[file_searcH.Upper()] == pattern;
    plat::os::TSearchRec rec;
    bool have = false;
    if (continuing) {
        have = file_founD[file_founD.Upper()].next(rec);
    } else {
        std::string native = native_path(pattern);
        if (!volume_readable(native.substr(0, native.rfind('/') == std::string::npos ? 0 : native.rfind('/') + 1)))
            return false;
        std::vector<TString> outer;
        for (int i = search_historY.Lower(); i <= search_historY.Upper(); ++i)
            outer.push_back(search_historY[i]);
        // Must come before the new pattern is added, because the count is what shows that an outer
        // search is running.
        if (file_searcH.Num_ele() > 0)
            outer_historieS.push_back(std::move(outer));
        search_historY.Destroy();
        file_searcH.Add(TString(pattern));
        file_founD.Stretch(file_founD.Upper() + 1);
        file_founD.Init(file_founD.Upper(), new plat::os::TFolderSearch);
        TString start(u"Searching for: ");
        start << pattern;
        // The first entry is a heading, so that the list written by save_files shows which search
        // it came from.
        search_historY.Add(start);
        const plat::os::TOsResult first = file_founD[file_founD.Upper()].first(native, rec);
        have = first.ok();
        if (unreadable(first))
            append_shown(search_failurE, first.message);
    }
    for (;;) {
        if (!have) {
            // The finished level closes itself, so a loop that runs to its end needs no clean-up.
            stop_file_search();
            return false;
        }
        found = u"";
        append_native(found, rec.Name);
        if (upper)
            found.ToUpper();
        // Skipped entries do not end the call; the loop reads on until a usable name turns up or
        // the folder is exhausted.
        bool skip =
            found == u"." || found == u".." || (only_folders && !(rec.Attr & plat::os::FILE_ATTRIBUTE_DIRECTORY));
        if (!skip)
            break;
        have = file_founD[file_founD.Upper()].next(rec);
    }
    // A name that comes up twice suggests that the listing is going round, so the search is ended
    // rather than left to run for ever.
    if (in_history(found)) {
        TString msg(u"Problem in file_search():\n   the file: ");
        msg << found << u"\n   was found twice";
        debug_msg(msg.Str_ptr(), 1);
        found.InsertAt(u"Duplicate: ", 0);
        search_historY.Add(found);
        // The history has to be written out before stop_file_search, which empties it.
        save_files();
        stop_file_search();
        return false;
    }
    search_historY.Add(found);
    return true;
}

// Adds the current history to the end of Files.txt in the current folder, after a blank line. If
// the file cannot be opened, nothing is written and nothing is reported.
void save_files() {
    TDiskFile file;
    if (!file.Open(FILES_TXT, u"at"))
        return;
    TString text(u"\n");
    for (int i = search_historY.Lower(); i <= search_historY.Upper(); ++i)
        text << search_historY[i] << u"\n";
    file.Put_line(text.Str_ptr());
    file.Close();
}

// Counts whatever the listing returns, not just files. A missing folder gives 0 and one that
// cannot be read gives -1. The caller's folder text gains a closing slash if it had none.
int num_files(TString& folder) {
    if (folder.Length() == 0 || folder.Str_ptr()[folder.Length() - 1] != u'/')
        folder << u'/';
    std::vector<plat::os::TSearchRec> found;
    if (unreadable(plat::os::list_folder(native_path(folder) + "*", found)))
        return -1;
    return static_cast<int>(found.size());
}

// Stops at the first match whose archive bit is set. A file whose attributes cannot be read counts
// as not set, and the search goes on after the message from archive.
bool file_archive(const char16_t* pattern) {
    TString name, dir;
    // The names found come without their folder, so it is taken from the pattern and put in front
    // of each.
    get_dir(dir, pattern);
    while (file_search(name, pattern, false)) {
        TString path(dir);
        path << name;
        if (archive(path.Str_ptr(), "file_archive")) {
            stop_file_search();
            return true;
        }
    }
    return false;
}

// The texts may stand anywhere in the name, so "MYSETUP.EXE" also counts.
bool is_setup(TString& name) {
    // An installer, or a package that carries one (the self-unpacking ".run" files).
    return name.Contains(u"SETUP.EXE", 1) || name.Contains(u"FULL.EXE", 1) || name.Contains(u"UPDATE.EXE", 1) ||
           name.Contains(u"UPGRADE.EXE", 1) || name.Contains(u"FULL.RUN", 1) || name.Contains(u"UPDATE.RUN", 1) ||
           name.Contains(u"UPGRADE.RUN", 1);
}

// On success found is the full path of the first installer; otherwise it is left alone. A null or
// empty folder means the root "/".
bool has_setup(TString& found, const char16_t* folder) {
    TString pattern(folder ? folder : u"");
    if (pattern.Length() == 0 || pattern.Str_ptr()[pattern.Length() - 1] != u'/')
        pattern << u'/';
    TString dir(pattern);
    // The dot matters: with "*" alone file_search would return only folders.
    pattern << u"*.*";
    TString name;
    while (file_search(name, pattern.Str_ptr(), false)) {
        if (is_setup(name)) {
            found = dir;
            found << name;
            stop_file_search();
            return true;
        }
    }
    return false;
}

// Searches just the top folder of the drive. A letter without a volume gives false, and found
// stays as it was.
bool has_setup(TString& found, char drive) {
    std::optional<plat::os::TVolume> volume = plat::os::volume_of_letter(drive);
    if (!volume)
        return false;
    TString root;
    append_native(root, volume->root);
    return has_setup(found, root.Str_ptr());
}

// Paths, existence and size, the current folder, drives, and repairing stored paths.
#include <string>

#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_space.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/char_utils.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/path_parts.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"

// Takes paths apart and joins them, asks the system whether they exist and what they lie on, and
// repairs stored paths that no longer fit this machine. Paths go through native_path on the way to
// the system layer and come back through append_native. Repair means putting a real folder in
// place of "%HOMEPATH%": the user's home first, then the one named in homepath.txt, which is kept
// in home_path_WUMC once read. search_file tries these steps in order. exe_namE must hold the
// program's full path before get_cur_dir needs it as a fallback.
TString exe_namE;
TString home_path_WUMC;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(exe_namE, home_path_WUMC);

namespace {

// Makes a path usable for a volume lookup by putting the current folder in front of a relative
// one. An empty path means the current folder itself.
std::string absolute(std::string path) {
    if (path.empty())
        return plat::os::current_folder();
    if (path[0] != '/')
        path = plat::os::current_folder() + "/" + path;
    return path;
}

bool contains_star(const char16_t* path) {
    for (const char16_t* p = path; p && *p; ++p)
        if (*p == u'*')
            return true;
    return false;
}

// A working folder must not be temporary space, which the desktop may clear at any time.
bool valid_work_folder(const std::string& folder) { return !folder.empty() && !in_temp_space(folder); }

} // namespace

// Index of the first character after the last slash: 3 for "/a/b.txt", 0 for "b.txt" or null. For
// "/a/" it is 3, the length of the text, so the name is empty.
int name_start(const char16_t* path) {
    int start = 0;
    for (int i = 0; path && path[i]; ++i)
        if (path[i] == u'/')
            start = i + 1;
    return start;
}

// Points into the caller's own text, so the result lasts no longer than that text does.
const char16_t* name_startP(const char16_t* path) { return path ? path + name_start(path) : path; }

// Gives the name without its folder and its last suffix: "/a/b.tar.gz" becomes "b.tar". out is
// emptied before path is read, so path must not point into out.
void get_name(TString& out, const char16_t* path) {
    out = u"";
    if (!path)
        return;
    int start = name_start(path);
    int n = text_length(path);
    int dot = -1;
    for (int i = n - 1; i >= 0; --i)
        if (path[i] == u'.') {
            dot = i;
            break;
        }
    // The dot was looked for in the whole path and may belong to a folder. In "/a.b/c" it is at 2
    // and the name starts at 5, so the name runs to the end and "c" comes out.
    int end = dot >= start ? dot : n;
    out.Set_string(path + start, end - start);
}

// Takes off all closing slashes but stops at one character, so "/a//" becomes "/a" and the root
// stays "/".
TString without_slash(const TString& path) {
    int end = path.Length();
    while (end > 1 && path.Str_ptr()[end - 1] == u'/')
        --end;
    TString out(path);
    out.Truncate(end);
    return out;
}

// Keeps the closing slash, so a name can be added directly: "/a/b.txt" gives "/a/". A bare name
// gives an empty text.
void get_dir(TString& out, const char16_t* path) {
    out = u"";
    if (path)
        out.Set_string(path, name_start(path));
}

// Gives the part after the last dot in small letters: "A.TXT" yields "txt". It expects a name
// without a folder, since a dot in a folder name would be taken as well, and out must not be the
// same object as name, because it is emptied first.
void get_suffix(TString& out, const TString& name) {
    out = u"";
    const char16_t* s = name.Str_ptr();
    int n = name.Length();
    int dot = -1;
    // Stopping at 1 means that a leading dot does not start a suffix, so ".profile" has none.
    for (int i = n - 1; i >= 1; --i)
        if (s[i] == u'.') {
            dot = i;
            break;
        }
    if (dot < 1)
        return;
    out.Set_string(s + dot + 1, n - dot - 1);
    out.ToLower();
}

// Adds to what path already holds, so it must come in empty to get just folder and name. One slash
// is put between them when it is missing: "/a" and "b" give "/a/b".
void set_path(TString& path, const char16_t* folder, const char16_t* name) {
    if (folder)
        path << folder;
    if (path.Length() == 0 || path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    if (name)
        path << name;
}

// Falls back to the volume of the current folder, and to 'C' when that is unknown too, so a caller
// gets a letter even for a path that cannot be placed.
char16_t get_drive(const char16_t* path) {
    std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(absolute(native_path(path)));
    if (!volume)
        volume = plat::os::volume_of_path(plat::os::current_folder());
    return volume ? static_cast<char16_t>(volume->letter) : u'C';
}

// True for folders as well as files, and false for null or empty.
bool file_exists(const char16_t* path) {
    if (!path || !*path)
        return false;
    std::string native = native_path(path);
    if (contains_star(path)) {
        std::vector<plat::os::TSearchRec> found;
        // For a pattern with a star the answer is whether the listing succeeded; the entries
        // themselves are not looked at.
        return bool(plat::os::list_folder(native, found));
    }
    // The closing slash is dropped so that "/a/" and "/a" get the same answer.
    return plat::os::path_exists(plat::os::without_slash(native));
}

// A null path, or one of spaces and tabs only, passes as valid: leaving the path out is allowed,
// but one that is given must exist.
bool valid_file(const char16_t* path) {
    bool blank = true;
    for (const char16_t* p = path; p && *p; ++p)
        if (*p != u' ' && *p != u'\t')
            blank = false;
    return blank || file_exists(path);
}

bool is_a_folder(const char16_t* path) {
    return path && *path && plat::os::is_folder(plat::os::without_slash(native_path(path)));
}

// Returns -1 when nothing is there, and 1 when something is there but cannot be opened, so that it
// looks neither missing nor empty.
int file_size(const char16_t* path) {
    TString name(path ? path : u"");
    if (name.Length() > 1 && name.Str_ptr()[name.Length() - 1] == u'/')
        name.Truncate(name.Length() - 1);
    if (!file_exists(name.Str_ptr()))
        return -1;
    plat::os::TFile file;
    if (!file.open(native_path(name), "rb"))
        return 1;
    int64_t size = file.size();
    (void)file.close();
    // Sizes beyond an int are held at its limit: a file of 3221225472 bytes is reported as
    // 2147483647.
    return size > INT32_MAX ? INT32_MAX : static_cast<int>(size);
}

// True when the current folder is fit to work in. Otherwise dir gets the program's folder, the
// process is moved there, and the result is false, so a call can change what relative names refer
// to.
bool get_cur_dir(TString& dir) {
    std::string folder = plat::os::current_folder();
    dir = u"";
    if (valid_work_folder(folder)) {
        append_native(dir, folder);
        // The test avoids a double slash when the current folder is the root.
        if (dir.Length() == 0 || dir.Str_ptr()[dir.Length() - 1] != u'/')
            dir << u'/';
        return true;
    }
    get_dir(dir, exe_namE.Str_ptr());
    // The answer is false either way: the caller already knows the folder is not one to use.
    (void)plat::os::change_folder(native_path(dir));
    // The hook may be null, so it is tested before it is called. The message appears only when it
    // reports the Shift key held down.
    if (shift_key_downP && shift_key_downP()) {
        TString msg(u"Invalid current working directory:\n   ");
        append_native(msg, folder);
        msg << u"\nSetting it to:\n   " << dir;
        info_box(msg.Str_ptr(), nullptr);
    }
    return false;
}

unsigned get_drive_type(const char16_t* path) {
    std::string native = path && *path ? absolute(native_path(path)) : plat::os::current_folder();
    if (std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(native))
        return volume->drive_type;
    // A path that exists but belongs to no known volume is treated as lying on a fixed drive.
    return plat::os::path_exists(native) ? plat::os::DRIVE_FIXED : plat::os::DRIVE_NO_ROOT_DIR;
}

void show_drive_type(const char16_t* path, unsigned type) {
    static const char16_t* const names[] = {
        u"Unknown", u"Root does not exist", u"Removable", u"Fixed", u"Network Drive", u"CD-ROM", u"RAM Disk"};
    TString msg(path ? path : u"");
    msg << u" is of type: ";
    // The type is used directly as an index, so the names must stay in the order of the values 0
    // to 6; a larger value is shown as a number.
    if (type <= 6)
        msg << names[type];
    else
        msg << static_cast<long long>(type);
    info_box(msg.Str_ptr(), nullptr);
}

namespace {

// "%HOMEPATH%" stands for the user's home folder ($HOME); the drive part the system put in
// front of it has no counterpart here.
bool replace_homepath(TString& path, const TString& home) {
    int at = path.FindStr(u"%HOMEPATH%");
    if (at < 0)
        return false;
    // 10 is the length of "%HOMEPATH%". Only the first occurrence is replaced, and path changes
    // whether or not the result exists, so a caller that needs the old text works on a copy.
    path.Takeout(at, 10);
    path.InsertAt(home.Str_ptr(), at);
    return true;
}

TString home_text() {
    TString home;
    append_native(home, plat::os::home_folder());
    return home;
}

} // namespace

// True means that the placeholder was replaced, not that the file exists. homepath.txt is looked
// for in the current folder, and a failed read is not remembered, so the next call tries again.
bool fix_path_wumc(TString& path) {
    if (home_path_WUMC.IsEmpty()) {
        TDiskFile file;
        if (!file.Open(u"homepath.txt", u"rt"))
            return false;
        char16_t line[LINE_BUFFER_MAX];
        if (!file.Get_line(line, LINE_BUFFER_MAX))
            return false;
        TString first(line);
        // Strips the line end and closing slashes, so "/home/x/\n" becomes "/home/x"; the slash
        // that follows the placeholder in a stored path then joins the two parts.
        while (first.Length() > 0) {
            char16_t last = first.Str_ptr()[first.Length() - 1];
            if (last != u'\n' && last != u'\r' && last != u'\\' && last != u'/')
                break;
            first.Truncate(first.Length() - 1);
        }
        home_path_WUMC = first;
    }
    return replace_homepath(path, home_path_WUMC);
}

// The user's home is accepted only if the resulting file exists. The fallback is not checked that
// way, so true does not promise an existing file.
bool fix_path(TString& path) {
    TString copy(path);
    if (replace_homepath(copy, home_text()) && file_exists(copy.Str_ptr())) {
        path = copy;
        return true;
    }
    return fix_path_wumc(path);
}

// An empty path counts as found. Each attempt is made on a copy, so path changes only on success
// and keeps its old text when the result is false.
bool search_file(TString& path) {
    if (!path.IsAny() || file_exists(path.Str_ptr()))
        return true;
    TString copy(path);
    if (replace_homepath(copy, home_text()) && file_exists(copy.Str_ptr())) {
        path = copy;
        return true;
    }
    TString other(path);
    if (fix_path_wumc(other)) {
        // Once the placeholder has been replaced, a missing file ends the search, and the bare
        // name is not tried.
        if (!file_exists(other.Str_ptr()))
            return false;
        path = other;
        return true;
    }
    // As a last resort the name alone is looked for in the current folder: "/old/x.dat" is tried
    // as "x.dat".
    TString name(name_startP(path.Str_ptr()));
    if (!name.IsEmpty() && file_exists(name.Str_ptr())) {
        path = name;
        return true;
    }
    return false;
}

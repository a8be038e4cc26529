// Settings-file names from program paths, the drive tests, the beta mark and the look-up
// of a record file on a file system that, unlike the one the names were chosen for, tells
// letter case apart.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_space.h"
#include "platform/os/ascii_case.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_listing.h"
#include "platform/os/user_dirs.h"
#include "records/settings/perm_vars.h"

namespace {

using plat::os::lower_ascii;

// Only the path's characters are folded to lower case, so the tail must be given as three
// lower-case letters. Paths shorter than three characters never match.
bool ends_in(const char16_t* path, int n, const char16_t* tail) {
    return n >= 3 && lower_ascii(path[n - 3]) == tail[0] && lower_ascii(path[n - 2]) == tail[1] &&
           lower_ascii(path[n - 1]) == tail[2];
}

} // namespace

// Works in place on a copy of the program path; a null or empty path leaves the name empty.
// "/opt/tool" becomes "/opt/tool.phf", and "/opt/tool.exe" loses its last three characters and
// becomes "/opt/tool.phf" too.
void set_perm_name(TString& name, const char16_t* program_path) {
    name = program_path ? program_path : u"";
    const int n = name.Length();
    if (n == 0)
        return;
    const char16_t* p = name.Str_ptr();
    // A settings file's own name (the installer's manifest) is already what is wanted;
    // remaking its suffix could name another file where letter case counts.
    if (n >= 4 && p[n - 4] == u'.' && ends_in(p, n, u"phf"))
        return;
    // Programs here carry no extension: their settings file gets one of its own.
    bool has_dot = false;
    // Only the part after the folders is searched, so a dot in a folder name does not count as an
    // extension.
    for (const char16_t* c = name_startP(p); *c; ++c)
        has_dot = has_dot || *c == u'.';
    if (!has_dot && !ends_in(p, n, u"exe") && !ends_in(p, n, u"phf")) {
        name << u".phf";
        return;
    }
    // Five characters is the shortest path that is rewritten: "a.exe" becomes "a.phf", while
    // ".exe" stays as it is.
    if (n < 5)
        return;
    name.Truncate(n - 3);
    name << u"phf";
}

void setup_perm(char16_t* buffer, const char16_t* program_path, int capacity) {
    if (!buffer || capacity < 1)
        return;
    TString path;
    set_perm_name(path, program_path);
    const char16_t* name = name_startP(path.Str_ptr() ? path.Str_ptr() : u"");
    int k = 0;
    // Stops one short of the capacity to leave room for the terminator. With capacity 5,
    // "TOOL.phf" is stored as "Tool".
    for (; name && name[k] && k < capacity - 1; ++k) {
        const char16_t c = name[k];
        buffer[k] = k == 0 ? (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c) : lower_ascii(c);
    }
    buffer[k] = 0;
}

// Compares just the first two characters, enough for a drive letter and its colon: "D:/app/x.phf"
// against "C:/data/x.phf" gives true. An empty path on either side gives false, as does a "C:"
// settings path paired with a local path starting with '%'.
bool is_client(const TString& settings_path, const TString& local_path) {
    if (settings_path.IsEmpty() || local_path.IsEmpty())
        return false;
    const char16_t* s = settings_path.Str_ptr();
    const char16_t* l = local_path.Str_ptr();
    if (settings_path.Length() >= 2 && local_path.Length() >= 2 && s[0] == l[0] && s[1] == l[1])
        return false;
    if (s[0] == u'C' && settings_path.Length() >= 2 && s[1] == u':' && l[0] == u'%')
        return false;
    return true;
}

// Sets the program's own settings path against the working folder; the overload looks only at how
// the two paths begin.
bool is_client() {
    TString settings;
    set_perm_name(settings, exe_namE.Str_ptr());
    TString local;
    (void)get_cur_dir(local);
    local << name_startP(settings.Str_ptr() ? settings.Str_ptr() : u"");
    return is_client(settings, local);
}

// A path without a colon in second place has no drive letter and gives false.
bool exe_on_floppy() {
    const char16_t* p = exe_namE.Str_ptr();
    if (!p || exe_namE.Length() < 2 || p[1] != u':')
        return false;
    const char16_t d = lower_ascii(p[0]);
    return d == u'a' || d == u'b';
}

// The text is altered only when the result is true: "0.95" becomes "0.95 Beta", while "1.0" is
// left alone.
bool is_beta(TString& version) {
    if (version.Get_num() >= 1.0)
        return false;
    version << u" Beta";
    return true;
}

// The path is made absolute and its ".." parts are resolved by text before the folder is tested,
// so "/tmp/../data/x.phf" is judged by "/data". If no absolute path can be formed the answer is
// false, and ReadPerm then opens the file for update.
bool in_temp_folder(const TString& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(native_path(path), ec);
    if (ec)
        return false;
    return in_temp_space(full.lexically_normal().parent_path().string());
}

char find_case_blind(TString& path, TString* both) {
    if (path.IsEmpty())
        return 'N';
    const std::string native = native_path(path);
    std::error_code ec;
    // An exact match wins at once, even if the folder holds other spellings of the same name.
    if (std::filesystem::is_regular_file(native, ec))
        return 'Y';
    const std::filesystem::path asked(native);
    const std::string name = asked.filename().string();
    // A bare file name is looked for in the working folder.
    const std::string folder = asked.has_parent_path() ? asked.parent_path().string() : std::string(".");
    std::vector<std::string> entries;
    if (const plat::os::TOsResult listed = plat::os::list_names(folder, entries); !listed) {
        // A missing folder holds no such file; one that cannot be read may.
        if (listed.code == plat::os::ERROR_FILE_NOT_FOUND || listed.code == plat::os::ERROR_PATH_NOT_FOUND)
            return 'N';
        if (both) {
            *both = u"";
            append_shown(*both, listed.message);
        }
        return 'E';
    }
    std::string found;
    int count = 0;
    for (const std::string& entry : entries) {
        plat::os::TFileInfo info;
        // The name test comes first, so file details are fetched only for entries that match;
        // folders and other non-regular entries are then dropped.
        if (!plat::os::same_ascii_nocase(entry, name) || !plat::os::file_info(folder + "/" + entry, info) ||
            !info.is_regular)
            continue;
        // Counting goes on past the second match, but the text for the caller is written just
        // once, when the second one turns up.
        if (++count == 1) {
            found = entry;
        } else if (count == 2 && both) {
            *both = u"";
            append_native(*both, found);
            *both << u", ";
            append_native(*both, entry);
        }
    }
    if (count == 0)
        return 'N';
    if (count > 1)
        return '2';
    // Rebuilt from the caller's folder and the entry's real spelling: "data/Tool.phf" becomes
    // "data/TOOL.PHF" if that is what the folder holds. A bare name stays bare, without a "./" in
    // front.
    TString resolved;
    if (asked.has_parent_path()) {
        const std::string parent = asked.parent_path().string();
        append_native(resolved, parent);
        // A parent such as "/" already ends in the separator and must not get a second one.
        if (parent.back() != '/')
            resolved << u'/';
    }
    append_native(resolved, found);
    path = resolved;
    return 'Y';
}

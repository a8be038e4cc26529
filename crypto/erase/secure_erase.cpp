// Overwriting, renaming and deleting files that must not stay readable.
#include "crypto/erase/secure_erase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "crypto/charset/character_sets.h"
#include "crypto/names/random_text.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file.h"
#include "platform/os/folder_at.h"
#include "platform/os/link_count.h"
#include "platform/os/random_bytes.h"
#include "platform/os/utf.h"

namespace {

unsigned char buffeR1[ERASE_BLOCK];

// A descriptor that is closed when it goes out of scope.
struct TFd {
    int fd = -1;
    explicit TFd(int f) : fd(f) {}
    ~TFd() {
        if (fd >= 0)
            ::close(fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

// Files whose names were removed but whose contents were left for a name outside the erase.
// A later name of the same file inside it still overwrites them, and takes them off the list.
using TKeptFiles = std::set<std::pair<dev_t, ino_t>>;

// The path by its own bytes: a name that is no UTF-8 is shown as it is, not as another.
void report(const char16_t* what, const std::string& path) {
    TString msg(what);
    append_shown(msg, path);
    debug_msg(msg.Str_ptr(), 1);
}

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string without_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder that holds path, opened (the user's own path to it may go through links), and
// the entry's name in it; false for a path that names no entry ("/", "..").
bool open_parent(const std::string& native, int& folder_fd, std::string& name) {
    const std::string path = without_slash(native);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder_fd >= 0;
}

bool names_in(int folder_fd, std::vector<std::string>& names) {
    const int copy = ::dup(folder_fd);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

// One pass over the whole file, block by block, each block replaced by as many random
// bytes; the pass is flushed to the disk before the next one starts.
bool overwrite_pass(plat::os::TFile& file, int64_t size) {
    if (!file.seek(0))
        return false;
    for (int64_t at = 0; at < size;) {
        const size_t n = static_cast<size_t>(size - at < ERASE_BLOCK ? size - at : ERASE_BLOCK);
        if (!plat::os::kernel_random_bytes(buffeR1, n))
            return false;
        if (!file.seek(at) || file.write(buffeR1, n) != n)
            return false;
        at += static_cast<int64_t>(n);
    }
    return bool(file.sync());
}

// The random name that takes the place of `name`: as many characters as it has, less four,
// each '.' among them made '_', then ".ZVX"; so neither the name nor its extension is left in
// the folder, and a name of four characters or fewer becomes ".ZVX" alone.
bool random_erase_name(const std::string& name, std::string& fresh) {
    // Characters as the system counts them; a byte that is no UTF-8 counts as one.
    const int name_len = static_cast<int>(plat::os::from_utf8(name).size());
    const int random_len = name_len > 4 ? name_len - 4 : 0;
    TString drawn;
    if (!random_text(drawn, random_len, random_len, true, url_charS, URL_SIZE))
        return false;
    drawn.ReplaceAll(u".", u"_");
    drawn << u".ZVX";
    fresh = native_path(drawn);
    return true;
}

// The folder part of a path, with its '/', as its own bytes.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Renames the entry to a random name in its folder; the new name and its whole path are
// handed back.
bool random_rename(int folder_fd, const std::string& name, const std::string& path, const struct stat& st,
                   std::string& renamed_name, std::string& renamed) {
    for (int attempt = 0; attempt < ERASE_RENAME_TRIES; ++attempt) {
        if (!random_erase_name(name, renamed_name))
            return false;
        renamed = folder_of(path) + renamed_name;
        // Journaled before the name exists: a kill or a refused removal leaves a name the
        // next start knows, and the file it must be.
        note_work_entry(renamed, st.st_dev, st.st_ino);
        if (plat::os::rename_at_no_replace(folder_fd, name, renamed_name, path, renamed))
            return true;
        drop_work_path(renamed);
    }
    return false;
}

bool erase_entry(int folder_fd, const std::string& name, std::string& path, const struct stat& st,
                 std::string* left_over, TKeptFiles& kept);

// Overwrites the open file every pass; false when a pass failed.
bool overwrite_all(plat::os::TFile& file) {
    file.set_buffer_size(0);
    const int64_t size = file.size();
    // The settings have not been read while ERASE_passes is 0; one pass is still made so
    // that nothing is deleted unoverwritten.
    const int passes = ERASE_passes > 0 ? ERASE_passes : 1;
    for (int pass = 0; pass < passes; ++pass)
        if (!overwrite_pass(file, size))
            return false;
    return true;
}

// The name goes under a random name, then that goes.
bool remove_name(int folder_fd, const std::string& name, const std::string& path, const struct stat& st,
                 std::string* left_over) {
    std::string renamed_name, renamed;
    if (!random_rename(folder_fd, name, path, st, renamed_name, renamed)) {
        report(u"Cannot rename file: ", path);
        return false;
    }
    if (!plat::os::remove_file_at(folder_fd, renamed_name, renamed)) {
        report(u"Cannot delete file: ", path);
        if (left_over)
            *left_over = renamed;
        return false;
    }
    drop_work_path(renamed);
    return true;
}

bool erase_regular(int folder_fd, const std::string& name, const std::string& path, const struct stat& st,
                   std::string* left_over, TKeptFiles& kept) {
    plat::os::TFile file;
    struct stat opened {};
    uint64_t names = 0;
    if (!file.open_at(folder_fd, name, path, O_RDWR | O_NOFOLLOW, 0) || ::fstat(file.fd(), &opened) != 0 ||
        !same_entry(opened, st) || !plat::os::name_count(file.fd(), names)) {
        report(u"Cannot open file: ", path);
        return false;
    }
    // Asked of the very descriptor that would be overwritten: a file of another name is
    // someone's data under that name, and only this name of it goes.
    const bool other_names = names > 1;
    if (!other_names && !overwrite_all(file)) {
        (void)file.close();
        return false;
    }
    if (!file.close())
        return false;
    if (!remove_name(folder_fd, name, path, st, left_over))
        return false;
    const auto id = std::make_pair(st.st_dev, st.st_ino);
    if (other_names)
        kept.insert(id);
    else
        kept.erase(id);
    return true;
}

// Every entry of the folder open as folder_fd, depth first; `path` ends in '/'. Links, FIFOs
// and devices are left where they are.
bool erase_contents(int folder_fd, const std::string& path, TKeptFiles& kept) {
    std::vector<std::string> names;
    if (!names_in(folder_fd, names)) {
        report(u"Cannot open file: ", path);
        return false;
    }
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            continue;
        std::string entry = path + name;
        if (!erase_entry(folder_fd, name, entry, st, nullptr, kept))
            return false;
    }
    return true;
}

bool erase_folder_entry(int folder_fd, const std::string& name, std::string& path, const struct stat& st,
                        TKeptFiles& kept) {
    if (path.empty() || path.back() != '/')
        path += '/';
    TFd sub(::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (sub.fd < 0 || ::fstat(sub.fd, &opened) != 0 || !same_entry(opened, st)) {
        report(u"Cannot open file: ", path);
        return false;
    }
    if (!erase_contents(sub.fd, path, kept))
        return false;
    if (::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR) != 0) {
        report(u"Cannot delete folder: ", path);
        return false;
    }
    return true;
}

bool erase_entry(int folder_fd, const std::string& name, std::string& path, const struct stat& st,
                 std::string* left_over, TKeptFiles& kept) {
    if (S_ISDIR(st.st_mode))
        return erase_folder_entry(folder_fd, name, path, st, kept);
    if (S_ISREG(st.st_mode))
        return erase_regular(folder_fd, name, path, st, left_over, kept);
    report(u"Cannot open file: ", path);
    return false;
}

// Removes the entry and, for a folder, all below it, without overwriting and without
// following links.
bool discard_entry(int folder_fd, const std::string& name, const struct stat& st) {
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(folder_fd, name.c_str(), 0) == 0;
    TFd sub(::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (sub.fd < 0 || ::fstat(sub.fd, &opened) != 0 || !same_entry(opened, st))
        return false;
    std::vector<std::string> names;
    (void)names_in(sub.fd, names);
    for (const std::string& inner : names) {
        struct stat in {};
        if (::fstatat(sub.fd, inner.c_str(), &in, AT_SYMLINK_NOFOLLOW) == 0)
            (void)discard_entry(sub.fd, inner, in);
    }
    return ::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

// The entry at path, not followed, erased with everything below it; `path` gets a '/' when it
// is a folder.
TEraseResult erase_at(std::string& path, std::string* left_over) {
    int folder_fd = -1;
    std::string name;
    const bool opened = open_parent(path, folder_fd, name);
    TFd folder(folder_fd);
    struct stat st {};
    // The entry itself, never what a link points at: a link is refused before anything else.
    if (!opened || ::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        report(u"Cannot open file: ", path);
        return TEraseResult::Failed;
    }
    TKeptFiles kept;
    if (!erase_entry(folder.fd, name, path, st, left_over, kept))
        return TEraseResult::Failed;
    return kept.empty() ? TEraseResult::Erased : TEraseResult::ContentsKept;
}

} // namespace

TEraseResult erase_path(const std::string& path, std::string* left_over) {
    std::string erased = path;
    return erase_at(erased, left_over);
}

bool erase_file(TString& path, TString* left_over) {
    std::string native = native_path(path), left;
    const TEraseResult result = erase_at(native, left_over ? &left : nullptr);
    if (!native.empty() && native.back() == '/' && (path.Length() == 0 || path.Str_ptr()[path.Length() - 1] != u'/'))
        path << u'/';
    if (left_over && !left.empty()) {
        *left_over = u"";
        append_native(*left_over, left);
    }
    return result == TEraseResult::Erased;
}

bool erase_folder(TString& path) {
    if (path.Length() == 0 || path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    std::string native = native_path(path);
    int folder_fd = -1;
    std::string name;
    const bool opened = open_parent(native, folder_fd, name);
    TFd folder(folder_fd);
    struct stat st {};
    if (!opened || ::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
        report(u"Cannot delete folder: ", native);
        return false;
    }
    TKeptFiles kept;
    return erase_folder_entry(folder.fd, name, native, st, kept) && kept.empty();
}

bool erase_known(const std::string& path, uint64_t device, uint64_t inode, TString* left_over) {
    int folder_fd = -1;
    std::string name;
    const bool opened = open_parent(path, folder_fd, name);
    TFd folder(folder_fd);
    struct stat st {};
    if (!opened || ::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // Links and devices are never what a run made, even where one took a freed inode number.
    if (st.st_dev != device || st.st_ino != inode || st.st_uid != ::geteuid() ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return false;
    std::string shown = without_slash(path), left;
    TKeptFiles kept;
    const bool erased = erase_entry(folder.fd, name, shown, st, left_over ? &left : nullptr, kept);
    if (left_over && !left.empty()) {
        *left_over = u"";
        append_native(*left_over, left);
    }
    // What the run made is gone by that name; contents another name holds are not the run's.
    return erased;
}

bool discard_left(const std::string& path, uint64_t device, uint64_t inode) {
    int folder_fd = -1;
    std::string name;
    const bool opened = open_parent(path, folder_fd, name);
    TFd folder(folder_fd);
    struct stat st {};
    if (!opened)
        return false;
    if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if ((device != 0 || inode != 0) &&
        (st.st_dev != device || st.st_ino != inode || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))))
        return false;
    return discard_entry(folder.fd, name, st);
}

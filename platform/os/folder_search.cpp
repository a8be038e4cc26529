/*
 * Splits a pattern into folder and name part, lists the folder through one descriptor, and keeps
 * the files and folders whose names match, sorted. list_folder does the whole search at once;
 * TFolderSearch::first runs it, stores the result and hands out the first record, and next then
 * steps through that stored list without reading the disk again. Changes made to the folder after
 * first are therefore not seen. folder_names skips matching and file types but sorts with the same
 * comparison.
 */
#include "platform/os/folder_search.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/archive_mark.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_listing.h"
#include "platform/os/owned_fd.h"
#include "platform/os/user_dirs.h"

namespace plat::os {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// On a mismatch after a '*', the star takes one more character and matching resumes just behind
// it. With "a*bc" and "abbc" the star first takes nothing, 'c' then fails against the second 'b',
// so the star takes the first 'b' and "bc" fits the rest. An earlier star never needs another try,
// so one back-track point is enough.
bool glob(std::string_view p, std::string_view n) {
    // Iterative match with one back-track point for the last '*'.
    size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && lower(p[pi]) == lower(n[ni])))) {
            ++pi, ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up here, so what remains of the pattern may be nothing but stars, which
    // match the empty rest.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// A name that is a prefix of another sorts first, and names equal but for case are ordered by
// their bytes, so "README" comes before "readme". Distinct names therefore never compare equal,
// which makes the sorted order independent of the order the folder was read in.
bool case_blind_less(const TSearchRec& a, const TSearchRec& b) {
    const std::string& x = a.Name;
    const std::string& y = b.Name;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (lower(x[i]) != lower(y[i]))
            return lower(x[i]) < lower(y[i]);
    if (x.size() != y.size())
        return x.size() < y.size();
    return x < y;
}

} // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    bool has_dot = name.find('.') != std::string_view::npos;
    // "read*." accepts "readme" but not "read.me": a dot in the name rules it out, otherwise the
    // final dot is dropped and "read*" is matched. The patterns "." and ".." are left as they are.
    if (pattern.size() > 1 && pattern.back() == '.' && pattern != "..") {
        if (has_dot)
            return false;
        pattern.remove_suffix(1);
    }
    if (glob(pattern, name))
        return true;
    // Lets "x.*" find "x" by matching without the last two characters; a name that has a dot must
    // pass the full pattern above.
    if (!has_dot && pattern.size() > 2 && pattern.substr(pattern.size() - 2) == ".*")
        return glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

TOsResult list_folder(const std::string& pattern, std::vector<TSearchRec>& found) {
    found.clear();
    size_t slash = pattern.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
    std::string name_pattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (name_pattern.empty())
        name_pattern = "*";
    const TOwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
        // Saved first, because building the message may change errno.
        int err = errno;
        TOsResult r = TOsResult::from_errno(err, "cannot list " + folder);
        // ENOENT would otherwise read as ERROR_FILE_NOT_FOUND, the code for a folder that exists
        // but holds no match. The thread's last error is set again so that it agrees with the
        // returned code.
        if (err == ENOENT || err == ENOTDIR) {
            r.code = ERROR_PATH_NOT_FOUND;
            set_last_error(r.code);
        }
        return r;
    }
    // A folder that could not be read to its end is no answer: the system's search fails with
    // the reason, and what it did read is not handed out as all there is.
    // A pattern without a folder searches the current one, which the message names in full.
    const std::string current = slash == std::string::npos ? current_folder() : std::string();
    std::vector<std::string> names;
    if (TOsResult r = list_names_at(dir.Get(), current.empty() ? folder : current, names); !r)
        return r;
    for (std::string& name : names) {
        if (!wildcard_match(name_pattern, name))
            continue;
        struct stat st {};
        // An entry that went away since the listing is skipped, not an error. Links are not
        // followed, so the type test below sees the link itself and drops it.
        if (::fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        TSearchRec rec;
        rec.Size = st.st_size;
        rec.Time = st.st_mtim.tv_sec;
        if (S_ISDIR(st.st_mode))
            rec.Attr |= FILE_ATTRIBUTE_DIRECTORY;
        if (!(st.st_mode & S_IWUSR))
            rec.Attr |= FILE_ATTRIBUTE_READONLY;
        if (name[0] == '.')
            rec.Attr |= FILE_ATTRIBUTE_HIDDEN;
        if (S_ISREG(st.st_mode)) {
            bool marked = true;
            std::string full = (folder == "/" ? "" : folder) + "/" + name;
            // The archive bit needs both a successful query and a mark that is set; a failed query
            // leaves it off.
            if (archive_marked(full, marked) && marked)
                rec.Attr |= FILE_ATTRIBUTE_ARCHIVE;
        }
        if (!rec.Attr)
            rec.Attr = FILE_ATTRIBUTE_NORMAL;
        // Moved last, since the checks and the path above still read the name.
        rec.Name = std::move(name);
        found.push_back(std::move(rec));
    }
    std::sort(found.begin(), found.end(), case_blind_less);
    // Success thus means at least one record, which TFolderSearch::first relies on when it takes
    // element 0.
    if (found.empty())
        return TOsResult::failure(ERROR_FILE_NOT_FOUND, "nothing matches " + pattern);
    return TOsResult::success();
}

TOsResult folder_names(const std::string& folder, std::vector<std::string>& names) {
    std::vector<std::string> listed;
    names.clear();
    if (TOsResult r = list_names(folder, listed); !r)
        return r;
    // Records with just the name filled in, so that the comparison of list_folder can be used
    // unchanged.
    std::vector<TSearchRec> found(listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
        found[i].Name = std::move(listed[i]);
    std::sort(found.begin(), found.end(), case_blind_less);
    for (TSearchRec& rec : found)
        names.push_back(std::move(rec.Name));
    return TOsResult::success();
}

TOsResult TFolderSearch::first(const std::string& pattern, TSearchRec& rec) {
    close();
    size_t slash = pattern.rfind('/');
    // Keeps the final slash, so folder() followed by a record's Name is a usable path; it is empty
    // for a pattern without a folder. It is set even when the search then fails, and close()
    // leaves it alone.
    folder_ = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
    TOsResult r = list_folder(pattern, matches_);
    if (!r)
        return r;
    open_ = true;
    // The index of the record next() gives out, as element 0 goes out here.
    at_ = 1;
    rec = matches_[0];
    return r;
}

// At the end, or with no search open, rec stays untouched. Reaching the end does not close the
// search: is_open() stays true until close() or a first() that fails.
bool TFolderSearch::next(TSearchRec& rec) {
    if (!open_ || at_ >= matches_.size()) {
        set_last_error(ERROR_NO_MORE_FILES);
        return false;
    }
    rec = matches_[at_++];
    set_last_error(ERROR_SUCCESS);
    return true;
}

void TFolderSearch::close() {
    matches_.clear();
    at_ = 0;
    open_ = false;
}

} // namespace plat::os

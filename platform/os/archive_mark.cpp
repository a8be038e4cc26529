/*
 * Answers by comparison whether a file has changed: a text record saved at clearing is held
 * against one built from a fresh stat. Reading, clearing and setting try the extended attribute
 * first and turn to the side file when the attribute cannot serve. The side file is read whole and
 * rewritten whole for each change, with rows keyed by device and inode, so a row follows the file
 * through a rename. Setting the mark or noting a change means removing the record, since a missing
 * one counts as marked.
 */
#include "platform/os/archive_mark.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"

namespace plat::os {

namespace {

constexpr const char* XATTR_NAME = "user.zelvane.archive";
bool side_onlY = false;

// Records are compared only as whole strings, so the nanoseconds need no padding: inode 42, size
// 10 and a time of 5 s and 7 ns give "1 42 10 5.7". A change to this format makes files with older
// records count as marked.
std::string record_of(const struct stat& st) {
    return "1 " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string key_of(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// No user attributes here, or not for us: a file without its write bit refuses them to
// anyone but root, and the side file serves instead.
bool no_xattr_support(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == EPERM || err == EACCES; }

std::string side_file() { return state_home() + "/zelvane/archive-marks"; }

// Side file lines: "<dev>:<ino> <record>".
std::vector<std::pair<std::string, std::string>> read_side() {
    std::vector<std::pair<std::string, std::string>> rows;
    std::ifstream in(side_file());
    std::string line;
    while (std::getline(in, line)) {
        // Only the first blank separates, because the record has blanks of its own: "2049:42 1 42
        // 10 5.7" splits into key "2049:42" and record "1 42 10 5.7". A line without a blank is
        // skipped and so vanishes at the next rewrite.
        size_t blank = line.find(' ');
        if (blank != std::string::npos)
            rows.emplace_back(line.substr(0, blank), line.substr(blank + 1));
    }
    return rows;
}

TOsResult write_side(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text;
    for (const auto& [key, record] : rows)
        text += key + " " + record + "\n";
    std::string folder = state_home() + "/zelvane";
    if (TOsResult r = make_folders(folder, 0700); !r)
        return r;
    return atomic_write(side_file(), text, 0600);
}

TOsResult side_set(const struct stat& st, const std::string* record) {
    auto rows = read_side();
    std::string key = key_of(st);
    // The old row goes before the new one is added, which keeps one row per file; a null record
    // stops here and so just deletes.
    std::erase_if(rows, [&](const auto& row) { return row.first == key; });
    if (record)
        rows.emplace_back(key, *record);
    return write_side(rows);
}

bool side_get(const struct stat& st, std::string& record) {
    struct stat side {};
    if (::stat(side_file().c_str(), &side) != 0)
        return false;
    std::string key = key_of(st);
    for (const auto& row : read_side())
        if (row.first == key) {
            record = row.second;
            return true;
        }
    return false;
}

} // namespace

void use_archive_side_file_only(bool on) { side_onlY = on; }

TOsResult archive_marked(const std::string& path, bool& marked) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read the attributes of " + path);
    std::string record;
    bool found = false;
    if (!side_onlY) {
        // The longest record three 64-bit numbers and the nanoseconds can make stays well under
        // 128 bytes. A longer foreign value fails with ERANGE, leaves found false and so reads as
        // marked.
        char buf[128];
        ssize_t n = ::getxattr(path.c_str(), XATTR_NAME, buf, sizeof buf);
        if (n >= 0) {
            record.assign(buf, static_cast<size_t>(n));
            found = true;
        } else if (no_xattr_support(errno) || errno == ENODATA) {
            // ENODATA leads here too: a file whose attribute could not be written at clearing has
            // its record in the side file.
            found = side_get(st, record);
        }
    } else {
        found = side_get(st, record);
    }
    marked = !found || record != record_of(st);
    return TOsResult::success();
}

TOsResult clear_archive(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read the attributes of " + path);
    std::string record = record_of(st);
    if (!side_onlY) {
        // Setting an attribute alters the change time but not the modification time, so the record
        // just taken still matches afterwards.
        if (::setxattr(path.c_str(), XATTR_NAME, record.data(), record.size(), 0) == 0)
            return TOsResult::success();
        if (!no_xattr_support(errno))
            return TOsResult::from_errno(errno, "cannot clear the archive mark of " + path);
    }
    return side_set(st, &record);
}

TOsResult set_archive(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot read the attributes of " + path);
    if (!side_onlY) {
        if (::removexattr(path.c_str(), XATTR_NAME) != 0 && errno != ENODATA && !no_xattr_support(errno))
            return TOsResult::from_errno(errno, "cannot set the archive mark of " + path);
    }
    std::string record;
    // Without a row there is nothing to remove, and the side file is not rewritten or created for
    // it.
    if (!side_get(st, record))
        return TOsResult::success();
    return side_set(st, nullptr);
}

void note_changed(int fd, const std::string& /*path*/) {
    // Both places are cleared, as a record left in either could make the file read as unchanged.
    // Failures are dropped because the caller gets no result.
    if (!side_onlY)
        (void)::fremovexattr(fd, XATTR_NAME);
    struct stat st {};
    std::string record;
    if (::fstat(fd, &st) == 0 && side_get(st, record))
        (void)side_set(st, nullptr);
}

} // namespace plat::os

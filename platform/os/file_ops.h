#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/last_error.h"

// Files and folders by name. Every call sets last_error(). The system's own rules hold here:
// a rename never replaces an existing file; a file whose owner write bit is clear (the
// read-only attribute) is not removed or truncated, even by root; a tree delete never follows
// a symbolic link.
namespace plat::os {

// Attribute bits with the values the system tests.
enum TFileAttribute : unsigned {
    FILE_ATTRIBUTE_READONLY = 0x01,
    FILE_ATTRIBUTE_HIDDEN = 0x02,
    FILE_ATTRIBUTE_DIRECTORY = 0x10,
    FILE_ATTRIBUTE_ARCHIVE = 0x20,
    FILE_ATTRIBUTE_NORMAL = 0x80,
};

struct TFileInfo {
    bool exists = false;
    bool is_folder = false;
    bool is_regular = false;
    bool is_link = false; // only when asked not to follow links
    bool read_only = false;
    bool owner_exec = false; // the owner may run it
    bool own = false;        // it belongs to this user
    uint64_t names = 0;      // its hard links
    int64_t size = 0;
    int64_t mtime_ns = 0;
    int64_t atime_ns = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// A missing path gives exists = false with success; other failures are failures.
TOsResult file_info(const std::string& path, TFileInfo& info, bool follow_links = true);
bool path_exists(const std::string& path); // a file or folder, links followed
bool is_folder(const std::string& path);
// Whether path is a folder itself (not a link to one) of this user that nobody else may read,
// enter or change.
bool is_private_folder(const std::string& path);
// Whether this user may make and remove entries in the folder, as the system itself judges
// it (root passes wherever the file system is writable).
bool may_add_entries(const std::string& folder);
// Whether two paths name the same file (device and inode), never by comparing names.
bool same_file(const std::string& a, const std::string& b);

// Read-only, hidden (a name beginning with '.'), folder, archive; NORMAL alone when none.
TOsResult get_file_attributes(const std::string& path, unsigned& attributes);
// Sets read-only and archive as given; the other bits are what the file is and stay.
TOsResult set_file_attributes(const std::string& path, unsigned attributes);
TOsResult set_read_only(const std::string& path, bool read_only);
// Gives the file these permission bits (0600: the owner's alone); links followed.
TOsResult set_permissions(const std::string& path, unsigned mode);

TOsResult remove_file(const std::string& path);
// Removes a folder with everything in it. Links inside are removed, never followed; a
// read-only file stops nothing else but leaves its folder in place, and the result says so.
TOsResult remove_tree(const std::string& path);
// The same, each regular file first handed to before_file by its path (an erase that
// overwrites it, say); what it leaves is removed.
using TBeforeRemoval = std::function<void(const std::string& path)>;
TOsResult remove_tree_with(const std::string& path, const TBeforeRemoval& before_file);
TOsResult remove_empty_folder(const std::string& path);
// Gives the owner back the right to read and write a file (and to open a folder) when it
// belongs to this user; a link, or a file of another user, is left alone and refused.
TOsResult add_owner_rights(const std::string& path);
// Makes one folder with this mode; its parent must exist, and an existing name fails with
// ERROR_ALREADY_EXISTS.
TOsResult make_one_folder(const std::string& path, unsigned mode = 0777);
// Makes the folder and any missing parents.
TOsResult make_folders(const std::string& path, unsigned mode = 0777);
// A new private folder (0700) named prefix + random letters, inside `parent`.
TOsResult make_private_folder(const std::string& parent, const std::string& prefix, std::string& made);
// A new empty file readable by its owner only, for content that will fill it under a work
// name before it gets its own; fails with ERROR_ALREADY_EXISTS when the name is taken.
TOsResult make_private_file(const std::string& path);

// Whether this user can write into the folder, as the disk itself answers (a read-only
// mount, a full disk, a folder of another user): a nameless file made there and dropped, or,
// on a disk that makes none, a file of the program's own name removed at once.
TOsResult try_writing_into(const std::string& folder);

// Never replaces `to`: fails with ERROR_ALREADY_EXISTS when it exists. Across file systems
// the file is copied (then flushed) and the original removed.
TOsResult rename_no_replace(const std::string& from, const std::string& to);
// Copies a regular file byte for byte to a new name, with its times and mode (the owner's
// alone for a file of keys or records); fails with
// ERROR_ALREADY_EXISTS when `to` exists.
TOsResult copy_to_new_file(const std::string& from, const std::string& to);
TOsResult truncate_file(const std::string& path, int64_t length);
// Flushes a folder's entries (names made, moved or removed in it) to the disk: until then a
// power cut can undo a rename that has already returned.
TOsResult sync_dir(const std::string& folder);
// The same for the folder that holds path.
TOsResult sync_dir_of(const std::string& path);
// Sets a file's last-access and last-modification times (nanoseconds since 1970, as
// file_info gives them; links followed).
TOsResult set_file_times(const std::string& path, int64_t atime_ns, int64_t mtime_ns);

} // namespace plat::os

#pragma once

#include <cstdint>
#include <string>

#include "platform/os/file.h"
#include "platform/os/folder_handle.h"
#include "platform/os/last_error.h"

// The one walk of the layer that removes a folder tree: a tree delete, an erase and the removal
// of an unpacking's private folder all go through it. Every folder is opened from the folder
// that holds it, by descriptor and never through a symbolic link, and is seen to be the very
// entry that was listed before anything in it is touched: a name swapped for a link meanwhile
// leads nowhere. Depth first: everything in a folder is settled before the folder itself goes.
// A link is an entry like any other; what it points at is never reached.
namespace plat::os {

enum class TEntryKind {
    Folder,
    File,  // a regular file
    Link,  // a symbolic link
    Other, // a FIFO, a device or a socket
};

// An entry of a folder held open, as it was when it was met.
struct TFolderEntry {
    int folder_fd = -1; // the folder that holds it
    std::string name;   // its name there, as its own bytes
    std::string shown;  // its path, for messages
    TEntryKind kind = TEntryKind::Other;
    TEntryId id;
    bool read_only = false; // its owner write bit is clear
    bool own = false;       // it belongs to this user
    uint64_t names = 0;     // its hard links
    int64_t size = 0;
};

// The entry `name` of the folder open as folder_fd, not following a link; a missing one fails
// with ERROR_FILE_NOT_FOUND.
[[nodiscard]] TOsResult entry_at(int folder_fd, const std::string& name, const std::string& shown, TFolderEntry& entry);

// Opens the regular file `entry` names for reading and writing, never through a link, and only
// when it is still that file; `names` gets its hard links as counted now, through the very
// descriptor opened.
[[nodiscard]] TOsResult open_same_file(const TFolderEntry& entry, TFile& file, uint64_t& names);

// What becomes of an entry that is no folder.
enum class TWalkAnswer {
    Remove,  // the walk removes it
    Removed, // the visitor has removed it
    Keep,    // it stays, and so does its folder
    Failed,  // the visitor could not settle it
};

// What the walk itself could not do.
enum class TWalkFailure {
    Open,         // open or list a folder, or it was no longer the entry listed
    RemoveFile,   // remove an entry the visitor left to it
    RemoveFolder, // remove a folder once its entries were settled
    Visitor,      // the visitor answered Failed
};

class TWalkVisitor {
public:
    virtual ~TWalkVisitor() = default;
    // An entry that is no folder, met inside the walk; `why` says what went wrong on Failed.
    virtual TWalkAnswer entry(const TFolderEntry& entry, TOsResult& why) = 0;
    // Told of each failure; true goes on with the other entries (the folder that holds this
    // one then stays), false ends the walk here.
    virtual bool failed(const TFolderEntry& entry, TWalkFailure what, const TOsResult& why) = 0;
};

// Walks everything inside the folder open as folder_fd (which stays open and stays), shown as
// `shown`; the first failure, if any.
[[nodiscard]] TOsResult walk_at(int folder_fd, const std::string& shown, TWalkVisitor& visitor);
// Walks the entry itself: a folder with everything in it and then the folder, anything else as
// the visitor answers.
[[nodiscard]] TOsResult walk_entry(const TFolderEntry& entry, TWalkVisitor& visitor);

} // namespace plat::os

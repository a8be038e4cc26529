#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/folder_handle.h"
#include "platform/os/owned_fd.h"

// A file that packing listed, opened again only when the archive is written. It is reached from
// the folder packed, one part at a time and never through a link, and read only while it is the
// very file that was listed (the same device and inode, a regular file of the size seen then):
// a sub-folder that another user swaps for a link between the listing and the writing leads
// nowhere, and nothing from elsewhere is packed under a listed name.
namespace plat::zip {

struct TListedFile {
    std::shared_ptr<const plat::os::TFolderHandle> root; // the folder packed; null: `relative` is a path
    std::string relative;                                // below root, parts joined with '/'
    std::string shown;                                   // its path, for messages
    plat::os::TEntryId id;
    uint64_t size = 0;
};

// Why a listed file could not be opened: `what` goes in front of its path in the message, and
// `error` is the system's errno (a link on the way is refused as too many levels of links), 0
// when a file is there but no longer the one listed.
struct TListedOpen {
    plat::os::TOwnedFd fd; // the file, when it opened
    int error = 0;
    const char* what = "";
    bool changed = false; // the archive library's "changed" rather than "cannot open"
};

// Opens the file for reading (O_NONBLOCK: a FIFO put in its place is never waited on).
TListedOpen open_listed(const TListedFile& file);

} // namespace plat::zip

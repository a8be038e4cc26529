#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

// What the packing of a folder takes and what it leaves where it is. Only regular files and
// folders go into an archive; links, FIFOs, sockets and devices stay out, and so would a name
// that unpacking would not give back byte for byte. The user is told about each one before
// anything is erased, and an erase after packing removes only what was packed.
namespace plat::zip {

enum class TLeftOutKind { Link, Fifo, Socket, Device, Name };

struct TLeftOut {
    std::string path; // below the packed folder, parts joined with '/'
    TLeftOutKind kind = TLeftOutKind::Link;
};

// A file or folder that went into the archive, as it was when it was read: what is erased
// afterwards must still be that file.
struct TPackedItem {
    std::string path; // below the packed folder, parts joined with '/'
    bool folder = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t mtime = 0;
    long mtime_ns = 0;
};

struct TPackReport {
    std::vector<TPackedItem> packed; // in packing order: a folder before what it holds
    std::vector<TLeftOut> left_out;
};

// The words for the kind of an entry left out, as the user reads them: "link", "FIFO"...
const char* left_out_words(TLeftOutKind kind);

// Why a folder entry of the given lstat mode and name cannot be packed; false when it can.
bool left_out_kind(mode_t mode, const std::string& name, TLeftOutKind& kind);

// Everything below folder that packing would leave out, in packing order. Folders that
// cannot be read are not looked into; packing then fails on them itself.
std::vector<TLeftOut> entries_left_out(const std::string& folder);

} // namespace plat::zip

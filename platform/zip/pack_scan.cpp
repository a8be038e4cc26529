#include "platform/zip/pack_scan.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/os/folder_listing.h"
#include "platform/zip/entry_names.h"

namespace plat::zip {

namespace {

// The entry names of the folder in name order, the order packing takes them in; none when it
// cannot be listed whole, which the packing then fails on, naming it.
std::vector<std::string> sorted_names(const std::string& folder) {
    std::vector<std::string> names;
    if (!plat::os::list_names(folder, names))
        return {};
    std::sort(names.begin(), names.end());
    return names;
}

void scan(const std::string& folder, const std::string& prefix, std::vector<TLeftOut>& out) {
    for (const std::string& name : sorted_names(folder)) {
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        TLeftOutKind kind;
        if (left_out_kind(st.st_mode, name, kind))
            out.push_back({prefix + name, kind});
        else if (S_ISDIR(st.st_mode))
            scan(path, prefix + name + "/", out);
    }
}

} // namespace

const char* left_out_words(TLeftOutKind kind) {
    switch (kind) {
    case TLeftOutKind::Link: return "link";
    case TLeftOutKind::Fifo: return "FIFO";
    case TLeftOutKind::Socket: return "socket";
    case TLeftOutKind::Device: return "device";
    case TLeftOutKind::Name: return "name that would not come back as it is";
    }
    return "";
}

bool left_out_kind(mode_t mode, const std::string& name, TLeftOutKind& kind) {
    if (S_ISLNK(mode))
        kind = TLeftOutKind::Link;
    else if (S_ISFIFO(mode))
        kind = TLeftOutKind::Fifo;
    else if (S_ISSOCK(mode))
        kind = TLeftOutKind::Socket;
    else if (!S_ISDIR(mode) && !S_ISREG(mode))
        kind = TLeftOutKind::Device;
    else {
        // Archives made here are read with '/' as the only separator; a name comes back when
        // it is a single part of its own.
        std::vector<std::string> parts;
        std::string why;
        if (confined_parts(name, parts, why, false) && parts.size() == 1 && parts[0] == name)
            return false;
        kind = TLeftOutKind::Name;
    }
    return true;
}

std::vector<TLeftOut> entries_left_out(const std::string& folder) {
    std::vector<TLeftOut> out;
    scan(folder, "", out);
    return out;
}

} // namespace plat::zip

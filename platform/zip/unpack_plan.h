#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/zip/zip_file.h"

namespace plat::zip {

// One file or folder that an extraction makes below its folder (node 0, the root).
struct TUnpackNode {
    uint32_t parent = 0;
    uint32_t depth = 0; // parts below the root
    std::string name;
    bool folder = true;
    int64_t entry = -1;      // the entry that names it; -1 for a folder that only other paths imply
    uint64_t reached_by = 0; // the entry whose path first reached it
    size_t length = 0;       // bytes of its path below the root
    bool left_out = false;   // the disk could not hold its name (or its folder's)
};

// The tree of everything an archive unpacks to, each folder once however many entries lie
// below it, judged whole before anything is written: a name part or a path longer than the
// system takes, an entry stored twice, a name that is a file in one entry and a folder in
// another.
class TUnpackPlan {
public:
    // root_length: the bytes of the path that every entry's path is written under, its '/'
    // included; name_max: the longest name part the file system takes there.
    TUnpackPlan(size_t root_length, size_t name_max);

    // Adds the entry of that index with its path parts; an empty result when it fits, else
    // why not, worded to follow "refused ".
    std::string Add(uint64_t index, const TZipEntry& entry, const std::vector<std::string>& parts);

    const std::vector<TUnpackNode>& Nodes() const { return nodeS; }
    // Every node but the root, each folder before what it holds, names in byte order; what
    // was left out is not in it.
    std::vector<uint32_t> PreOrder() const;
    // The node is not unpacked, and neither is anything below it.
    void LeaveOut(uint32_t node) { nodeS[node].left_out = true; }
    // The node's path below the root.
    std::string PathOf(uint32_t node) const;

private:
    uint32_t Child(uint32_t parent, const std::string& name, uint64_t index);

    size_t root_lengtH;
    size_t name_maX;
    std::vector<TUnpackNode> nodeS;
    std::map<std::pair<uint32_t, std::string>, uint32_t> childreN;
};

// An entry name shortened for a message: a path thousands of bytes long says nothing more
// than its beginning does.
std::string shown_name(const std::string& name);

} // namespace plat::zip

/*
 * Turns the path parts of archive entries into one tree and hands it back as an ordered walk and
 * as paths. Nodes lie in a vector and refer to each other by index, while a map keyed by parent
 * and name finds a node made earlier. A refused entry leaves the nodes it had already made in the
 * tree, so a plan is of use only when every Add succeeded.
 */
#include "platform/zip/unpack_plan.h"

#include <climits>

namespace plat::zip {

namespace {

constexpr size_t SHOWN_NAME_BYTES = 160;

} // namespace

TUnpackPlan::TUnpackPlan(size_t root_length, size_t name_max) : root_lengtH(root_length), name_maX(name_max) {
    nodeS.push_back({});
}

uint32_t TUnpackPlan::Child(uint32_t parent, const std::string& name, uint64_t index) {
    const auto [at, fresh] = childreN.try_emplace({parent, name}, static_cast<uint32_t>(nodeS.size()));
    if (fresh) {
        const TUnpackNode& up = nodeS[parent];
        // The new node is built from `up` before push_back can move the vector. "b.txt" in a
        // top-level "docs" gets length 4 + 1 + 5 = 10.
        nodeS.push_back({parent, up.depth + 1, name, true, -1, index, up.length + (parent ? 1 : 0) + name.size()});
    }
    return at->second;
}

std::string TUnpackPlan::Add(uint64_t index, const TZipEntry& entry, const std::vector<std::string>& parts) {
    uint32_t node = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].size() > name_maX)
            return "entry with a name longer than the file system takes";
        node = Child(node, parts[k], index);
        // Paths are handed to the system whole later on (to set times and modes, to erase):
        // one it cannot take is refused now rather than half unpacked.
        if (root_lengtH + nodeS[node].length >= PATH_MAX)
            return "entry with a path longer than the system takes";
        const bool last = k + 1 == parts.size();
        if (!last && !nodeS[node].folder)
            return "entry stored both as a file and as a folder";
    }
    TUnpackNode& n = nodeS[node];
    // Only a folder entry may come again for the same folder; the later index then replaces the
    // earlier.
    if (n.entry >= 0 && !(n.folder && entry.is_folder))
        return "entry stored twice";
    // A node first reached by another entry's path already serves as a folder, so "a" as a file
    // after "a/b" is refused.
    if (n.entry < 0 && n.reached_by != index && !entry.is_folder)
        return "entry stored both as a file and as a folder";
    n.entry = static_cast<int64_t>(index);
    n.folder = entry.is_folder;
    return {};
}

std::vector<uint32_t> TUnpackPlan::PreOrder() const {
    std::vector<uint32_t> order;
    order.reserve(nodeS.size() - 1);
    std::vector<uint32_t> stack{0};
    std::vector<uint32_t> children;
    while (!stack.empty()) {
        const uint32_t node = stack.back();
        stack.pop_back();
        if (node != 0)
            order.push_back(node);
        children.clear();
        // Keys sort by parent, then name, so a folder's children lie side by side. A left-out
        // child is never pushed, which drops its whole subtree.
        for (auto at = childreN.lower_bound({node, std::string()}); at != childreN.end() && at->first.first == node;
             ++at)
            if (!nodeS[at->second].left_out)
                children.push_back(at->second);
        // Pushed in reverse, so that the first name is popped first.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return order;
}

std::string TUnpackPlan::PathOf(uint32_t node) const {
    std::string path(nodeS[node].length, '\0');
    for (uint32_t at = node; at != 0; at = nodeS[at].parent) {
        const TUnpackNode& n = nodeS[at];
        // Filled from the end: in "docs/b.txt" the name starts at 10 - 5 = 5, and the slash goes
        // to 4.
        const size_t start = n.length - n.name.size();
        path.replace(start, n.name.size(), n.name);
        if (start > 0)
            path[start - 1] = '/';
    }
    return path;
}

std::string shown_name(const std::string& name) {
    if (name.size() <= SHOWN_NAME_BYTES)
        return name;
    // The byte at `cut` is the first one dropped: a character in bytes 159 to 161 moves the cut
    // back to 159.
    size_t cut = SHOWN_NAME_BYTES;
    // Never in the middle of a character: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "...";
}

} // namespace plat::zip

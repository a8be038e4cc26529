#include "platform/zip/unheld_names.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include "platform/os/utf.h"

namespace plat::zip {

namespace {

// The lower case of the letters that have one in the alphabets most names are written in;
// enough to make the twins a folding disk sees in the order kept, and to name the first.
char16_t folded(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 0x50);
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return static_cast<char16_t>(c | 1);
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c & 1) != 0)
        return static_cast<char16_t>(c + 1);
    return c;
}

} // namespace

std::string folded_name(const std::string& name) {
    std::u16string text = plat::os::from_utf8(name);
    // Bytes that are not UTF-8 decode to replacement marks, which many names would share.
    if (plat::os::to_utf8(text) != name)
        return name;
    for (char16_t& c : text)
        c = folded(c);
    return plat::os::to_utf8(text);
}

TCaseTwins::TCaseTwins(const TUnpackPlan& tree) : pronE(tree.Nodes().size(), false), firsT(tree.Nodes().size(), -1) {
    std::map<std::pair<uint32_t, std::string>, uint32_t> first;
    for (const uint32_t id : tree.PreOrder()) {
        const TUnpackNode& node = tree.Nodes()[id];
        const auto [at, fresh] = first.try_emplace({node.parent, folded_name(node.name)}, id);
        if (!fresh) {
            firsT[id] = at->second;
            pronE[id] = true;
            pronE[at->second] = true;
        }
    }
}

bool TUnheldTally::WithFolder(uint32_t node) {
    if (!treE.Nodes()[treE.Nodes()[node].parent].left_out)
        return false;
    treE.LeaveOut(node);
    return true;
}

bool TUnheldTally::Take(uint32_t node, int parent, int err) {
    // Nothing but this unpacking makes names in its private folder: a name there already is the
    // one a folding disk takes this one for.
    if (err == EEXIST && twinS.Prone(node) && twinS.TwinOf(node) >= 0) {
        Note(node, err, twinS.TwinOf(node));
        return true;
    }
    if (!name_refused(parent, err))
        return false;
    Note(node, err);
    return true;
}

void TUnheldTally::Note(uint32_t node, int err, int64_t twin) {
    treE.LeaveOut(node);
    TUnheldName name{treE.PathOf(node), err, {}};
    if (treE.Nodes()[node].folder)
        name.path += '/';
    if (twin >= 0)
        name.twin = treE.PathOf(static_cast<uint32_t>(twin));
    nameS.push_back(std::move(name));
}

std::vector<TUnheldName> TUnheldTally::Names() const {
    std::vector<TUnheldName> names = nameS;
    std::sort(names.begin(), names.end(), [](const TUnheldName& a, const TUnheldName& b) { return a.path < b.path; });
    return names;
}

} // namespace plat::zip

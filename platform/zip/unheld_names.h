#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/disk_limits.h"
#include "platform/zip/unpack_plan.h"
#include "platform/zip/zip_file.h"

// Names a disk cannot hold (an exFAT or NTFS stick), told by the errno of the create that it
// refused: what the disk can hold is unpacked all the same, and the rest named.
namespace plat::zip {

using plat::os::name_refused;

// The name as a disk that folds case takes it: the letters of the Latin, Greek and Cyrillic
// alphabets in one case; a name that is not UTF-8 as it is.
std::string folded_name(const std::string& name);

// The nodes of an unpacking that share a folded name with another in their folder. Those are
// made in the order of the tree, so that the first is the one a folding disk keeps; a create of
// one of them refused with EEXIST in the private folder, where nothing else is made, is the
// disk taking it for the one made before it.
class TCaseTwins {
public:
    explicit TCaseTwins(const TUnpackPlan& tree);
    bool Prone(uint32_t node) const { return pronE[node]; }
    // The node before this one in its folder with its folded name; -1 when none.
    int64_t TwinOf(uint32_t node) const { return firsT[node]; }

private:
    std::vector<bool> pronE;
    std::vector<int64_t> firsT;
};

// What an unpacking leaves out of its plan as the disk refuses names.
class TUnheldTally {
public:
    explicit TUnheldTally(TUnpackPlan& tree) : treE(tree), twinS(tree) {}
    // Whether the node is to be made by the thread that walks the tree, in its order.
    bool InOrder(uint32_t node) const { return twinS.Prone(node); }
    // Whether the node's folder was left out: the node then goes with it, unnamed.
    bool WithFolder(uint32_t node);
    // Whether the node's create in the folder `parent`, refused with err, was refused for the
    // name: the node is then left out, with what it holds, and named.
    bool Take(uint32_t node, int parent, int err);
    // The node is left out, with what it holds, and named: its create was refused with err.
    void Note(uint32_t node, int err, int64_t twin = -1);
    // Everything named, by path.
    std::vector<TUnheldName> Names() const;

private:
    TUnpackPlan& treE;
    TCaseTwins twinS;
    std::vector<TUnheldName> nameS;
};

} // namespace plat::zip

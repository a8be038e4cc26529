#pragma once

#include <string>
#include <vector>

#include "platform/zip/merge_judge.h"
#include "platform/zip/unpack_plan.h"
#include "platform/zip/zip_file.h"

namespace plat::os {
class TFolderHandle;
} // namespace plat::os

// What a merge of an archive into a folder of the user's would replace there, judged as the
// merge judges it (tree_merge.h), before anything is unpacked: for the question that names
// every file it replaces, and for a folder that cannot take the merge, which is told instead
// of being half merged.
namespace plat::zip {

struct TNamesake {
    std::string path;                  // below the folder, parts parted by '/'; "" for the folder itself
    bool newer = false;                // the folder's copy was changed after the archive's was stored
    bool read_only = false;            // the user's own file without write permission: replaced as well
    TRefusal refused = TRefusal::None; // why the merge cannot replace it, or take anything into it
    bool link = false; // a symbolic link of the user's: the merge replaces the link, not what it leads to
};

// The namesakes in dest of what the plan unpacks, in the order of the plan, and each folder of
// dest that would take an entry but cannot be written to. A failure, with the system's reason,
// when a part of dest cannot be looked at.
TZipResult preview_merge(const TUnpackPlan& plan, const std::vector<TZipEntry>& entries,
                         const plat::os::TFolderHandle& dest, std::vector<TNamesake>& found);

} // namespace plat::zip

#include "platform/zip/private_folder.h"

#include "platform/os/file_ops.h"
#include "platform/os/work_paths.h"

namespace plat::zip {

void discard_tree(const std::string& path, const TDiscardFile& discard) {
    // The layer's one tree walk: by descriptor, never through a link, once over each folder
    // however deep the tree.
    (void)plat::os::remove_tree_with(path, discard);
}

namespace {

constexpr char PREFIX[] = ".zelvane-unzip-";
constexpr size_t RANDOM_LETTERS = 6; // what make_private_folder appends

} // namespace

size_t TPrivateFolder::PathLength(const std::string& parent) {
    return parent.size() + 1 + (sizeof PREFIX - 1) + RANDOM_LETTERS;
}

TZipResult TPrivateFolder::Make(const std::string& parent) {
    std::string made;
    if (plat::os::TOsResult r = plat::os::make_private_folder(parent, PREFIX, made); !r)
        return TZipResult::Fail(r.message);
    patH = made;
    // Known to the journal before a byte goes in: a kill leaves nothing the next start misses.
    plat::os::work_path_made(patH);
    return {};
}

void TPrivateFolder::Remove() {
    if (patH.empty())
        return;
    discard_tree(patH, discarD);
    // Whatever stays (a file the discard could not remove) stays in the journal.
    plat::os::TFileInfo left;
    if (!plat::os::file_info(patH, left, false) || !left.exists)
        plat::os::work_path_gone(patH);
    patH.clear();
}

} // namespace plat::zip

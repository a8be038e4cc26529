#include "platform/zip/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/file_ops.h"
#include "platform/os/work_paths.h"

namespace plat::zip {

void discard_tree(const std::string& path, const TDiscardFile& discard) {
    // By descriptor, never through a link, and once over each folder however deep the tree.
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
    struct stat st;
    if (lstat(patH.c_str(), &st) != 0)
        plat::os::work_path_gone(patH);
    patH.clear();
}

} // namespace plat::zip

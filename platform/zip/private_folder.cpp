#include "platform/zip/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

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

TZipResult TPrivateFolder::MoveOut(const std::vector<std::pair<std::string, std::string>>& moves) {
    for (size_t i = 0; i < moves.size(); ++i) {
        plat::os::TOsResult r = plat::os::rename_no_replace(patH + "/" + moves[i].first, moves[i].second);
        if (r)
            continue;
        for (size_t j = i; j-- > 0;)
            (void)plat::os::rename_no_replace(moves[j].second, patH + "/" + moves[j].first);
        return TZipResult::Fail(
            "cannot move the unpacked " + moves[i].second + " into place: " +
            (r.code == plat::os::ERROR_ALREADY_EXISTS ? std::string("it already exists") : r.message));
    }
    // The new names are on the disk before anyone relies on them (and erases what they came from).
    std::set<std::string> folders;
    for (const auto& move : moves) {
        const size_t slash = move.second.rfind('/');
        folders.insert(slash == std::string::npos ? "." : (slash == 0 ? "/" : move.second.substr(0, slash)));
    }
    for (const std::string& folder : folders)
        if (plat::os::TOsResult r = plat::os::sync_dir(folder); !r)
            return TZipResult::Fail("cannot move the unpacked files into place: " + r.message);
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

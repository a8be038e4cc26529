#include "platform/zip/private_folder.h"

#include <cstdint>

#include "platform/os/file_ops.h"
#include "platform/os/last_error.h"
#include "platform/os/random_bytes.h"
#include "platform/os/work_paths.h"

namespace plat::zip {

void discard_tree(const std::string& path, const TDiscardFile& discard) {
    // The layer's one tree walk: by descriptor, never through a link, once over each folder
    // however deep the tree.
    (void)plat::os::remove_tree_with(path, discard);
}

namespace {

constexpr char PREFIX[] = ".zelvane-unzip-";
constexpr size_t RANDOM_LETTERS = 6;
constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The unpredictable part of a folder's name; false when the kernel gives no random values.
bool random_letters(std::string& letters) {
    letters.clear();
    for (size_t i = 0; i < RANDOM_LETTERS; ++i) {
        uint64_t pick = 0;
        if (!plat::os::kernel_random_below(sizeof LETTERS - 1, pick))
            return false;
        letters += LETTERS[pick];
    }
    return true;
}

} // namespace

size_t TPrivateFolder::PathLength(const std::string& parent) {
    return parent.size() + 1 + (sizeof PREFIX - 1) + RANDOM_LETTERS;
}

TZipResult TPrivateFolder::Make(const std::string& parent) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string letters;
        if (!random_letters(letters))
            return TZipResult::Fail("cannot make a private folder in " + parent + ": no random values");
        const std::string candidate = parent + "/" + PREFIX + letters;
        // In the journal before it exists, and known as made before a byte goes in: a kill at
        // any moment leaves nothing the next start misses.
        plat::os::work_path_noted(candidate);
        const plat::os::TOsResult made = plat::os::make_one_folder(candidate, 0700);
        if (made) {
            patH = candidate;
            plat::os::work_path_made(patH);
            return {};
        }
        plat::os::work_path_gone(candidate);
        if (made.code != plat::os::ERROR_ALREADY_EXISTS)
            return TZipResult::Fail("cannot make a private folder in " + parent + ": " +
                                    plat::os::last_error_text(made.code));
    }
    return TZipResult::Fail("cannot make a private folder in " + parent + ": every name tried was taken");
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

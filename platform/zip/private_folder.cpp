#include "platform/zip/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/os/file_faults.h"
#include "platform/os/folder_walk.h"
#include "platform/os/last_error.h"
#include "platform/os/random_bytes.h"
#include "platform/os/work_paths.h"

namespace plat::zip {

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

// Everything in an unpacking's own folder goes: it is all unpacked text of this run's. A file
// made read-only by its stored bits gets its write bit back first, or the erase could not
// overwrite it.
class TDiscardWalk : public plat::os::TWalkVisitor {
public:
    explicit TDiscardWalk(const TDiscardEntry& discard) : discarD(discard) {}

    plat::os::TWalkAnswer entry(const plat::os::TFolderEntry& entry, plat::os::TOsResult&) override {
        if (entry.kind == plat::os::TEntryKind::File) {
            if (entry.read_only && entry.own)
                (void)::fchmodat(entry.folder_fd, entry.name.c_str(), S_IRUSR | S_IWUSR, 0);
            if (discarD) {
                plat::os::TFolderEntry writable = entry;
                writable.read_only = false;
                discarD(writable);
            }
        }
        return plat::os::TWalkAnswer::Remove;
    }
    bool failed(const plat::os::TFolderEntry&, plat::os::TWalkFailure, const plat::os::TOsResult&) override {
        whole = false;
        return true;
    }

    bool whole = true;

private:
    const TDiscardEntry& discarD;
};

} // namespace

bool discard_contents(int folder_fd, const std::string& shown, const TDiscardEntry& discard) {
    TDiscardWalk walk(discard);
    return plat::os::walk_at(folder_fd, shown, walk) && walk.whole;
}

bool discard_entry(const plat::os::TFolderEntry& entry, const TDiscardEntry& discard) {
    TDiscardWalk walk(discard);
    return plat::os::walk_entry(entry, walk) && walk.whole;
}

size_t TPrivateFolder::PathLength(const std::string& parent) {
    return parent.size() + 1 + (sizeof PREFIX - 1) + RANDOM_LETTERS;
}

TZipResult TPrivateFolder::Make(const plat::os::TFolderHandle& parent, bool* modes_kept) {
    Remove();
    // A descriptor of the parent's own: the folder made is removed through it, whatever becomes
    // of the caller's.
    if (plat::os::TOsResult r = parenT.open_in(parent.fd(), ".", parent.path()); !r)
        return TZipResult::Fail("cannot make a private folder in " + parent.path() + ": " + r.message);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string letters;
        if (!random_letters(letters))
            return TZipResult::Fail("cannot make a private folder in " + parent.path() + ": no random values");
        const std::string name = PREFIX + letters;
        const std::string shown = parent.shown(name);
        // In the journal before it exists, and known by its device and inode before a byte
        // goes in: a kill at any moment leaves nothing the next start misses.
        plat::os::work_path_noted(shown);
        const plat::os::TOsResult made = parent.make_own_folder(name, helD, modes_kept);
        if (made) {
            namE = name;
            iD = helD.id();
            plat::os::work_path_named(shown, iD.device, iD.inode);
            plat::os::swap_point(plat::os::TSwapPoint::WorkFolderMade, shown);
            return {};
        }
        plat::os::work_path_gone(shown);
        if (made.code != plat::os::ERROR_ALREADY_EXISTS)
            return TZipResult::Fail("cannot make a private folder in " + parent.path() + ": " + made.message);
    }
    return TZipResult::Fail("cannot make a private folder in " + parent.path() + ": every name tried was taken");
}

void TPrivateFolder::Keep() {
    helD.close();
    parenT.close();
}

void TPrivateFolder::Remove() {
    if (!helD.is_open()) {
        parenT.close();
        return;
    }
    const std::string shown = helD.path();
    const bool emptied = discard_contents(helD.fd(), shown, discarD);
    // Only the folder made goes: a name swapped meanwhile is left as it is, and what was
    // unpacked is gone from the folder all the same, wherever its name went.
    plat::os::TEntryId now;
    const bool ours = parenT.entry(namE, now) && now == iD;
    const bool removed = emptied && ours && parenT.remove_empty_known(namE, iD);
    // Whatever stays under the name (a file the discard could not remove) stays in the journal.
    if (removed || (emptied && !ours))
        plat::os::work_path_gone(shown);
    helD.close();
    parenT.close();
}

} // namespace plat::zip

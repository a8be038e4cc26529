#pragma once

// Secure erase: what must not stay readable on disk (a source after encryption, temporary
// archives, plain private keys, decrypted copies opened for viewing) is overwritten in place
// with random bytes, given a random name as long as its own, and only then unlinked. Folders
// are emptied from the deepest entries up before they go themselves.
//
// Symbolic links, FIFOs and devices are never opened or followed: a link given as the path is
// refused before anything else is looked at, and inside a folder such entries are left alone
// (the folder then cannot be removed, and the erase reports it). Folders are walked by
// descriptor, so a name swapped for a link while the erase runs leads nowhere either.
//
// A file of more than one name (a hard link) is never overwritten: its contents belong to its
// other names as much as to this one. Only the name being erased is removed, and the result
// says so. Names are used as their own bytes; a message shows one that is no UTF-8 as it is.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TString;

namespace plat::os {
struct TFolderEntry;
class TFolderHandle;
} // namespace plat::os

// Overwrite blocks are this large, so memory use does not grow with the file.
inline constexpr int ERASE_BLOCK = 16384;
// Random names tried before a rename that keeps failing ends the erase.
inline constexpr int ERASE_RENAME_TRIES = 64;

// The words a result gives a name of which only the name went, its file having another.
inline constexpr char16_t CONTENTS_KEPT_WORDS[] =
    u"only this name was removed: its contents stay under another name of the same file";

// How an erase ended.
enum class TEraseResult {
    Erased,       // overwritten and gone, every file of it
    ContentsKept, // every name is gone, but a file had another name outside what was erased:
                  // its contents were left whole for that name
    Failed,       // something stays under its own name (reported)
};

// Erases the file, or the folder with everything in it; true when everything is gone (not so
// when a file of it keeps its contents for another name). When a file was overwritten but its
// removal failed, left_over (if given) gets the name it stays under; that name is in the work
// journal, so that the next start removes it.
[[nodiscard]] bool erase_file(TString& path, TString* left_over = nullptr);
// The same on the path's own bytes, so a name that is no UTF-8 is erased like any other, with
// the detail of how it ended; left_over as for erase_file.
[[nodiscard]] TEraseResult erase_path(const std::string& path, std::string* left_over = nullptr);
// Erases the file or folder `entry` names in the folder it was met in, which is held by its
// descriptor: it is reached by that folder and its name, never by a path that could lead
// elsewhere meanwhile. left_over as for erase_path.
[[nodiscard]] TEraseResult erase_entry_in(const plat::os::TFolderEntry& entry, std::string* left_over = nullptr);
// Erases every entry of the folder, then the folder; appends '/' to path when it has none.
[[nodiscard]] bool erase_folder(TString& path);

// While one lives, a file this thread erases does not wait for the disk on its own: once
// overwritten it goes, under a random name noted in the work journal as any erase's, into the
// holding folder (a folder of its disk that stays until the flush), and waits there. The flush
// has the disk take every overwrite at once; only then do their names go. A kill before it
// leaves each of them to the next start, which erases it again. The erase of many small files
// (what a cut-off unpacking left) waits for the disk once instead of once per file.
class TEraseFlushBatch {
public:
    explicit TEraseFlushBatch(const plat::os::TFolderHandle& holding);
    ~TEraseFlushBatch(); // flushes what it still holds
    TEraseFlushBatch(const TEraseFlushBatch&) = delete;
    TEraseFlushBatch& operator=(const TEraseFlushBatch&) = delete;

    // The one flush, then the names go. False when the disk did not confirm the flush, or a
    // name could not go: what is left stays, in the journal, for the next start (reported).
    bool flush();
    // For the erase itself: the overwritten file `entry` names goes into the holding folder.
    // False when no name there could be had for it (another disk, every short name it could
    // take held already): its overwrite is on the disk then, and the erase removes it at once.
    [[nodiscard]] bool hold(const plat::os::TFolderEntry& entry);

private:
    const plat::os::TFolderHandle& holding_;
    std::vector<std::pair<std::string, std::pair<uint64_t, uint64_t>>> held_; // its name there, its identity
    TEraseFlushBatch* outer_;
};

// Erases the entry at path (not followed) only when it is the one the work journal knows: the
// same device and inode, a file or a folder, and the user's own. Anything else at that name
// (a link above all) is left alone.
[[nodiscard]] bool erase_known(const std::string& path, uint64_t device, uint64_t inode, TString* left_over = nullptr);
// The last resort after an erase that stopped part-way: removes what is left at path, without
// overwriting and without following a link, when it is still the entry of that device and
// inode and a file or folder (any entry when `device` and `inode` are both 0). True when
// nothing is left.
bool discard_left(const std::string& path, uint64_t device = 0, uint64_t inode = 0);

#pragma once

#include <string>
#include <utility>

#include "platform/os/folder_handle.h"
#include "platform/zip/zip_file.h"

namespace plat::zip {

// A new folder of mode 0700 with an unpredictable name, for unpacking where nobody else can see
// or change the files until they are complete. It is made in a folder held by its descriptor and
// held by its own from then on: what is written goes into the very folder made, whatever another
// user who may write into the parent does to its name meanwhile. Unless its contents have been
// moved out, it is removed with everything in it when it goes out of scope.
class TPrivateFolder {
public:
    explicit TPrivateFolder(TDiscardEntry discard) : discarD(std::move(discard)) {}
    ~TPrivateFolder() { Remove(); }
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    // Makes the folder in parent, holding a descriptor of parent's of its own for as long as it
    // holds the folder made. `modes_kept` (when given) is false on a disk that keeps no
    // permissions, where nobody can be kept out.
    TZipResult Make(const plat::os::TFolderHandle& parent, bool* modes_kept = nullptr);
    // The length of the path that Make gives a folder made in parent.
    static size_t PathLength(const std::string& parent);
    const std::string& Path() const { return helD.path(); }
    const plat::os::TFolderHandle& Held() const { return helD; }

    // Removes what is left in the folder, by its descriptor (files go through the discard
    // function), and the folder itself while its name is still the folder made.
    void Remove();
    // Leaves the folder and what it holds where they are, named in the journal for the next
    // start: it holds what the user had, which must not go with it.
    void Keep();

private:
    TDiscardEntry discarD;
    plat::os::TFolderHandle parenT;
    plat::os::TFolderHandle helD;
    std::string namE;
    plat::os::TEntryId iD;
};

// Removes everything inside the folder held open as folder_fd (shown as `shown` in messages),
// never following a link; regular files go through discard first when one is given, a read-only
// one of this user's given back its write bit for it. False when something stays.
bool discard_contents(int folder_fd, const std::string& shown, const TDiscardEntry& discard);
// The same for one entry met in a folder held: a file, or a folder with everything in it.
bool discard_entry(const plat::os::TFolderEntry& entry, const TDiscardEntry& discard);

} // namespace plat::zip

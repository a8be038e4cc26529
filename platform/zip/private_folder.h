#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/zip/zip_file.h"

namespace plat::zip {

// A new folder of mode 0700 with an unpredictable name, for unpacking where nobody else can see
// or change the files until they are complete. Unless its contents have been moved out, it is
// removed with everything in it when it goes out of scope.
class TPrivateFolder {
public:
    explicit TPrivateFolder(TDiscardFile discard) : discarD(std::move(discard)) {}
    ~TPrivateFolder() { Remove(); }
    TPrivateFolder(const TPrivateFolder&) = delete;
    TPrivateFolder& operator=(const TPrivateFolder&) = delete;

    TZipResult Make(const std::string& parent);
    // The length of the path that Make gives a folder made in parent.
    static size_t PathLength(const std::string& parent);
    const std::string& Path() const { return patH; }

    // Removes the folder and what is left in it; files go through the discard function.
    void Remove();

private:
    TDiscardFile discarD;
    std::string patH;
};

// Removes path and, for a folder, everything below it without following links; regular files
// go through discard when one is given.
void discard_tree(const std::string& path, const TDiscardFile& discard);

} // namespace plat::zip

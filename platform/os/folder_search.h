#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/last_error.h"

// Listing a folder by a wildcard pattern, as the system's search records did. The pattern is
// a folder and a name pattern ("/data/*.phf", "/home/u/*"): '*' matches any run of
// characters, '?' one character, ASCII case is ignored and names come back in their real
// case, in a fixed order (case-blind, then bytewise). "*.*" matches every name, "x.*" also
// "x", and a pattern ending in '.' matches names without one. Only files and folders are
// listed: links, FIFOs and devices are skipped, and so are "." and "..".
namespace plat::os {

bool wildcard_match(std::string_view pattern, std::string_view name);

struct TSearchRec {
    std::string Name;  // without its folder
    unsigned Attr = 0; // FILE_ATTRIBUTE_* bits
    int64_t Size = 0;
    int64_t Time = 0; // modification time, seconds since 1970
};

class TFolderSearch {
public:
    // The first match. Fails with ERROR_FILE_NOT_FOUND when nothing matches,
    // ERROR_PATH_NOT_FOUND when the folder is missing, and with the system's own reason,
    // naming the folder, when it cannot be read to its end: then nothing is found at all.
    TOsResult first(const std::string& pattern, TSearchRec& rec);
    // The next match; false (ERROR_NO_MORE_FILES) when there is none.
    bool next(TSearchRec& rec);
    void close();
    bool is_open() const { return open_; }
    const std::string& folder() const { return folder_; }

private:
    std::vector<TSearchRec> matches_;
    size_t at_ = 0;
    bool open_ = false;
    std::string folder_;
};

// Every match of a pattern at once; failures as for TFolderSearch::first.
TOsResult list_folder(const std::string& pattern, std::vector<TSearchRec>& found);
// Every name in a folder, links and other special files included (not "." and ".."), in
// the same order as list_folder; for a caller that must see what it would otherwise miss.
TOsResult folder_names(const std::string& folder, std::vector<std::string>& names);

} // namespace plat::os

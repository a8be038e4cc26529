#pragma once

// Where each entry of an archive lies, read from the archive's own directories rather than the
// library's view: entries whose bytes overlap let a small archive unpack to many times its
// size (every entry inflating the same data again), and no archive maker writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"

namespace plat::zip {

// An entry as the central directory gives it, in the directory's order, which is the
// library's order of the entries too.
struct TEntryPlace {
    uint64_t local_at = 0; // where its local header begins
    uint64_t packed = 0;   // the size of its data as stored
    std::string name;      // the name's bytes as stored
};

// Every entry's place; false when the directory cannot be read.
bool entry_places(const TZipReadSource& archive, std::vector<TEntryPlace>& places);
// Where the entry's data begins: behind its local header, which must be one and carry the
// same name, and that header's own extra field. False when it does not, or when the data
// would reach past the archive's end.
bool entry_data_at(const TZipReadSource& archive, const TEntryPlace& place, uint64_t& data_at);

// Fails, naming `label`, when an entry begins before the one in front of it has ended, or
// when the central directory cannot be read.
TZipResult check_entries_apart(const TZipReadSource& archive, const std::string& label);

} // namespace plat::zip

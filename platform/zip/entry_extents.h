#pragma once

// Where each entry of an archive lies, read from the archive's own directories rather than the
// library's view: entries whose bytes overlap let a small archive unpack to many times its
// size (every entry inflating the same data again), and no archive maker writes them.

#include <string>

#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"

namespace plat::zip {

// Fails, naming `label`, when an entry begins before the one in front of it has ended, or
// when the central directory cannot be read.
TZipResult check_entries_apart(const TZipReadSource& archive, const std::string& label);

} // namespace plat::zip

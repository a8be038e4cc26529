#pragma once

// Shared by the archive class's own sources only: the library's handle of an open archive.
#include <zip.h>

namespace plat::zip {

class TArchiveStore;
struct TZipReadSource;

struct TZipHandle {
    zip_t* archive = nullptr;
};

// The library's sources over a store being written and over the caller's archive; the
// source frees its own state when the library frees it.
zip_source_t* make_store_source(TArchiveStore& store, zip_error_t* error);
zip_source_t* make_read_source(const TZipReadSource& source, zip_error_t* error);

} // namespace plat::zip

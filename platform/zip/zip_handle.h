#pragma once

// Shared by the archive class's own sources only: the library's handle of an open archive.
#include <zip.h>

namespace plat::zip {

struct TZipHandle {
    zip_t* archive = nullptr;
};

} // namespace plat::zip

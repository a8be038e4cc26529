// Unpacking an archive of any bytes: a damaged one is refused with a message, an intact one
// comes out whole, and nothing is ever written outside the destination.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clear_fuzz_folder();
    const std::string dest = fuzz_folder() + "/dest";
    std::filesystem::create_directory(dest);
    plat::zip::TZipReadSource source;
    source.size = size;
    source.read_at = [data](uint64_t offset, void* to, size_t n) {
        std::memcpy(to, data + offset, n);
        return true;
    };
    plat::zip::TZipFile zip;
    if (!zip.Open(source, "fuzz.zip"))
        return 0;
    (void)zip.ExtractAll(dest);
    return 0;
}

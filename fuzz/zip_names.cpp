// The ZIP entry names: every name is confined below the destination or refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/zip/entry_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz_folder(); // nothing is written, but nothing could be anywhere else either
    const std::string name(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::string why;
    if (!plat::zip::confined_parts(name, parts, why))
        return 0;
    for (const std::string& part : parts)
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            std::abort();
    (void)plat::zip::join_parts(parts, parts.size());
    return 0;
}

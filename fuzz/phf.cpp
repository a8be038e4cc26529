// The record-file (".phf") header reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_support.h"
#include "records/phf_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    (void)phf_fuzz(std::span<const uint8_t>(data, size));
    return 0;
}

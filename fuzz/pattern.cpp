// The pattern expander of compressed texts.
#include <cstddef>
#include <cstdint>

#include "crypto/compress/text_compress.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    TString text;
    for (size_t i = 0; i < size; ++i)
        text << static_cast<char16_t>(data[i]);
    (void)decompress_text(text);
    return 0;
}

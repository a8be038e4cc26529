// The pattern expander of compressed texts. Invariant: a text that does not expand stays as
// it was; one that does gives a text that the program's own compressor packs again into a
// form that expands to the same text.
#include <cstddef>
#include <cstdint>

#include "crypto/compress/text_compress.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    TString text;
    for (size_t i = 0; i < size; ++i)
        text << static_cast<char16_t>(data[i]);
    const TString given(text);
    if (!decompress_text(text)) {
        FUZZ_CHECK(text == given);
        return 0;
    }
    const TString expanded(text);
    int saved = 0;
    const char packed = compress_text(text, '1', &saved);
    FUZZ_CHECK(packed != 'E');
    if (packed == '>') {
        FUZZ_CHECK(text == expanded);
        return 0;
    }
    FUZZ_CHECK(saved >= 1 && decompress_text(text));
    FUZZ_CHECK(text == expanded);
    return 0;
}

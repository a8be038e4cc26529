// The text-block reader, under a secret key or (for a public-key header) a checked-in
// private key, which the program has already opened into its memory block.
#include <cstddef>
#include <cstdint>

#include "crypto/textblock/text_block.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    TString text;
    for (size_t i = 0; i < size; ++i)
        text << static_cast<char16_t>(data[i]);
    if (size > 1 && (data[1] == 'A' || data[1] == 'a' || data[1] == 'B' || data[1] == 'b'))
        put_private_key();
    TString key(u"Tr4vel-light#2026"), err;
    (void)decrypt_str(text, key, err);
    return 0;
}

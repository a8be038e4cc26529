// The text-block reader, under a secret key or (for a public-key header) a checked-in
// private key, which the program has already opened into its memory block. Invariant: a
// block that is refused says why and leaves text and key as they were; one that opens gives
// a text that, enciphered again under a secret key, opens to the same text.
#include <cstddef>
#include <cstdint>

#include "crypto/textblock/text_block.h"
#include "fuzz/fuzz_support.h"

namespace {

void check_round_trip(const TString& plain) {
    TString text(plain), key(u"Again-2026!"), err;
    // The writer refuses what would not fit a block; that is its limit, not a fault here.
    if (!encrypt_str(text, key, 'S', true, true, err))
        return;
    TString again(u"Again-2026!");
    FUZZ_CHECK(decrypt_str(text, again, err));
    FUZZ_CHECK(text == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    TString text;
    for (size_t i = 0; i < size; ++i)
        text << static_cast<char16_t>(data[i]);
    if (size > 1 && (data[1] == 'A' || data[1] == 'a' || data[1] == 'B' || data[1] == 'b'))
        put_private_key();
    const TString given(text);
    TString key(u"Tr4vel-light#2026"), err;
    if (!decrypt_str(text, key, err)) {
        FUZZ_CHECK(text == given && key == u"Tr4vel-light#2026");
        FUZZ_CHECK(err.Length() > 0);
        return 0;
    }
    check_round_trip(text);
    return 0;
}

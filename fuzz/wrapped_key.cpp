// The wrapped file key of a public-key text: its part read and opened with a checked-in
// private key.
#include <cstddef>
#include <cstdint>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/wrap/key_wrap.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    static const std::string private_key = fixture_copy("pubkey/pair_821_4093.vkey");
    static const TString priv = wide_path(private_key);
    TString text, key;
    for (size_t i = 0; i < size; ++i)
        text << static_cast<char16_t>(data[i]);
    (void)read_epw(text, priv.Str_ptr(), key);
    return 0;
}

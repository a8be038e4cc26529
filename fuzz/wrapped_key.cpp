// The wrapped file key of a public-key text: its part read and opened with a checked-in
// private key. Invariant: a key that is unwrapped has 9 to 45 characters, and wrapped again
// for the pair's public key it unwraps to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/wrap/key_wrap.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    static const std::string private_key = fixture_copy("pubkey/pair_821_4093.vkey");
    static const std::string public_key = fixture_copy("pubkey/pair_821_4093.bkey");
    static const TString priv = wide_path(private_key), pub = wide_path(public_key);
    TString text, key;
    for (size_t i = 0; i < size; ++i)
        text << static_cast<char16_t>(data[i]);
    const char read = read_epw(text, priv.Str_ptr(), key);
    if (read != 'Y' && read != 'L')
        return 0;
    FUZZ_CHECK(key.Length() >= 9 && key.Length() <= 45);
    TString wrapped, again;
    TString copy(key);
    FUZZ_CHECK(append_epw(copy, wrapped, pub.Str_ptr()) > 0);
    const char reread = read_epw(wrapped, priv.Str_ptr(), again);
    FUZZ_CHECK((reread == 'Y' || reread == 'L') && again == key);
    return 0;
}

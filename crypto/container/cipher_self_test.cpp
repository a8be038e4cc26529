// Developer instrument: the byte cipher under a key gives back what it enciphered.
#include <algorithm>
#include <array>

#include "crypto/bank/random_draws.h"
#include "crypto/charset/character_sets.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/container/container.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int TEST_BYTES = 158;

bool key_bytes_cipher(TString& key) {
    setup_charset(nullptr, 256);
    return init_sym_encoding(key);
}

} // namespace

bool test_sym(TString& key) {
    // The tables it deals and the bytes it deciphers are gone again afterwards.
    const TEngineClear clear;
    if (!key_bytes_cipher(key))
        return false;
    std::array<unsigned char, TEST_BYTES> bytes{};
    // Drawn from the bank as keyed: the same key tests the same bytes.
    random_bytes(bytes.data(), TEST_BYTES);
    const std::array<unsigned char, TEST_BYTES> kept = bytes;
    TString why;
    if (!scramble(bytes.data(), TEST_BYTES, 'E', why) || !key_bytes_cipher(key) ||
        !scramble(bytes.data(), TEST_BYTES, 'D', why)) {
        if (why.Length() > 0)
            test_box(why.Str_ptr());
        return false;
    }
    const auto [first, second] = std::mismatch(kept.begin(), kept.end(), bytes.begin());
    if (first == kept.end()) {
        test_box(u"Same");
        return true;
    }
    const auto i = static_cast<int>(first - kept.begin());
    TString text(u"byte1[");
    text << i << u"] = " << static_cast<int>(*first) << u" & byte2[" << i << u"] = " << static_cast<int>(*second);
    test_box(text.Str_ptr());
    return false;
}

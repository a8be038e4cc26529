// The base-64 decoders of the settings scrambler. Invariant: what a text decodes to, written
// again in standard base 64 (with "=" padding), decodes to the same bytes; and the standard
// form of any bytes without a zero decodes to them (a zero ends a group's bytes).
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/scrambler/base64_text.h"
#include "fuzz/fuzz_support.h"

namespace {

// RFC 4648 base 64 of the bytes, written here apart from the program.
TString standard_base64(const std::u16string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    TString out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned bits = 0;
        for (size_t k = 0; k < 3; ++k)
            bits = bits << 8 | (k < n ? bytes[i + k] & 0xFFu : 0u);
        for (size_t k = 0; k < 4; ++k)
            out << (k <= n ? static_cast<char16_t>(digits[(bits >> (18 - 6 * k)) & 63]) : u'=');
    }
    return out;
}

std::u16string units(const TString& text) { return {text.Str_ptr(), static_cast<size_t>(text.Length())}; }

void check_decodes_to(const std::u16string& bytes) {
    TString text = standard_base64(bytes), out;
    if (bytes.empty())
        return;
    FUZZ_CHECK(base64_decode(out, text));
    FUZZ_CHECK(units(out) == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    TString in;
    std::u16string no_zero;
    for (size_t i = 0; i < size; ++i) {
        in << static_cast<char16_t>(data[i]);
        if (data[i] != 0)
            no_zero += static_cast<char16_t>(data[i]);
    }
    check_decodes_to(no_zero);
    TString out;
    if (base64_decode(out, in))
        check_decodes_to(units(out));
    TString piece;
    for (int pos = 0; pos < in.Length();) {
        const int before = pos;
        (void)decode64str(piece, in, pos);
        if (pos <= before)
            break;
    }
    return 0;
}

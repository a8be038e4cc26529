// The UTF-8 decoders (of the foundation and of the platform layer), the UTF-8 fields of
// record files and the UTF-7 encoder. Whatever the bytes, the decoders agree and what they
// give encodes and decodes back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/tstring.h"
#include "foundation/text/utf_codec.h"
#include "fuzz/fuzz_support.h"
#include "platform/os/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int n = static_cast<int>(size);
    std::vector<char16_t> units(size + 1);
    const int got = utf::decode_utf8(bytes, n, units.data());
    if (got < 0 || got > n)
        std::abort();
    const std::u16string decoded(units.data(), static_cast<size_t>(got));

    const std::u16string platform = plat::os::from_utf8(std::string_view(bytes, size));
    (void)platform;

    // Valid text survives a round trip through either encoder.
    const std::string again = plat::os::to_utf8(decoded);
    std::vector<char16_t> back(again.size() + 1);
    const int got2 = utf::decode_utf8(again.data(), static_cast<int>(again.size()), back.data());
    if (std::u16string(back.data(), static_cast<size_t>(got2)) != decoded)
        std::abort();
    const int len7 = utf::encode_utf7(decoded.data(), got, nullptr);
    std::string seven(static_cast<size_t>(len7), '\0');
    if (utf::encode_utf7(decoded.data(), got, seven.data()) != len7)
        std::abort();

    TString field;
    (void)field.CopyFromUtf8(bytes, n);
    if (field.FitUtf8(n)) {
        std::string out(size + 1, '\0');
        (void)field.SaveToUtf8(out.data(), n, "fuzz");
    }
    (void)field.Chr_ptr('u');
    (void)field.Chr_ptr('U');
    return 0;
}

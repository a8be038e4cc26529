// The base-64 decoders of the settings scrambler.
#include <cstddef>
#include <cstdint>

#include "crypto/scrambler/base64_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    TString in;
    for (size_t i = 0; i < size; ++i)
        in << static_cast<char16_t>(data[i]);
    TString out;
    (void)base64_decode(out, in);
    TString piece;
    for (int pos = 0; pos < in.Length();) {
        const int before = pos;
        (void)decode64str(piece, in, pos);
        if (pos <= before)
            break;
    }
    return 0;
}

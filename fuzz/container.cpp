// The container reader: header, stored name and body of a ".zve" under a secret key, and
// of one under a public key (its key block opened with a checked-in private key, which the
// program has already opened into its memory block).
#include <cstddef>
#include <cstdint>

#include "crypto/container/container.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    const bool public_key = size > 1 && (data[1] == 'A' || data[1] == 'a' || data[1] == 'B' || data[1] == 'b');
    if (public_key)
        put_private_key();
    TString key(u"Frozen-Key_2026!");
    TString path = wide_path(put_input("input.zve", data, size));
    TString to_folder = wide_path(fuzz_folder() + "/");
    TString err;
    (void)decrypt_file(to_folder, path, key, true, err, nullptr);
    return 0;
}

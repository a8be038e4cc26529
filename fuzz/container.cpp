// The container reader: header, stored name and body of a ".zve" under a secret key, and
// of one under a public key (its key block opened with a checked-in private key).
#include <cstddef>
#include <cstdint>

#include "crypto/container/container.h"
#include "foundation/ui/program_globals.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    const bool public_key = size > 1 && (data[1] == 'A' || data[1] == 'a' || data[1] == 'B' || data[1] == 'b');
    TString key;
    if (public_key) {
        master_pW = u"Test-Master-1!";
        key = wide_path(fixture_copy("pubkey/mary_vkey.zve"));
    } else {
        key = u"Frozen-Key_2026!";
    }
    TString path = wide_path(put_input("input.zve", data, size));
    TString to_folder = wide_path(fuzz_folder() + "/");
    TString err;
    (void)decrypt_file(to_folder, path, key, true, err, nullptr);
    return 0;
}

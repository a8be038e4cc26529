// The container reader on a private-key container ("_vkey.zve"): keyed with the master
// password, never packed, one block.
#include <cstddef>
#include <cstdint>

#include "crypto/container/container.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    TString path = wide_path(put_input("Fixture-1_vkey.zve", data, size));
    TString to_folder = wide_path(fuzz_folder() + "/");
    TString master(u"Master-Pass9!"), err;
    (void)decrypt_file(to_folder, path, master, true, err, nullptr);
    return 0;
}

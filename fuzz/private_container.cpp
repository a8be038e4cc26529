// The container reader on a private-key container ("_vkey.zve"): keyed with the master
// password, never packed, one block. Invariant: whatever the bytes, the key goes to the
// memory block only: nothing is written beside the container, which stays as it was, and a
// refusal says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    const std::string input = put_input("Fixture-1_vkey.zve", data, size);
    TString path = wide_path(input);
    TString to_folder = wide_path(fuzz_folder() + "/");
    TString master(u"Master-Pass9!"), err;
    const bool done = decrypt_file(to_folder, path, master, true, err, nullptr);
    FUZZ_CHECK(file_bytes(input) == std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> left = tree_of(fuzz_folder());
    // The report log is the program's own diary of refusals, not something a run made.
    std::erase(left, "Debug.txt");
    FUZZ_CHECK(left == std::vector<std::string>{"Fixture-1_vkey.zve"});
    FUZZ_CHECK(done || err.Length() > 0);
    return 0;
}

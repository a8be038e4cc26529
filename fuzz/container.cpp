// The container reader: header, stored name and body of a ".zve" under a secret key, and
// of one under a public key (its key block opened with a checked-in private key, which the
// program has already opened into its memory block). Invariant: the container itself is
// never changed, and a decryption that fails says why and leaves nothing beside it: no output,
// no work file, no half-written plain text. One that succeeds names an output directly in the
// folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "foundation/files/native_path.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    const bool public_key = size > 1 && (data[1] == 'A' || data[1] == 'a' || data[1] == 'B' || data[1] == 'b');
    if (public_key)
        put_private_key();
    TString key(u"Frozen-Key_2026!");
    const std::string input = put_input("input.zve", data, size);
    TString path = wide_path(input);
    TString to_folder = wide_path(fuzz_folder() + "/");
    TString err;
    const bool done = decrypt_file(to_folder, path, key, true, err, nullptr);
    FUZZ_CHECK(file_bytes(input) == std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> left = tree_of(fuzz_folder());
    // The report log is the program's own diary of refusals, not something a run made.
    std::erase(left, "Debug.txt");
    if (!done) {
        FUZZ_CHECK(left == std::vector<std::string>{"input.zve"});
        FUZZ_CHECK(err.Length() > 0);
        return 0;
    }
    const std::filesystem::path output(native_path(path));
    FUZZ_CHECK(output.parent_path() == std::filesystem::path(fuzz_folder()));
    FUZZ_CHECK(std::filesystem::exists(std::filesystem::symlink_status(output)));
    return 0;
}

// The expander of compressed files (".zvc"): index and body read by name, as the program
// opens a file. Invariant: the compressed file stays as it was; one that does not expand
// leaves nothing beside it, and one that does expands to a file that the program's own
// compressor packs again into a file that expands to the same bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "crypto/compress/compressed_file.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> left_in_folder() {
    std::vector<std::string> left = tree_of(fuzz_folder());
    // The report log is the program's own diary of refusals, not something a run made.
    std::erase(left, "Debug.txt");
    return left;
}

void check_packs_again(const std::string& expanded_path) {
    const std::string expanded = file_bytes(expanded_path);
    std::filesystem::remove(fuzz_folder() + "/input_bin.zvc");
    int saved = 0;
    const char packed = compress_file(wide_path(expanded_path).Str_ptr(), 1, &saved, nullptr, false);
    FUZZ_CHECK(packed != 'E');
    if (!std::filesystem::exists(fuzz_folder() + "/input_bin.zvc"))
        return;
    std::filesystem::remove(expanded_path);
    FUZZ_CHECK(decompress_file(wide_path(fuzz_folder() + "/input_bin.zvc").Str_ptr(), nullptr));
    FUZZ_CHECK(file_bytes(expanded_path) == expanded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    const std::string input = put_input("input_bin.zvc", data, size);
    const bool expanded = decompress_file(wide_path(input).Str_ptr(), nullptr);
    FUZZ_CHECK(file_bytes(input) == std::string(reinterpret_cast<const char*>(data), size));
    if (!expanded) {
        FUZZ_CHECK(left_in_folder() == std::vector<std::string>{"input_bin.zvc"});
        return 0;
    }
    FUZZ_CHECK(left_in_folder() == (std::vector<std::string>{"input.bin", "input_bin.zvc"}));
    check_packs_again(fuzz_folder() + "/input.bin");
    return 0;
}

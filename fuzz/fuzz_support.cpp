#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "crypto/cipher/pair_table.h"
#include "crypto/container/container.h"
#include "crypto/state/engine_state.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/state_resets.h"

namespace fs = std::filesystem;

void fuzz_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

const std::string& fuzz_folder() {
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "zelvane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0)
            std::abort();
        return pattern;
    }();
    return folder;
}

std::string put_input(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = fuzz_folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void clear_fuzz_folder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fuzz_folder(), ec)) {
        if (entry.path().filename() == "Debug.txt")
            continue;
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(entry.path(), ec);
    }
    // The report log grows with every refusal; it is not what is under test.
    fs::remove(fs::path(fuzz_folder()) / "Debug.txt", ec);
}

std::string fixture_copy(const std::string& relative) {
    const fs::path from = fs::path(ZELVANE_TEST_DATA) / relative;
    const fs::path to = fs::path(fuzz_folder()) / from.filename();
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::abort();
    return to.string();
}

TString wide_path(const std::string& path) {
    // The scratch folder lies wherever the checkout does, whose path may hold any letter.
    TString out;
    if (!out.CopyFromUtf8(path.data(), static_cast<int>(path.size())))
        std::abort();
    return out;
}

void reset_for_run() {
    // Every target works in its own folder from its first input on, and the report log the
    // decoders append to starts again with each input instead of growing without end.
    std::error_code ec;
    fs::remove(fs::path(fuzz_folder()) / "Debug.txt", ec);
    plat::os::reset_process_state();
    // The keys are the same few for every input: their tables are dealt once, not per input.
    set_keying_memo(true);
}

namespace {

struct TOpenedKey {
    std::vector<unsigned char> block;
    int length = 0;
};

const TOpenedKey& opened_private_key() {
    static const TOpenedKey opened = [] {
        reset_for_run();
        master_pW = u"Test-Master-1!";
        TString none, path = wide_path(fixture_copy("pubkey/mary_vkey.zve")), master(master_pW), err;
        if (!decrypt_file(none, path, master, true, err, nullptr))
            std::abort();
        TOpenedKey key;
        key.block.assign(std::begin(memory_blocK), std::end(memory_blocK));
        key.length = block_leN;
        // What the opening leaves besides the block is no part of any input's run.
        reset_for_run();
        clear_fuzz_folder();
        return key;
    }();
    return opened;
}

} // namespace

void put_private_key() {
    const TOpenedKey& key = opened_private_key();
    std::memcpy(memory_blocK, key.block.data(), key.block.size());
    block_leN = key.length;
    block_poS = 0;
}

std::vector<std::string> tree_of(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().lexically_relative(folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

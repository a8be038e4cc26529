#pragma once

// The tree of many small files that the folder benchmarks pack and unpack: a copy of the
// machine's /usr/share/doc (or of the folder ZELVANE_BENCH_TREE names), its regular files
// and folders only. Links are left out: the engine packs none, and a copy of one would time
// something other than what the yardstick does.

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <system_error>

struct TTreeCount {
    size_t files = 0, folders = 0;
};

// The folder to copy: ZELVANE_BENCH_TREE when it is set, the machine's documentation else.
inline std::filesystem::path doc_tree_source() {
    const char* from = std::getenv("ZELVANE_BENCH_TREE");
    return from && *from ? from : "/usr/share/doc";
}

// Copies the regular files and folders below from to to (made when missing), what cannot be
// read left out; the counts of what was copied.
inline TTreeCount copy_tree(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    TTreeCount count;
    std::error_code ec;
    fs::create_directories(to, ec);
    for (fs::recursive_directory_iterator it(from, fs::directory_options::skip_permission_denied, ec), end; it != end;
         it.increment(ec)) {
        if (ec)
            break;
        const fs::file_status st = it->symlink_status(ec);
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (fs::is_directory(st)) {
            fs::create_directories(target, ec);
            ++count.folders;
        } else if (fs::is_regular_file(st) &&
                   fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec)) {
            ++count.files;
        }
    }
    return count;
}

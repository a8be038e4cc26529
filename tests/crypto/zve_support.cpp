/*
 * Gives the container tests their temporary folders, whole-file reads and writes, directory
 * listings, text conversion and repeatable data. The listings are sorted, so a test can take one
 * before an operation and compare it with one taken after. Sample contents depend only on their
 * arguments, which lets a test rebuild the expected bytes instead of keeping them. The random
 * source is replaced for the lifetime of one object, through state shared by the whole program.
 */
#include "tests/crypto/zve_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/text_printers.h"
#include "tests/support/work_folder.h"

namespace fs = std::filesystem;

TTempDir::TTempDir() { path_ = make_work_folder("zve-test"); }

TTempDir::~TTempDir() {
    std::error_code ec;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

// A file that can't be opened reads as empty, the same as a file of no bytes.
std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

bool exists(const std::string& path) {
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling symbolic link counts as
    // existing.
    return fs::exists(fs::symlink_status(path, ec));
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> tree_snapshot(const std::string& top) {
    std::vector<std::string> seen;
    for (auto e = fs::recursive_directory_iterator(top); e != fs::recursive_directory_iterator(); ++e) {
        const std::string rel = fs::relative(e->path(), top).string();
        if (e->is_regular_file()) {
            const std::vector<unsigned char> bytes = read_bytes(e->path().string());
            const bool read_only = (fs::status(e->path()).permissions() & fs::perms::owner_write) == fs::perms::none;
            seen.push_back(rel + (read_only ? " (read-only)" : "") + " = " + std::string(bytes.begin(), bytes.end()));
        } else {
            seen.push_back(rel + "/");
        }
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

// With files = 6 the container's side gets f0 to f2 and docs/d3 to d5. The user's side lacks 0 and
// 3, differs in 1 and 4, and holds the same text in 2 and 5, so a merge meets new, conflicting and
// identical files.
void write_merge_album(const std::string& album, int files, bool container) {
    fs::remove_all(album);
    fs::create_directories(album + "/docs");
    for (int i = 0; i < files; ++i)
        if (container || i % 3 != 0)
            write_text(album + (i < files / 2 ? "/f" : "/docs/d") + std::to_string(i) + ".txt",
                       (container || i % 3 == 2 ? "the container's " : "the user's ") + std::to_string(i));
    if (container) {
        fs::create_directories(album + "/newsub/deep");
        write_text(album + "/newsub/deep/n.bin", "new");
    }
}

TString wide(const std::string& utf8) {
    TString out;
    out.CopyFromUtf8(utf8.data(), static_cast<int>(utf8.size()));
    return out;
}

std::string narrow(const TString& text) { return to_utf8(str(text)); }

std::vector<unsigned char> noise(size_t n, unsigned seed) {
    std::vector<unsigned char> out(n);
    // Adding 1 keeps seed 0 from giving a zero state, which the shifts and XORs below could never
    // leave.
    uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b = static_cast<unsigned char>(x >> 24);
    }
    return out;
}

std::vector<unsigned char> repetitive(size_t n) {
    std::vector<unsigned char> out(n);
    const char* line = "The same line again and again.\n";
    // The line is 31 characters long with its newline, so the terminating null is never copied.
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(line[i % 31]);
    return out;
}

namespace {
uint64_t fixed_statE = 0;

bool fixed_fill(void* out, size_t n) {
    auto* buf = static_cast<unsigned char*>(out);
    TFixedRandom::requests().push_back(n);
    for (size_t i = 0; i < n; ++i) {
        fixed_statE = fixed_statE * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        buf[i] = static_cast<unsigned char>(fixed_statE >> 56);
    }
    return true;
}
} // namespace

std::vector<size_t>& TFixedRandom::requests() {
    static std::vector<size_t> seen;
    return seen;
}

TFixedRandom::TFixedRandom() {
    // Restarting here gives each object the same byte sequence; a nested one would also restart
    // the outer one's and clear its recorded sizes.
    fixed_statE = 0;
    requests().clear();
    previous_ = plat::os::set_random_source(fixed_fill);
}

TFixedRandom::~TFixedRandom() { (void)plat::os::set_random_source(previous_); }

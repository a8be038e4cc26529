#pragma once

// Helpers of the secure-erase, name and container tests: a private work folder per test,
// whole-file reads and writes, and a fixed random stream in place of the kernel's.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/text/tstring.h"
#include "platform/os/random_bytes.h"
#include "tests/support/text_printers.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& path() const { return path_; }
    // path + "/" + name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<unsigned char> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes);
void write_text(const std::string& path, const std::string& text);
bool exists(const std::string& path);
// The names in a folder (not "." and ".."), sorted.
std::vector<std::string> names_in(const std::string& folder);
// Every entry below the folder by its path there, sorted: a folder's with a '/' behind it, a
// file's with its content and whether it is read-only. Two trees are alike when these are.
std::vector<std::string> tree_snapshot(const std::string& top);
// The folder the cut-off merge runs work on, made anew: `files` files, the first half at its top
// and the rest in docs/. As the container holds it (with a folder newsub/deep/ it moves in
// whole), or as the user's: a third of the files missing, a third the user's own, the rest the
// container's.
void write_merge_album(const std::string& album, int files, bool container);
TString wide(const std::string& utf8);
std::string narrow(const TString& text);

// Bytes that neither deflate nor anything else can shrink (a fixed pseudo-random stream).
std::vector<unsigned char> noise(size_t n, unsigned seed = 1);
// Bytes that deflate shrinks a lot.
std::vector<unsigned char> repetitive(size_t n);

// While it lives, every "kernel" random value comes from a fixed stream that starts again
// with each new object, so outputs that depend on randomness can be frozen.
class TFixedRandom {
public:
    TFixedRandom();
    ~TFixedRandom();
    TFixedRandom(const TFixedRandom&) = delete;
    TFixedRandom& operator=(const TFixedRandom&) = delete;
    // Sizes of the requests seen so far.
    static std::vector<size_t>& requests();

private:
    plat::os::TRandomSource previous_;
};

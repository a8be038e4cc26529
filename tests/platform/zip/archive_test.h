#pragma once

// What the archive tests that pack real files share: a work folder of the test's own, gone
// with the test, and the worker count put back to the default whatever the test set it to
// (tests run in any order in one process); whole files read and written as bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/os/worker_pool.h"
#include "tests/support/work_folder.h"

class ArchiveTest : public testing::Test {
protected:
    explicit ArchiveTest(const std::string& prefix) : root(make_work_folder(prefix)) {}
    ~ArchiveTest() override {
        plat::os::set_worker_count(std::nullopt);
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// The next value of a xorshift sequence: cheap noise that the same seed repeats.
inline uint64_t next_noise(uint64_t& x) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
}

// A folder of many small files, whose files are read and deflated on the workers ahead of the
// archive: the container is the same byte for byte whatever the number of workers, it gives
// every file back, and a disk that fills while it is written loses nothing and leaves nothing.
// A damaged run where the decrypt hands its batches from thread to thread is told the same way
// whatever the number of workers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "platform/os/file_faults.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

using ZveTreeTest = ZveTest;

struct TWorkers {
    explicit TWorkers(unsigned n) { plat::os::set_worker_count(n); }
    ~TWorkers() { plat::os::set_worker_count(std::nullopt); }
};

// More files than the workers go ahead by, text and noise, in a few folders; fixed times so
// that the archive is the same each time it is made.
std::vector<std::string> make_tree(const std::string& top) {
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) {
        const std::string name = "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt";
        fs::create_directories(fs::path(top + "/" + name).parent_path());
        const size_t size = static_cast<size_t>(97 * i % 7000 + i);
        write_bytes(top + "/" + name, i % 4 == 0 ? noise(size, static_cast<unsigned>(i)) : repetitive(size));
        names.push_back(name);
    }
    const timespec stamp[2] = {{1577923200, 0}, {1577923200, 0}};
    for (const auto& e : fs::recursive_directory_iterator(top))
        EXPECT_EQ(::utimensat(AT_FDCWD, e.path().c_str(), stamp, 0), 0);
    EXPECT_EQ(::utimensat(AT_FDCWD, top.c_str(), stamp, 0), 0);
    return names;
}

TEST_F(ZveTreeTest, SameContainerForAnyNumberOfWorkersAndEveryFileComesBack) {
    std::vector<unsigned char> first;
    for (const unsigned workers : {1u, 2u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const TWorkers count(workers);
        TTempDir dir;
        const auto names = make_tree(dir / "Tree");
        TString path = wide(dir / "Tree"), key(KEY), err, none, stored(u"/zelvane/fixture/Tree");
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, &stored)) << narrow(err);
        const auto bytes = read_bytes(narrow(path));
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(bytes == first) << "the container depends on the number of workers";
        TTempDir out;
        TString target = wide(out.path()), enc = wide(narrow(path)), k(KEY);
        ASSERT_TRUE(decrypt_file(target, enc, k, true, err, nullptr)) << narrow(err);
        for (const std::string& name : names)
            EXPECT_EQ(read_bytes(out / ("Tree/" + name)), read_bytes(dir / ("Tree/" + name))) << name;
    }
}

// A copy folder inside the folder being encrypted: the archive holds the folder as it was,
// never the container's own work file, however many workers pack it.
TEST_F(ZveTreeTest, AContainerMadeInsideTheFolderItPacksIsNotPackedItself) {
    for (const unsigned workers : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const TWorkers count(workers);
        TTempDir dir;
        const auto names = make_tree(dir / "Tree");
        fs::create_directory(dir / "Tree/copies");
        TString copies = wide(dir / "Tree/copies/"), path = wide(dir / "Tree"), key(KEY), err;
        ASSERT_TRUE(encrypt_file(copies, path, key, 'S', true, err, true, nullptr)) << narrow(err);
        EXPECT_EQ(names_in(dir / "Tree/copies"), std::vector<std::string>{"Tree.zve"});
        TTempDir out;
        TString target = wide(out.path()), enc = wide(narrow(path)), k(KEY);
        ASSERT_TRUE(decrypt_file(target, enc, k, true, err, nullptr)) << narrow(err);
        EXPECT_EQ(names_in(out / "Tree/copies"), std::vector<std::string>{});
        for (const std::string& name : names)
            EXPECT_EQ(read_bytes(out / ("Tree/" + name)), read_bytes(dir / ("Tree/" + name))) << name;
    }
}

TEST_F(ZveTreeTest, FullDiskWhileTheContainerIsWrittenLosesNothing) {
    for (const unsigned workers : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const TWorkers count(workers);
        TTempDir dir;
        const auto names = make_tree(dir / "Tree");
        std::vector<std::vector<unsigned char>> before;
        for (const std::string& name : names)
            before.push_back(read_bytes(dir / ("Tree/" + name)));
        TString path = wide(dir / "Tree"), key(KEY), err;
        bool done = true;
        {
            plat::os::TFailingFiles files;
            files.disk_full_after(30000, ".tmp");
            done = encrypt(path, key, 'S', false, err);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(narrow(err).rfind("There is not enough room on the disk for:\n   " + dir / "Tree.zve", 0), 0u)
            << narrow(err);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Tree"});
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(read_bytes(dir / ("Tree/" + names[i])), before[i]) << names[i];
    }
}

// The content is deciphered in batches of 32 runs a worker, several ahead of the one being
// read. A run damaged on either side of an edge between batches, and past the batches held at
// once, fails the decrypt with the same words for 1, 2 and 8 workers; it writes nothing and
// keeps the container.
TEST_F(ZveTreeTest, DamageAtTheEdgeOfADecipheredBatchIsToldAlikeAndLeavesNothing) {
    TTempDir dir;
    fs::create_directories(dir / "Tree");
    for (unsigned i = 0; i < 7; ++i)
        write_bytes(dir / ("Tree/f" + std::to_string(i)), noise(size_t{1} << 20, i + 1));
    TString path = wide(dir / "Tree"), key(KEY), err, none;
    ASSERT_TRUE(encrypt_file(none, path, key, 'S', true, err, true, nullptr)) << narrow(err);
    const std::string container = narrow(path);
    const std::vector<unsigned char> clean = read_bytes(container);
    const size_t body = body_offset(clean) + 1;
    constexpr size_t RUN = 32768, MIB = size_t{1} << 20;
    // Batch edges for one worker (1 MiB) and for two (2 MiB) alike.
    for (const size_t at : {RUN + 4 * MIB - 1000, RUN + 4 * MIB + 1000, RUN + 6 * MIB + 1000}) {
        SCOPED_TRACE("damage at " + std::to_string(at));
        ASSERT_LT(body + at, clean.size());
        std::vector<unsigned char> damaged = clean;
        damaged[body + at] ^= 0x5a;
        write_bytes(container, damaged);
        std::string first;
        for (const unsigned workers : {1u, 2u, 8u}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const TWorkers count(workers);
            TTempDir out;
            TString target = wide(out.path()), enc = wide(container), k(KEY), e;
            EXPECT_FALSE(decrypt_file(target, enc, k, true, e, nullptr));
            if (first.empty())
                first = narrow(e);
            EXPECT_EQ(narrow(e), first);
            EXPECT_TRUE(names_in(out.path()).empty());
            EXPECT_TRUE(read_bytes(container) == damaged);
        }
        EXPECT_FALSE(first.empty());
    }
}

} // namespace

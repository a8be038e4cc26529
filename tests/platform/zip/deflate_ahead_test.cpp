// A tree of many small files is read and deflated on the workers ahead of the archive: the
// archive is the same byte for byte whatever the number of workers, files of one block and
// larger ones mixed in any order, and a file that changed before the workers got to it fails
// the archive with its name, as its own reading would have, and leaves no archive behind.
#include "platform/zip/deflate_ahead.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/worker_pool.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/zip_file.h"
#include "tests/platform/zip/archive_test.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::DEFLATE_BLOCK_BYTES;
using plat::zip::TZipFile;
using testing::HasSubstr;

// Lines that deflate shortens, or noise that it cannot (stored), as the seed says.
std::string content(size_t size, uint64_t seed) {
    std::string out;
    out.reserve(size);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull | 1;
    const bool noise = seed % 3 == 0;
    while (out.size() < size) {
        next_noise(x);
        if (noise)
            out += static_cast<char>(x >> 56);
        else
            out += "line " + std::to_string(x % 900) + " of file " + std::to_string(seed) + "\n";
    }
    out.resize(size);
    return out;
}

class DeflateAhead : public ArchiveTest {
protected:
    DeflateAhead() : ArchiveTest("ahead") {}
};

// More files than the workers go ahead by, in folders, with sizes around a block's edge and a
// file of several blocks (deflated by its own source) among them.
std::vector<std::pair<std::string, size_t>> tree_files() {
    const size_t block = DEFLATE_BLOCK_BYTES;
    std::vector<std::pair<std::string, size_t>> files;
    const size_t edges[] = {0, 1, block - 1, block, block + 1, 2 * block + 3};
    for (size_t i = 0; i < std::size(edges); ++i)
        files.push_back({"edge/e" + std::to_string(i), edges[i]});
    for (size_t i = 0; i < 150; ++i)
        files.push_back({"many/d" + std::to_string(i % 4) + "/f" + std::to_string(i), 37 * i % 9000 + i});
    return files;
}

TEST_F(DeflateAhead, SameArchiveForAnyNumberOfWorkersAndItUnpacks) {
    const fs::path src = root / "src";
    const auto files = tree_files();
    for (size_t i = 0; i < files.size(); ++i) {
        fs::create_directories((src / files[i].first).parent_path());
        write_file(src / files[i].first, content(files[i].second, i));
    }
    std::string first;
    for (const unsigned workers : {1u, 2u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        plat::os::set_worker_count(workers);
        const fs::path archive = root / ("a" + std::to_string(workers) + ".zip");
        ASSERT_TRUE(TZipFile::ZipDirectoryContents(archive, src));
        const std::string bytes = read_file(archive);
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(bytes == first) << "the archive depends on the number of workers";
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TZipFile::TMode::Read));
        const fs::path dest = root / ("out" + std::to_string(workers));
        fs::create_directories(dest);
        ASSERT_TRUE(zip.ExtractAll(dest));
        for (const auto& [name, size] : files)
            EXPECT_TRUE(read_file(dest / name) == read_file(src / name)) << name;
    }
    const std::string test = "unzip -tqq '" + (root / "a8.zip").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(system(test.c_str()), 0) << test;
}

// The change happens after the file was added and before the archive is written, so the
// workers meet it ahead of the archive; the files around it are fine.
TEST_F(DeflateAhead, FileChangedBeforeTheWorkersReadItFailsTheArchiveWithItsName) {
    struct TCase {
        const char* what;
        void (*change)(const fs::path&);
        const char* told;
    };
    const TCase cases[] = {
        {"shorter", [](const fs::path& f) { fs::resize_file(f, 10); }, "changed while it was packed:"},
        {"longer", [](const fs::path& f) { fs::resize_file(f, 5000); }, "changed while it was packed:"},
        {"gone", [](const fs::path& f) { fs::remove(f); }, "cannot open"},
        {"a link now",
         [](const fs::path& f) {
             fs::rename(f, f.string() + ".old");
             fs::create_symlink(f.string() + ".old", f);
         },
         "cannot open"},
        {"a folder now",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         "changed while it was packed:"},
    };
    for (const unsigned workers : {1u, 2u, 8u})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(workers) + " workers");
            plat::os::set_worker_count(workers);
            const fs::path dir = root / (std::string(c.what) + std::to_string(workers));
            fs::create_directories(dir);
            std::vector<fs::path> files;
            for (int i = 0; i < 40; ++i) {
                files.push_back(dir / ("f" + std::to_string(i) + ".txt"));
                write_file(files.back(), content(1000 + static_cast<size_t>(i), static_cast<uint64_t>(i) + 1));
            }
            const fs::path archive = root / ("tree-" + std::string(c.what) + std::to_string(workers) + ".zip");
            TZipFile zip;
            ASSERT_TRUE(zip.Open(archive.string(), TZipFile::TMode::Write));
            for (const fs::path& f : files)
                ASSERT_TRUE(zip.Add(f.string(), f.filename().string()));
            c.change(files[7]);
            const plat::zip::TZipResult r = zip.Close();
            EXPECT_FALSE(r.ok);
            EXPECT_THAT(r.message, HasSubstr(std::string(c.told) + " " + files[7].string()));
            // Neither the archive nor a part of it stays.
            for (const auto& e : fs::directory_iterator(root))
                EXPECT_THAT(e.path().filename().string(), testing::Not(HasSubstr("tree-")));
        }
}

// Taken straight, without an archive: each file once, in any order, the ones never taken
// dropped when the engine goes.
TEST_F(DeflateAhead, FilesAreTakenInAnyOrderAndThoseLeftAreDropped) {
    for (const unsigned workers : {1u, 2u, 8u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        std::vector<std::string> texts;
        {
            plat::zip::TDeflateAhead ahead(workers);
            for (int i = 0; i < 60; ++i) {
                const fs::path f = root / ("t" + std::to_string(workers) + "_" + std::to_string(i));
                texts.push_back(content(200 + static_cast<size_t>(i) * 50, static_cast<uint64_t>(i) + 1));
                write_file(f, texts.back());
                EXPECT_EQ(ahead.Add({nullptr, f.string(), f.string(), {}, texts.back().size()}),
                          static_cast<size_t>(i));
            }
            for (const size_t i : {5u, 0u, 59u, 6u}) {
                const auto file = ahead.Take(i);
                ASSERT_NE(file, nullptr) << i;
                EXPECT_EQ(file->zip_code, 0) << i;
                EXPECT_EQ(file->slot.in_size, texts[i].size());
                EXPECT_TRUE(file->slot.done && !file->slot.failed);
                EXPECT_TRUE(std::string(file->slot.in, file->slot.in + file->slot.in_size) == texts[i]) << i;
            }
            EXPECT_EQ(ahead.Take(60), nullptr);
        } // the rest are dropped here, with workers perhaps still on some of them
    }
}

} // namespace

#include "platform/zip/piece_writer.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/file_faults.h"
#include "tests/platform/zip/archive_test.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TPieceWriter;

class PieceWriter : public ArchiveTest {
protected:
    PieceWriter() : ArchiveTest("piece-writer") {
        uint64_t x = 0x2545f4914f6cdd1dull;
        for (char& c : bytes)
            c = static_cast<char>(next_noise(x));
    }

    plat::os::TFile Create() {
        plat::os::TFile out;
        EXPECT_TRUE(out.open_flags(path.string(), O_WRONLY | O_CREAT | O_EXCL, 0600));
        return out;
    }

    // Posts the bytes in pieces of the given sizes, one after another; false once Post is.
    bool PostAll(TPieceWriter& writer, const std::vector<size_t>& sizes) {
        size_t at = 0;
        for (const size_t n : sizes) {
            if (!writer.Post(reinterpret_cast<const unsigned char*>(bytes.data()) + at, n))
                return false;
            at += n;
        }
        return true;
    }

    std::string bytes = std::string(100000, '\0');
    fs::path path = root / "out";
};

// Pieces smaller and larger than one write, and flushes along the way or none: the file
// holds the pieces in the order posted.
TEST_F(PieceWriter, PiecesLandInOrderWhateverTheirSizeAndTheFlushes) {
    const std::vector<size_t> sizes = {1, 4095, 4096, 4097, 30000, 57711};
    for (const size_t flush_every : {size_t{0}, size_t{1}, size_t{8192}}) {
        SCOPED_TRACE("flush every " + std::to_string(flush_every));
        fs::remove(path);
        plat::os::TFile out = Create();
        {
            TPieceWriter writer(out, 4096, flush_every);
            EXPECT_TRUE(PostAll(writer, sizes));
            EXPECT_TRUE(writer.Finish());
        }
        EXPECT_TRUE(out.close());
        EXPECT_TRUE(read_file(path) == bytes);
    }
}

// A write that fails ends the writing: nothing posted after it is written, and the failure
// is the one told, whether the caller sees it posting or finishing.
TEST_F(PieceWriter, FailedWriteStopsTheRestAndIsTold) {
    plat::os::TFile out = Create();
    plat::os::TOsResult told;
    {
        plat::os::TFailingFiles files;
        files.disk_full_after(10000, "out");
        TPieceWriter writer(out, 4096, 4096);
        (void)PostAll(writer, {8000, 8000, 8000, 8000, 68000});
        EXPECT_FALSE(writer.Post(reinterpret_cast<const unsigned char*>(bytes.data()), 1));
        told = writer.Finish();
    }
    EXPECT_EQ(told.code, plat::os::ERROR_DISK_FULL);
    EXPECT_THAT(told.message, testing::HasSubstr(std::strerror(ENOSPC)));
    EXPECT_TRUE(out.close());
    EXPECT_LE(fs::file_size(path), 10000u);
    EXPECT_TRUE(bytes.compare(0, fs::file_size(path), read_file(path)) == 0);
}

} // namespace

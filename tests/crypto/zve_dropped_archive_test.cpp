// A file whose archive looks worth keeping while its first blocks are deflated, so that runs
// of it go into the container while it is made, and then comes out no smaller than the file:
// the archive is dropped and the container is the one of the file as it is, byte for byte the
// one a single worker writes (which takes no runs early); and a run cut short at any point of
// it leaves only work names that the next start sweeps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "crypto/workfile/work_journal.h"
#include "platform/os/file_faults.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

// Noise but for a few hundred zeros at its start: its first block deflates a little smaller
// than it is, every later block a little larger, and the whole archive is larger than the file.
std::vector<unsigned char> nearly_noise() {
    auto bytes = noise((5u << 20) + 77, 11);
    std::fill(bytes.begin(), bytes.begin() + 300, 0);
    return bytes;
}

// The bytes written to the work files of containers, and optionally a run that ends, as a
// kill would, at the write that brings them past `end_after`.
class TWriteCount : public plat::os::TFileFaults {
public:
    explicit TWriteCount(std::optional<size_t> end_after = std::nullopt)
        : end_after_(end_after), previous_(plat::os::set_file_faults(this)) {}
    ~TWriteCount() override { (void)plat::os::set_file_faults(previous_); }
    TWriteCount(const TWriteCount&) = delete;
    TWriteCount& operator=(const TWriteCount&) = delete;

    size_t before_write(const std::string& path, size_t n) override {
        if (path.find(".tmp") == std::string::npos)
            return n;
        written_ += n;
        if (end_after_ && written_ > *end_after_)
            ::_exit(0);
        return n;
    }
    size_t written() const { return written_; }

private:
    std::optional<size_t> end_after_;
    TFileFaults* previous_;
    size_t written_ = 0;
};

struct TMade {
    std::vector<unsigned char> container;
    size_t written = 0; // to the work file on the way
};

class DroppedArchiveTest : public TWorkJournalTest {
protected:
    // The container of the content under KEY, made with `workers` workers in the test's
    // folder (whose path the container holds) and taken out of it.
    TMade Made(const std::vector<unsigned char>& content, unsigned workers) {
        plat::os::set_worker_count(workers);
        write_bytes(dir_ / "a.bin", content);
        TString path = wide(dir_ / "a.bin"), key(KEY), err;
        TMade out;
        {
            const TWriteCount count;
            const bool done = encrypt(path, key, 'S', true, err);
            out.written = count.written();
            if (!done)
                ADD_FAILURE() << narrow(err);
        }
        plat::os::set_worker_count(std::nullopt);
        if (exists(narrow(path)))
            out.container = read_bytes(narrow(path));
        std::filesystem::remove(narrow(path));
        std::filesystem::remove(dir_ / "a.bin");
        return out;
    }
};

TEST_F(DroppedArchiveTest, RunsWrittenEarlyOfADroppedArchiveLeaveTheFilesOwnContainer) {
    const auto content = nearly_noise();
    const TMade alone = Made(content, 1);
    ASSERT_FALSE(alone.container.empty());
    EXPECT_EQ(alone.written, alone.container.size()) << "one worker writes every byte once";
    EXPECT_EQ(alone.container.size(), body_offset(alone.container) + 1 + content.size()) << "stored as it is";
    for (const unsigned workers : {2u, 4u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const TMade early = Made(content, workers);
        EXPECT_GT(early.written, early.container.size() + (1u << 20)) << "runs of the archive were written first";
        EXPECT_TRUE(early.container == alone.container);
    }
    TTempDir dir;
    write_bytes(dir / "a_bin.zve", alone.container);
    TString none, enc = wide(dir / "a_bin.zve"), key(KEY), err;
    ASSERT_TRUE(decrypt_file(none, enc, key, true, err, nullptr)) << narrow(err);
    EXPECT_TRUE(read_bytes(dir / "a.bin") == content);
}

TEST_F(DroppedArchiveTest, ARunEndedAnywhereLeavesOnlyWorkNamesTheNextStartSweeps) {
    const auto content = nearly_noise();
    const TMade whole = Made(content, 4);
    ASSERT_GT(whole.written, whole.container.size());
    // Among the runs written early, at the last of them, and in the file's own runs after the
    // archive was dropped.
    const size_t early = whole.written - whole.container.size();
    for (const size_t end_after : {early / 3, early - 1, early + whole.container.size() / 2}) {
        SCOPED_TRACE("ended after " + std::to_string(end_after) + " bytes");
        TTempDir dir;
        const std::string file = dir / "a.bin";
        write_bytes(file, content);
        run_child([&] {
            plat::os::set_worker_count(4);
            const TWriteCount end(end_after);
            TString path = wide(file), key(KEY), err;
            (void)encrypt(path, key, 'S', true, err);
        });
        ASSERT_FALSE(exists(dir / "a_bin.zve")) << "the run ended before its container had its name";
        for (const auto& name : names_in(dir.path()))
            EXPECT_TRUE(name == "a.bin" || is_work_entry(name)) << name;

        (void)sweep_work_files(); // the next start

        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.bin"});
        EXPECT_TRUE(read_bytes(file) == content);
    }
}

} // namespace

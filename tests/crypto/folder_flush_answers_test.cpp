// Where a folder cannot be flushed (shared folders of virtual machines, some network and FUSE
// mounts answer EINVAL or ENOTSUP), a file's encrypt, a new folder's decrypt and a merge back
// into a folder work as on any disk; where the flush fails (EIO), each says so, with what the
// disk answered, and loses nothing: the source stays, the container stays, and no work entry
// is left.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/container/container.h"
#include "platform/os/file_faults.h"
#include "tests/crypto/work_journal_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

namespace fs = std::filesystem;

enum class TJourney { Encrypt, NewFolder, Merge };

struct TRow {
    const char* what;
    TJourney journey;
    int err;
};

class FolderFlushAnswers : public TWorkJournalTest, public ::testing::WithParamInterface<TRow> {
protected:
    // Runs the step in a child, as the disk answers a folder's flush below the test's folder;
    // what it told ("done" on success).
    std::string run_on_disk(const std::function<bool(TString&)>& step) {
        const std::string told_at = state_ / "told.txt";
        run_child([&] {
            plat::os::TFailingFiles disk;
            disk.answer_as(plat::os::TDiskAnswers{GetParam().err, false, false, 0}, dir_.path());
            TString err;
            const bool done = step(err);
            std::ofstream(told_at) << (done ? "done" : narrow(err));
        });
        const std::vector<unsigned char> told = read_bytes(told_at);
        return {told.begin(), told.end()};
    }

    bool no_work_entries() const {
        for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
            if (is_work_entry(e.path().filename().string()))
                return false;
        return true;
    }
};

TEST_P(FolderFlushAnswers, WorksWithoutAFolderFlushAndLosesNothingWhenTheFlushFails) {
    const TRow& row = GetParam();
    const bool fails = row.err == EIO;
    const std::vector<unsigned char> bytes = repetitive(200000);
    const std::string album = dir_ / "Album";
    fs::create_directories(album + "/sub");
    write_bytes(album + "/data.bin", bytes);
    write_text(album + "/sub/notes.txt", "notes");
    std::string told;
    if (row.journey == TJourney::Encrypt) {
        told = run_on_disk([&](TString& err) {
            TString path = wide(album + "/data.bin"), key(KEY);
            return encrypt(path, key, 'S', false, err);
        });
        if (fails) {
            EXPECT_EQ(read_bytes(album + "/data.bin"), bytes) << "the source went";
        } else {
            TString enc = wide(album + "/data_bin.zve"), key(KEY), err, none;
            EXPECT_TRUE(decrypt_file(none, enc, key, false, err, nullptr)) << narrow(err);
            EXPECT_EQ(read_bytes(album + "/data.bin"), bytes);
        }
    } else {
        TString path = wide(album), key(KEY), err, none;
        ASSERT_TRUE(encrypt_file(none, path, key, 'S', row.journey == TJourney::Merge, err, true, nullptr))
            << narrow(err);
        const std::string container = narrow(path);
        const std::vector<unsigned char> sealed = read_bytes(container);
        if (row.journey == TJourney::Merge) {
            write_text(album + "/sub/notes.txt", "changed since");
            write_text(album + "/mine.txt", "mine");
        }
        told = run_on_disk([&](TString& e) {
            TString target, p = wide(container), k(KEY);
            return decrypt_file(target, p, k, false, e, nullptr);
        });
        if (fails) {
            EXPECT_EQ(read_bytes(container), sealed) << "the container went";
        } else {
            EXPECT_EQ(read_bytes(album + "/data.bin"), bytes);
            EXPECT_EQ(read_bytes(album + "/sub/notes.txt"), std::vector<unsigned char>({'n', 'o', 't', 'e', 's'}));
        }
        if (row.journey == TJourney::Merge) {
            EXPECT_TRUE(fs::exists(album + "/mine.txt")) << "what the folder held besides went";
        }
    }
    if (fails) {
        EXPECT_NE(told, "done");
        // Whether the step failed for the flush or its result took its name and may not last,
        // the user reads what the disk answered.
        EXPECT_NE(told.find(std::strerror(EIO)), std::string::npos) << told;
    } else {
        EXPECT_EQ(told, "done");
    }
    EXPECT_TRUE(no_work_entries());
}

const TRow ROWS[] = {
    {"encrypt_EINVAL", TJourney::Encrypt, EINVAL},
    {"encrypt_ENOTSUP", TJourney::Encrypt, ENOTSUP},
    {"encrypt_EIO", TJourney::Encrypt, EIO},
    {"new_folder_EINVAL", TJourney::NewFolder, EINVAL},
    {"new_folder_ENOTSUP", TJourney::NewFolder, ENOTSUP},
    {"new_folder_EIO", TJourney::NewFolder, EIO},
    {"merge_EINVAL", TJourney::Merge, EINVAL},
    {"merge_ENOTSUP", TJourney::Merge, ENOTSUP},
    {"merge_EIO", TJourney::Merge, EIO},
};

INSTANTIATE_TEST_SUITE_P(Disks, FolderFlushAnswers, ::testing::ValuesIn(ROWS),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace

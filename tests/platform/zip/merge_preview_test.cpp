// What a merge into a folder of the user's would replace, told before anything is unpacked,
// and what the merge then does: a copy changed in the folder after the archive's is marked
// newer, the user's own read-only file is replaced like any other, and one the merge cannot
// take (another user's, a folder with files in it where the archive holds a file) is named and
// stops the merge before anything moves.
#include "platform/zip/merge_preview.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "platform/os/folder_handle.h"
#include "platform/zip/zip_file.h"
#include "tests/support/without_root_access.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::zip::TNamesake;
using plat::zip::TRefusal;
using plat::zip::TZipFile;

void write(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

std::string read(const fs::path& path) {
    std::stringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

struct TCase {
    const char* what;
    std::function<void(const fs::path& dest)> arrange;
    std::vector<TNamesake> told;
    bool merges;
    bool needs_other_user = false;  // another user's file can be made only by the superuser
    int listing_error = 0;          // the listing of dest/a.txt fails so, for the preview and the merge
    const char* merge_says = "";    // in the failure of a merge that cannot go ahead
    bool needs_permissions = false; // root is held to the mode bits for it, as it writes into any folder
};

class MergePreview : public testing::Test {
protected:
    MergePreview() : root(make_work_folder("merge-preview")) {
        // The archive: a.txt, m/b.txt, m/deep/c.txt, new.txt, e/f/g.txt; stored an hour ago, at a
        // whole second.
        const fs::path src = root / "src";
        fs::create_directories(src / "m/deep");
        fs::create_directories(src / "e/f");
        for (const char* name : {"a.txt", "m/b.txt", "m/deep/c.txt", "new.txt", "e/f/g.txt"})
            write(src / name, std::string("archive's ") + name);
        for (const auto& e : fs::recursive_directory_iterator(src))
            set_time(e.path(), stored, 0);
        EXPECT_TRUE(TZipFile::ZipDirectoryContents(root / "a.zip", src));
    }
    static void set_time(const fs::path& path, time_t seconds, long nanoseconds) {
        const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << std::strerror(errno);
    }
    ~MergePreview() override { remove(root); }
    // Read-only folders must be writable again to be removed.
    static void remove(const fs::path& folder) {
        if (!fs::exists(folder))
            return;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_directory() && !e.is_symlink())
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    fs::path root;
    const time_t stored = ::time(nullptr) - 3600;
};

void expect_told(const std::vector<TNamesake>& found, const std::vector<TNamesake>& told) {
    ASSERT_EQ(found.size(), told.size());
    for (size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE(told[i].path);
        EXPECT_EQ(found[i].path, told[i].path);
        EXPECT_EQ(found[i].newer, told[i].newer);
        EXPECT_EQ(found[i].read_only, told[i].read_only);
        EXPECT_EQ(static_cast<int>(found[i].refused), static_cast<int>(told[i].refused));
        EXPECT_EQ(found[i].link, told[i].link);
    }
}

TEST_F(MergePreview, NamesWhatAMergeReplacesAndTheMergeDoesThat) {
    const auto now = fs::file_time_type::clock::now();
    const TCase cases[] = {
        {"nothing of the archive's there", [](const fs::path&) {}, {}, true},
        {"a copy older than the archive's",
         [&](const fs::path& d) {
             write(d / "a.txt", "mine");
             fs::last_write_time(d / "a.txt", now - std::chrono::hours(2));
         },
         {{"a.txt", false, false, {}}},
         true},
        {"copies changed after the archive was made, one in a folder merged",
         [](const fs::path& d) {
             write(d / "a.txt", "mine, rewritten");
             fs::create_directories(d / "m");
             write(d / "m/b.txt", "mine too");
             write(d / "m/kept.txt", "kept");
         },
         {{"a.txt", true, false, {}}, {"m/b.txt", true, false, {}}},
         true},
        // The archive keeps a time to the second: a copy changed in a later second is newer,
        // however little later; one changed within the stored second cannot be told apart.
        {"a copy changed in the second after the stored one",
         [&](const fs::path& d) {
             write(d / "a.txt", "mine, changed at once");
             set_time(d / "a.txt", stored + 1, 0);
         },
         {{"a.txt", true, false, {}}},
         true},
        {"a copy changed within the stored second",
         [&](const fs::path& d) {
             write(d / "a.txt", "mine, changed at once");
             set_time(d / "a.txt", stored, 900'000'000);
         },
         {{"a.txt", false, false, {}}},
         true},
        // The link goes, never what it leads to.
        {"a link of the user's where the archive holds a file",
         [](const fs::path& d) {
             write(d / "mine.txt", "mine");
             fs::create_symlink("mine.txt", d / "a.txt");
         },
         {{"a.txt", false, false, {}, true}},
         true},
        {"a read-only file of the user's",
         [](const fs::path& d) {
             write(d / "a.txt", "mine");
             ::chmod((d / "a.txt").c_str(), 0444);
         },
         {{"a.txt", true, true, {}}},
         true},
        {"a folder with files in it where the archive holds a file",
         [](const fs::path& d) {
             fs::create_directories(d / "a.txt");
             write(d / "a.txt/inside.txt", "kept");
         },
         {{"a.txt", false, false, TRefusal::NotEmpty}},
         false,
         false,
         0,
         "is not empty"},
        {"another user's file",
         [](const fs::path& d) {
             write(d / "new.txt", "theirs");
             ASSERT_EQ(::chown((d / "new.txt").c_str(), 65534, 65534), 0);
         },
         {{"new.txt", true, false, TRefusal::NotYours}},
         false,
         true,
         0,
         "is not yours"},
        // Whose it is comes first, for the question and the merge alike: another user's folder
        // is not looked into.
        {"another user's folder with files in it",
         [](const fs::path& d) {
             fs::create_directories(d / "new.txt");
             write(d / "new.txt/theirs.txt", "theirs");
             ASSERT_EQ(::chown((d / "new.txt").c_str(), 65534, 65534), 0);
         },
         {{"new.txt", false, false, TRefusal::NotYours}},
         false,
         true,
         0,
         "is not yours"},
        // Whether it is empty is not known: it is never taken for a folder with files in it, nor
        // for an empty one that may give way.
        {"an empty folder that cannot be read",
         [](const fs::path& d) { fs::create_directories(d / "a.txt"); },
         {{"a.txt", false, false, TRefusal::Unreadable}},
         false,
         false,
         EACCES,
         "cannot be read"},
        // A folder the user cannot write to is told only where the merge puts something into it.
        {"a folder the user cannot write to, whose own folder takes the new entries",
         [](const fs::path& d) {
             fs::create_directories(d / "e/f");
             ::chmod((d / "e").c_str(), 0555);
         },
         {},
         true,
         false,
         0,
         "",
         true},
        {"a folder the user cannot write to, which takes a new entry",
         [](const fs::path& d) {
             fs::create_directories(d / "e/f");
             ::chmod((d / "e/f").c_str(), 0555);
         },
         {{"e/f", false, false, TRefusal::NotWritable}},
         false,
         false,
         0,
         "Permission denied",
         true},
    };
    const bool superuser = ::geteuid() == 0;
    std::string passed_over;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_other_user && !superuser) {
            passed_over += std::string("\n  ") + c.what;
            continue;
        }
        const fs::path dest = root / "dest";
        remove(dest);
        fs::create_directories(dest);
        c.arrange(dest);
        TZipFile zip;
        ASSERT_TRUE(zip.Open(root / "a.zip", TZipFile::TMode::Read));
        plat::os::TFolderHandle held;
        ASSERT_TRUE(held.open(dest.string()));
        plat::os::TFailingFiles faults;
        if (c.listing_error != 0)
            faults.fail_next_listing(c.listing_error, "dest/a.txt");
        // The preview and the merge run on this thread: as root, they are held to the mode bits.
        TWithoutRootAccess as_owner;
        if (c.needs_permissions && superuser) {
            ASSERT_TRUE(as_owner.Apply()) << std::strerror(errno);
        }
        std::vector<TNamesake> found;
        ASSERT_TRUE(zip.PreviewMerge(held, found));
        expect_told(found, c.told);
        if (c.listing_error != 0)
            faults.fail_next_listing(c.listing_error, "dest/a.txt");
        const plat::zip::TZipResult merged = zip.ExtractAll(held, {}, TZipFile::TExisting::Merge);
        ASSERT_TRUE(as_owner.Restore()) << std::strerror(errno);
        EXPECT_EQ(bool(merged), c.merges) << merged.message;
        EXPECT_NE(merged.message.find(c.merge_says), std::string::npos) << merged.message;
        if (c.merges) {
            EXPECT_FALSE(fs::is_symlink(dest / "a.txt"));
            if (fs::exists(dest / "mine.txt")) {
                EXPECT_EQ(read(dest / "mine.txt"), "mine") << "what a link led to was written";
            }
            EXPECT_EQ(read(dest / "a.txt"), "archive's a.txt");
            EXPECT_EQ(read(dest / "m/deep/c.txt"), "archive's m/deep/c.txt");
        } else {
            EXPECT_FALSE(fs::exists(dest / "m")) << "half merged";
        }
    }
    if (!passed_over.empty())
        GTEST_SKIP() << "another user's file can be made only by root; these rows did not run:" << passed_over;
}

// A folder that cannot be looked into for another reason than being refused it stops the
// preview with the system's reason and the folder's path: nothing is guessed about it.
TEST_F(MergePreview, AFolderThatCannotBeReadForAnotherReasonIsToldWithTheReason) {
    const fs::path dest = root / "dest";
    fs::create_directories(dest / "a.txt");
    TZipFile zip;
    ASSERT_TRUE(zip.Open(root / "a.zip", TZipFile::TMode::Read));
    plat::os::TFolderHandle held;
    ASSERT_TRUE(held.open(dest.string()));
    plat::os::TFailingFiles faults;
    faults.fail_next_listing(EIO, "dest/a.txt");
    std::vector<TNamesake> found;
    const plat::zip::TZipResult r = zip.PreviewMerge(held, found);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find((dest / "a.txt").string()), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(std::strerror(EIO)), std::string::npos) << r.message;
}

// An archive of another maker's without the extended time field keeps times in the old field's
// steps of two seconds: a copy is newer only from the next step on.
TEST_F(MergePreview, AnArchiveWithTheOldTimesAloneIsJudgedInItsStepsOfTwoSeconds) {
    const time_t even = stored - stored % 2;
    const fs::path archive = root / "old.zip";
    {
        int error = 0;
        zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        static const char content[] = "archive's a.txt";
        zip_source_t* source = zip_source_buffer(z, content, sizeof content - 1, 0);
        const zip_int64_t index = zip_file_add(z, "a.txt", source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        ASSERT_EQ(zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), even, 0), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    const struct {
        time_t after;
        bool newer;
    } rows[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.after);
        const fs::path dest = root / "dest";
        fs::remove_all(dest);
        fs::create_directories(dest);
        write(dest / "a.txt", "mine");
        set_time(dest / "a.txt", even + row.after, 0);
        TZipFile zip;
        ASSERT_TRUE(zip.Open(archive, TZipFile::TMode::Read));
        plat::os::TFolderHandle held;
        ASSERT_TRUE(held.open(dest.string()));
        std::vector<TNamesake> found;
        ASSERT_TRUE(zip.PreviewMerge(held, found));
        expect_told(found, {{"a.txt", row.newer, false, {}}});
    }
}

} // namespace

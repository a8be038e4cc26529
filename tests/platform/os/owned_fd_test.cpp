// One owner per descriptor: a folder held by its descriptor moves to a new owner with it, a
// copy of one is a descriptor of its own, and a folder is opened part by part, never through a
// link on the way. A file's bytes that a flush without a caller to tell could not write are
// told when the file is closed, never taken for written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/os/file.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_parts.h"
#include "platform/os/owned_fd.h"
#include "tests/platform/os/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using plat::os::TFolderHandle;
using plat::os::TOwnedFd;

bool open_descriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(OwnedFd, AFolderHandleMovesWithItsDescriptorAndACopyHasItsOwn) {
    TTempFolder dir;
    TFolderHandle first;
    ASSERT_TRUE(first.open(dir.path()));
    const int fd = first.fd();
    const plat::os::TEntryId id = first.id();
    TFolderHandle moved(std::move(first));
    EXPECT_FALSE(first.is_open()); // NOLINT(bugprone-use-after-move): what a move leaves is the point
    EXPECT_EQ(moved.fd(), fd);
    EXPECT_EQ(moved.path(), dir.path());
    moved.close();
    EXPECT_FALSE(open_descriptor(fd));

    TOwnedFd own(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(own.Valid());
    TOwnedFd copy = own.Duplicate();
    ASSERT_TRUE(copy.Valid());
    EXPECT_NE(copy.Get(), own.Get());
    own.Reset();
    EXPECT_TRUE(open_descriptor(copy.Get())) << "the copy went with the one it was made from";
    struct stat st {};
    ASSERT_EQ(::fstat(copy.Get(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_ino), id.inode);
    const int copied = copy.Get();
    EXPECT_EQ(copy.Close(), 0);
    EXPECT_FALSE(open_descriptor(copied));
    EXPECT_FALSE(copy.Valid());
}

TEST(OwnedFd, AFolderIsOpenedPartByPartAndNeverThroughALink) {
    TTempFolder dir;
    fs::create_directories(dir / "a/b/c");
    fs::create_directory_symlink(dir / "a/b", dir / "a/link");
    write_all(dir / "a/file", "x");
    TFolderHandle root;
    ASSERT_TRUE(root.open(dir.path()));
    struct TRow {
        const char* relative;
        int error; // 0: it opens (a link is no folder to O_DIRECTORY with O_NOFOLLOW)
    };
    const TRow rows[] = {
        {"a", 0},
        {"a/b/c", 0},
        {"a/link", ENOTDIR},
        {"a/link/c", ENOTDIR},
        {"a/file", ENOTDIR},
        {"a/missing/c", ENOENT},
        {"a//b", ENOENT},
        {"", ENOENT},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.relative);
        errno = 0;
        const TOwnedFd fd = plat::os::open_folder_parts(root.fd(), row.relative);
        EXPECT_EQ(fd.Valid(), row.error == 0);
        if (row.error != 0) {
            EXPECT_EQ(errno, row.error);
        }
    }
    TFolderHandle deep;
    ASSERT_TRUE(deep.open_in(root.fd(), "a/b/c", dir / "a/b/c"));
    TFolderHandle through_link;
    EXPECT_FALSE(through_link.open_in(root.fd(), "a/link/c", dir / "a/link/c"));
}

// A file may grow no larger than a few bytes, and the signal for it is ignored: a write past
// that fails with EFBIG, as on a full disk.
class LostWrite : public testing::Test {
protected:
    LostWrite() {
        EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        old_signal = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~LostWrite() override {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, old_signal);
    }
    void Limit(rlim_t bytes) {
        rlimit lowered = before;
        lowered.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    rlimit before{};
    void (*old_signal)(int) = nullptr;
};

TEST_F(LostWrite, BytesAFlushCouldNotWriteAreToldAtTheClose) {
    TTempFolder dir;
    plat::os::TFile file;
    ASSERT_TRUE(file.open(dir / "out.bin", "wb"));
    const std::string bytes(100, 'z');
    ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size()); // still in the buffer
    Limit(10);
    (void)file.size(); // flushes what is pending, with no result of its own to fail
    const plat::os::TOsResult closed = file.close();
    EXPECT_FALSE(closed) << "bytes that are not on the disk were taken for written";
    EXPECT_NE(closed.message.find(dir / "out.bin"), std::string::npos) << closed.message;
}

} // namespace

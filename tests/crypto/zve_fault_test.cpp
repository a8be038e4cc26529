// The container under faults of the file layer: a full disk at any point of the output or at
// its flush or making, a failed flush to disk, a failed rename into place and a work file that cannot be opened,
// for encrypt and decrypt, with the source kept or not. Whatever fails, the source is as it
// was, nothing else is left in the folder (no container, no plain text, no work file) and
// the message says what went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "crypto/container/container.h"
#include "foundation/sort/distribution_sort.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_faults.h"
#include "platform/os/worker_pool.h"
#include "tests/crypto/pubkey_fixture.h"
#include "tests/crypto/zve_container_support.h"
#include "tests/crypto/zve_support.h"

namespace {

using ContainerFaultTest = ZveTest;

enum class TFault { FullAfter, Sync, Rename, Open };

struct TFaultCase {
    const char* what;
    TFault fault;
    // For FullAfter: the bytes the disk still takes, from the size of the whole output.
    std::function<size_t(size_t)> room;
    // For the others: the system's code of the failure.
    unsigned code = 5;
};

constexpr unsigned NO_ROOM = 112;

const TFaultCase FAULTS[] = {
    {"full at once", TFault::FullAfter, [](size_t) { return size_t{0}; }},
    {"full in the header", TFault::FullAfter, [](size_t) { return size_t{2}; }},
    {"full in the first block", TFault::FullAfter, [](size_t) { return size_t{20000}; }},
    {"full in a later block", TFault::FullAfter, [](size_t) { return size_t{70000}; }},
    {"full at the last byte", TFault::FullAfter, [](size_t total) { return total - 1; }},
    {"failed flush to disk", TFault::Sync, nullptr},
    {"no room left for the flush", TFault::Sync, nullptr, NO_ROOM},
    {"failed rename into place", TFault::Rename, nullptr},
    {"work file cannot be opened", TFault::Open, nullptr},
    {"no room left for the work file", TFault::Open, nullptr, NO_ROOM},
};

bool out_of_room(const TFaultCase& c) { return c.fault == TFault::FullAfter || c.code == NO_ROOM; }

// `work` is the part of the work file's path under test: ".tmp" for an output, the private
// folder of the unpacking for the content of a packed container.
void arm(plat::os::TFailingFiles& files, const TFaultCase& c, size_t total, const char* work) {
    const std::string part = work;
    switch (c.fault) {
    case TFault::FullAfter: files.disk_full_after(c.room(total), part); break;
    case TFault::Sync: files.fail_next_sync(c.code, part); break;
    case TFault::Rename: files.fail_next_rename(c.code, part); break;
    case TFault::Open: files.fail_next_open(c.code, 1, part); break;
    }
}

bool starts_with(const TString& text, const std::string& start) { return narrow(text).rfind(start, 0) == 0; }

// What a full disk says: the file it had no room for, and the folder.
std::string no_room_text(const std::string& target) {
    return "There is not enough room on the disk for:\n   " + target + "\nin the folder:\n   " +
           target.substr(0, target.rfind('/')) + "\nNothing of yours was changed.";
}

struct TContent {
    const char* what;
    std::vector<unsigned char> bytes;
};

// Noise is stored as it is (four runs); repetitive bytes go through the ZIP step.
const TContent& content(int i) {
    static const TContent contents[] = {{"unpacked", noise(3 * 32768 + 5)}, {"packed", repetitive(400000)}};
    return contents[i];
}

TEST_F(ContainerFaultTest, EncryptLeavesTheSourceAndNothingElse) {
    for (int kind = 0; kind < 2; ++kind) {
        size_t total = 0;
        {
            TTempDir dir;
            write_bytes(dir / "a.bin", content(kind).bytes);
            TString path = wide(dir / "a.bin"), key(KEY), err;
            ASSERT_TRUE(encrypt(path, key, 'S', true, err)) << narrow(err);
            total = read_bytes(narrow(path)).size();
        }
        for (const auto& c : FAULTS) {
            if (c.fault == TFault::FullAfter && c.room(total) >= total)
                continue;
            for (bool keep : {false, true}) {
                SCOPED_TRACE(std::string(content(kind).what) + ", " + c.what + (keep ? ", keep" : ""));
                TTempDir dir;
                const std::string file = dir / "a.bin";
                write_bytes(file, content(kind).bytes);
                TString path = wide(file), key(KEY), err;
                bool done = true;
                {
                    plat::os::TFailingFiles files;
                    arm(files, c, total, ".tmp");
                    done = encrypt(path, key, 'S', keep, err);
                }
                EXPECT_FALSE(done);
                EXPECT_EQ(read_bytes(file), content(kind).bytes);
                EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.bin"});
                if (out_of_room(c))
                    EXPECT_TRUE(starts_with(err, no_room_text(dir / "a_bin.zve"))) << narrow(err);
                else
                    EXPECT_TRUE(starts_with(err, "Cannot create the encrypted file")) << narrow(err);
                // A full disk is told once, in the run's words: no box of the file's own first.
                EXPECT_FALSE(reported(u"Cannot save to file")) << narrow(err);
                ui_->boxes.clear();
            }
        }
    }
}

TEST_F(ContainerFaultTest, DecryptLeavesTheContainerAndNoPlainText) {
    for (int kind = 0; kind < 2; ++kind) {
        for (const auto& c : FAULTS) {
            for (bool keep : {false, true}) {
                SCOPED_TRACE(std::string(content(kind).what) + ", " + c.what + (keep ? ", keep" : ""));
                TTempDir dir;
                write_bytes(dir / "a.bin", content(kind).bytes);
                TString path = wide(dir / "a.bin"), key(KEY), err;
                ASSERT_TRUE(encrypt(path, key, 'S', false, err)) << narrow(err);
                const auto container = read_bytes(narrow(path));
                // The decrypted work file: the body without its marker (the content, or its archive).
                const size_t total = container.size() - body_offset(container) - 1;
                if (c.fault == TFault::FullAfter && c.room(total) >= total)
                    continue;
                // Packed content is unpacked straight from the container into the private
                // folder of the unpacking: the faults strike the unpacked files there.
                bool done = true;
                {
                    plat::os::TFailingFiles files;
                    arm(files, c, total, kind == 0 ? ".tmp" : ".zelvane-unzip-");
                    TString none, k(KEY);
                    done = decrypt_file(none, path, k, keep, err, nullptr);
                }
                EXPECT_FALSE(done);
                EXPECT_EQ(read_bytes(dir / "a_bin.zve"), container);
                EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a_bin.zve"});
                if (out_of_room(c)) {
                    EXPECT_TRUE(starts_with(err, no_room_text(dir / "a.bin"))) << narrow(err);
                    EXPECT_FALSE(reported(u"Cannot save to file")) << narrow(err);
                    ui_->boxes.clear();
                    continue;
                }
                if (kind == 1) {
                    // The unpacking names what it could not make, write or move.
                    EXPECT_TRUE(starts_with(err, "cannot ")) << narrow(err);
                    continue;
                }
                switch (c.fault) {
                case TFault::FullAfter: break;
                case TFault::Sync: EXPECT_TRUE(starts_with(err, "Cannot save to the file")) << narrow(err); break;
                case TFault::Rename:
                    EXPECT_TRUE(starts_with(err, "Cannot move the decrypted file into place")) << narrow(err);
                    break;
                case TFault::Open:
                    EXPECT_TRUE(starts_with(err, "Cannot create the decrypted file")) << narrow(err);
                    break;
                }
            }
        }
    }
}

// With threads, the cipher's and the archive's output still reaches the disk through the
// calling thread, a batch at a time; a full disk in any batch of either direction is told as
// with one thread and loses nothing.
TEST_F(ContainerFaultTest, FullDiskInALaterBatchOfTheThreadsLosesNothing) {
    // Two threads take 2 MiB of runs a batch: the noise is two batches and a tail; the text is
    // deflated in three blocks and unpacked to 2.5 MiB.
    const TContent contents[] = {{"unpacked", noise(5 << 19, 3)}, {"packed", repetitive(5 << 19)}};
    for (const unsigned threads : {1u, 2u})
        for (const TContent& c : contents)
            for (const double at : {0.1, 0.6}) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads, full at " +
                             std::to_string(at));
                plat::os::set_worker_count(threads);
                TTempDir dir;
                const std::string file = dir / "a.bin";
                write_bytes(file, c.bytes);
                TString path = wide(file), key(KEY), err;
                ASSERT_TRUE(encrypt(path, key, 'S', true, err)) << narrow(err);
                const auto container = read_bytes(narrow(path));
                std::filesystem::remove(narrow(path));
                path = wide(file);
                bool done = true;
                {
                    plat::os::TFailingFiles files;
                    files.disk_full_after(static_cast<size_t>(at * static_cast<double>(container.size())), ".tmp");
                    done = encrypt(path, key, 'S', true, err);
                }
                EXPECT_FALSE(done);
                EXPECT_EQ(read_bytes(file), c.bytes);
                EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.bin"});
                EXPECT_TRUE(starts_with(err, no_room_text(dir / "a_bin.zve"))) << narrow(err);

                std::filesystem::remove(file);
                write_bytes(dir / "a_bin.zve", container);
                {
                    plat::os::TFailingFiles files;
                    files.disk_full_after(static_cast<size_t>(at * static_cast<double>(c.bytes.size())),
                                          c.what[0] == 'u' ? ".tmp" : ".zelvane-unzip-");
                    TString none, k(KEY), enc = wide(dir / "a_bin.zve");
                    done = decrypt_file(none, enc, k, false, err, nullptr);
                }
                EXPECT_FALSE(done);
                EXPECT_EQ(read_bytes(dir / "a_bin.zve"), container);
                EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a_bin.zve"});
                EXPECT_TRUE(starts_with(err, no_room_text(file))) << narrow(err);
            }
}

// A public-key container puts its key block between the two headers; the block is written
// through the same work file, so a full disk there is told as one, and nothing is lost.
class PubkeyFaultTest : public ZveTest {
protected:
    void SetUp() override {
        ZveTest::SetUp();
        prepare_sort(37500); // the key block's format sorts coefficients
        master_pW = u"Test-Master-1!";
    }
    void TearDown() override {
        master_pW = u"";
        delete_sort();
        ZveTest::TearDown();
    }
    const std::string public_key = pubkey_data("mary.bkey");
};

TEST_F(PubkeyFaultTest, FullDiskInTheKeyBlockIsToldAndLosesNothing) {
    const auto bytes = noise(40000);
    struct TRoom {
        const char* what;
        size_t bytes;
    };
    // The first header is 3 bytes, the key block some hundreds; the first run follows.
    for (const TRoom room :
         {TRoom{"in the first header", 2}, TRoom{"in the key block", 100}, TRoom{"in the first run", 5000}}) {
        for (bool keep : {false, true}) {
            SCOPED_TRACE(std::string(room.what) + (keep ? ", keep" : ""));
            TTempDir dir;
            const std::string file = dir / "a.bin";
            write_bytes(file, bytes);
            TString path = wide(file), key = wide(public_key), err;
            bool done = true;
            {
                plat::os::TFailingFiles files;
                files.disk_full_after(room.bytes, ".tmp");
                done = encrypt(path, key, 'A', keep, err);
            }
            EXPECT_FALSE(done);
            EXPECT_FALSE(reported(u"in append_epw")); // no "Debug:" box for a full disk
            EXPECT_EQ(read_bytes(file), bytes);
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.bin"});
            EXPECT_TRUE(starts_with(err, no_room_text(dir / "a_bin.zve"))) << narrow(err);
        }
    }
}

TEST_F(PubkeyFaultTest, FullDiskWhileDecryptingKeepsTheContainer) {
    TTempDir dir;
    const std::string file = dir / "a.bin";
    const auto bytes = noise(40000);
    write_bytes(file, bytes);
    TString path = wide(file), key = wide(public_key), err;
    ASSERT_TRUE(encrypt(path, key, 'A', false, err)) << narrow(err);
    const auto container = read_bytes(narrow(path));
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "");
        bool done = true;
        {
            plat::os::TFailingFiles files;
            files.disk_full_after(20000, ".tmp");
            TString none, enc = path, vkey = wide(pubkey_data("mary_vkey.zve"));
            done = decrypt_file(none, enc, vkey, keep, err, nullptr);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(read_bytes(dir / "a_bin.zve"), container);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a_bin.zve"});
        EXPECT_TRUE(starts_with(err, no_room_text(file))) << narrow(err);
    }
}

} // namespace

// The ZIP step: packing only when it pays, unpacking confined below its destination and
// under the name the caller decided, nothing replaced without the user's yes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crypto/zipstep/zip_step.h"
#include "foundation/ui/program_globals.h"
#include "foundation/ui/ui_service.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_support.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own work folder through dir_. Tests that expect a question queue the answer
// in ui_->answers before the call that asks it.
class ZipStepTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Set after the base set-up, so this value stands whatever that one assigns.
        ERASE_passes = 1;
    }
    std::string zip_fixture(const char* name) { return std::string(ZELVANE_TEST_DATA) + "/zip/" + name; }
    TTempDir dir_;
};

TEST_F(ZipStepTest, SuffixTable) {
    EXPECT_STREQ(zip_suffix(8), "zip");
    EXPECT_STREQ(zip_suffix(1), "zip0");
    EXPECT_STREQ(zip_suffix(14), "lmza");
    EXPECT_STREQ(zip_suffix(98), "PPMD");
    // A method number without a suffix gives a null pointer rather than an empty string, so
    // callers must check before using the result.
    EXPECT_EQ(zip_suffix(0), nullptr);
    EXPECT_EQ(zip_suffix(11), nullptr);
}

TEST_F(ZipStepTest, FileThatDoesNotShrinkIsNotPacked) {
    for (size_t n : {size_t{1}, size_t{4000}}) {
        const std::string file = dir_ / "tiny.bin";
        write_bytes(file, noise(n));
        TString path = wide(file);
        // Starts at -1 so that the 0 expected below proves the call wrote it, even though nothing
        // was packed.
        int saved = -1;
        EXPECT_EQ(zip_compress(path, true, &saved, false), '=');
        EXPECT_EQ(narrow(path), file);
        EXPECT_EQ(saved, 0);
        // The source is the only name left, so the attempt leaves no archive or work file behind.
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"tiny.bin"});
    }
}

TEST_F(ZipStepTest, RepetitiveFileIsPackedAndSourceErasedWhenAsked) {
    const std::string file = dir_ / "data.txt";
    write_bytes(file, repetitive(100000));
    TString path = wide(file);
    int saved = 0;
    EXPECT_EQ(zip_compress(path, true, &saved, true), 'Y');
    EXPECT_EQ(narrow(path), dir_ / "data_txt.zip");
    // For a file, saved is the source size less the archive size: an archive of 1000 bytes would
    // give 99000. The next check therefore holds the archive below 10000 bytes.
    EXPECT_EQ(saved, 100000 - static_cast<int>(fs::file_size(dir_ / "data_txt.zip")));
    EXPECT_GT(saved, 90000);
    EXPECT_FALSE(exists(file));
}

TEST_F(ZipStepTest, FolderIsAlwaysPackedAndComesBack) {
    const std::string top = dir_ / "Photos";
    fs::create_directories(top + "/empty");
    fs::create_directories(top + "/sub");
    write_bytes(top + "/sub/n.bin", noise(100));
    // The literals are split because a hex escape takes in every hex digit that follows: the b and
    // e of "bersicht", or the last e of the content, would otherwise be read as part of the
    // escape.
    write_text(top + "/\xc3\xbc"
                     "bersicht.txt",
               "gr\xc3\xbc\xc3\x9f"
               "e");
    // The slash at the end must not reach the archive's name: the result is Photos.zip beside the
    // folder, not a file inside it.
    TString path = wide(top + "/");
    int saved = 0;
    ASSERT_EQ(zip_compress(path, true, &saved, true), 'Y');
    // For a folder, saved is just 1, not a count of bytes as it is for a file.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(narrow(path), dir_ / "Photos.zip");
    EXPECT_FALSE(exists(top));

    TString err;
    ASSERT_EQ(zip_decompress(path, false, err), 'Y') << narrow(err);
    EXPECT_EQ(narrow(path), top);
    EXPECT_TRUE(fs::is_directory(top + "/empty"));
    EXPECT_EQ(read_bytes(top + "/sub/n.bin"), noise(100));
    // Seven bytes of UTF-8: three plain letters and two characters of two bytes each.
    EXPECT_EQ(read_bytes(top + "/\xc3\xbc"
                               "bersicht.txt")
                  .size(),
              7u);
    EXPECT_TRUE(exists(dir_ / "Photos.zip")); // the archive is the caller's to erase
}

TEST_F(ZipStepTest, ExistingArchiveIsKeptWhenTheUserSaysNo) {
    const std::string file = dir_ / "data.txt";
    write_bytes(file, repetitive(10000));
    write_text(dir_ / "data_txt.zip", "mine");
    // Used up by the question about the existing archive. The refusal returns 'E', and both the
    // path and the four bytes of "mine" stay as they were.
    ui_->answers.push_back(mb::IDNO);
    TString path = wide(file);
    EXPECT_EQ(zip_compress(path, false, nullptr, false), 'E');
    EXPECT_EQ(narrow(path), file);
    EXPECT_EQ(read_bytes(dir_ / "data_txt.zip").size(), 4u);
    EXPECT_TRUE(reported(u"already exists.\n\nDo you want to over-write it?"));
}

TEST_F(ZipStepTest, MissingSourceIsReported) {
    TString path = wide(dir_ / "gone.txt");
    EXPECT_EQ(zip_compress(path, true, nullptr, false), 'E');
    EXPECT_TRUE(reported(u"The file/folder to be compressed:\n   "));
}

TEST_F(ZipStepTest, FileArchiveComesBackUnderItsOwnName) {
    const std::string file = dir_ / "report.pdf";
    write_bytes(file, repetitive(50000));
    TString path = wide(file);
    ASSERT_EQ(zip_compress(path, true, nullptr, true), 'Y');
    TString err;
    ASSERT_EQ(zip_decompress(path, true, err), 'Y') << narrow(err);
    EXPECT_EQ(narrow(path), file);
    EXPECT_EQ(read_bytes(file), repetitive(50000));
}

// Yes merges: what the archive holds comes in, and what the folder held besides stays.
TEST_F(ZipStepTest, OverwritingAFolderNeedsYesAndKeepsWhatTheArchiveDoesNotHold) {
    const std::string top = dir_ / "Photos";
    fs::create_directories(top);
    write_text(top + "/new.txt", "new");
    TString path = wide(top);
    ASSERT_EQ(zip_compress(path, true, nullptr, true), 'Y');
    // Packing erased the folder, so it is made again with old.txt alone. If new.txt is there at
    // the end, it came out of the archive.
    fs::create_directories(top);
    write_text(top + "/old.txt", "old");

    ui_->answers.push_back(mb::IDNO);
    TString err;
    // The call takes its path by reference and may change it, so each try starts from a fresh copy
    // of the archive's path.
    TString zip = path;
    // A no to the merge gives 'R', which callers can tell from the 'E' of a failure.
    EXPECT_EQ(zip_decompress(zip, false, err), 'R');
    EXPECT_TRUE(exists(top + "/old.txt"));

    zip = path;
    EXPECT_EQ(zip_decompress(zip, false, err), 'Y') << narrow(err); // the double answers yes
    EXPECT_TRUE(exists(top + "/old.txt"));
    EXPECT_TRUE(exists(top + "/new.txt"));
    // No name starting with ".zve-" may remain beside the output after either the refusal or the
    // merge.
    for (const auto& name : names_in(dir_.path()))
        EXPECT_EQ(name.rfind(".zve-", 0), std::string::npos) << name;
}

TEST_F(ZipStepTest, NotAnArchiveIsReportedAndKept) {
    const std::string file = dir_ / "fake_txt.zip";
    write_text(file, "this is not a zip archive at all");
    TString path = wide(file);
    TString err;
    EXPECT_EQ(zip_decompress(path, true, err), 'E');
    EXPECT_EQ(narrow(err), "Cannot open ZIP file: " + file);
    const std::string text = "this is not a zip archive at all";
    EXPECT_EQ(read_bytes(file), std::vector<unsigned char>(text.begin(), text.end()));
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"fake_txt.zip"});
}

TEST_F(ZipStepTest, CraftedArchivesAreRefused) {
    for (const char* name :
         {"dotdot.zip", "nested_dotdot.zip", "absolute.zip", "symlink.zip", "fifo.zip", "backslash_dotdot.zip"}) {
        // A new folder for each archive, so that nothing left by one can hide or cause a failure
        // in the next.
        TTempDir dir;
        const std::string copy = dir / "work.zip";
        fs::copy_file(zip_fixture(name), copy);
        TString zip = wide(copy);
        TString target = wide(dir / "out");
        TString err;
        EXPECT_EQ(zip_decompress_to(zip, target, false, err), 'E') << name;
        EXPECT_FALSE(exists(dir / "out")) << name;
        // An entry named ../evil.txt, joined to the target "out", would land here, one level above
        // the destination.
        EXPECT_FALSE(exists(dir / "evil.txt")) << name;
        EXPECT_TRUE(err.Contains(u"while extracting the file:")) << name;
    }
    // A file's archive must hold exactly one file.
    for (const char* name : {"duplicate.zip", "file_then_folder.zip", "foreign.zip"}) {
        TTempDir dir;
        const std::string copy = dir / "work.zip";
        fs::copy_file(zip_fixture(name), copy);
        TString zip = wide(copy);
        TString target = wide(dir / "report.pdf");
        TString err;
        EXPECT_EQ(zip_decompress_to(zip, target, true, err), 'E') << name;
        // Finding only the copied archive shows that neither a partial report.pdf nor a work
        // folder outlives the refusal.
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"work.zip"}) << name;
    }
}

} // namespace

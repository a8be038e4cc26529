// Derived names (change_suffix / orig_suffix) and random output names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "crypto/charset/character_sets.h"
#include "crypto/names/derived_names.h"
#include "crypto/names/random_names.h"
#include "tests/crypto/engine_fixture.h"
#include "tests/crypto/zve_support.h"

namespace {

using NamesTest = EngineTest;

// Checks how one path is turned into another, first with tables of names and then with real files
// in temporary folders. The two tables show the halves of one rule: the last dot of a name is
// folded to '_' ahead of a new extension, and a later call turns the '_' back into the dot. The
// functions edit the path they are given, so each row starts from a fresh copy and reads the
// result from it. The random and temporary names are held against the disk, where a file may be
// renamed or a folder made.
struct TChangeCase {
    const char16_t* path;
    const char* suffix;
    const char16_t* expected;
};

// Only the last dot of the name itself folds: archive.tar.gz becomes archive.tar_gz.zve, while the
// dot in the folder data.old and the leading dot of .profile stay. A trailing slash is dropped
// first, so /docs/Photos/ gives /docs/Photos.zip.
TEST_F(NamesTest, ChangeSuffixFoldsTheExtensionIntoTheName) {
    const TChangeCase cases[] = {
        {u"/docs/report.pdf", "zve", u"/docs/report_pdf.zve"},
        {u"/docs/Photos/", "zip", u"/docs/Photos.zip"},
        {u"/docs/.profile", "zve", u"/docs/.profile.zve"},
        {u"/data.old/notes", "zve", u"/data.old/notes.zve"},
        {u"/docs/name.", "zve", u"/docs/name_.zve"},
        {u"/docs/archive.tar.gz", "zve", u"/docs/archive.tar_gz.zve"},
        {u"report.pdf", "zip", u"report_pdf.zip"},
        {u"/docs/Mary-2.vkey", "zve", u"/docs/Mary-2_vkey.zve"},
    };
    for (const auto& c : cases) {
        TString path(c.path);
        EXPECT_TRUE(change_suffix(path, c.suffix));
        EXPECT_EQ(str(path), c.expected) << to_utf8(c.path);
    }
}

struct TOrigCase {
    const char16_t* path;
    // False for a folder, which needs no '_': Photos.zip gives Photos without a box, where a file
    // with no '_' is refused.
    bool is_file;
    bool ok;
    // Checked on refusal too: the extension is cut off even then, and the message shows the
    // shortened path.
    const char16_t* expected;
    const char16_t* message; // nullptr: no box
};

// A '_' alone is not enough: the tails "", "b" and "pdf" are accepted as old extensions, but
// "archive" in my_archive.zve is refused.
TEST_F(NamesTest, OrigSuffixRestoresTheSourceName) {
    const TOrigCase cases[] = {
        {u"/docs/report_pdf.zve", true, true, u"/docs/report.pdf", nullptr},
        {u"/docs/Photos.zip", false, true, u"/docs/Photos", nullptr},
        {u"/docs/name_.zve", true, true, u"/docs/name.", nullptr},
        {u"/docs/a_b.zve", true, true, u"/docs/a.b", nullptr},
        {u"/docs/my_archive.zve", true, false, u"/docs/my_archive",
         u"The encrypted file: /docs/my_archive\nShould be in the format <name>_old.zve"},
        {u"/docs/packed.zvc", true, false, u"/docs/packed",
         u"The compressed file: /docs/packed\nShould be in the format <name>_old.zvc"},
        {u"/docs/other.abc", true, false, u"/docs/other",
         u"The ??? file: /docs/other\nShould be in the format <name>_old.abc"},
        {u"/docs/plain", true, false, u"/docs/plain", u"The file: /docs/plain\nShould be in the format <name>_old."},
        // A '_' in a folder name is never taken for the folded dot.
        {u"/my_a/b.zve", true, false, u"/my_a/b",
         u"The encrypted file: /my_a/b\nShould be in the format <name>_old.zve"},
    };
    for (const auto& c : cases) {
        // A new double for each row, so the one box counted below belongs to this row.
        TScopedUiDouble ui;
        TString path(c.path);
        EXPECT_EQ(orig_suffix(path, c.is_file), c.ok) << to_utf8(c.path);
        EXPECT_EQ(str(path), c.expected) << to_utf8(c.path);
        if (c.message) {
            ASSERT_EQ(ui->boxes.size(), 1u) << to_utf8(c.path);
            EXPECT_EQ(ui->boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(ui->boxes.empty()) << to_utf8(c.path);
        }
    }
}

// True for an empty string as well, so the caller checks the length separately. The cast keeps
// bytes above 127 from turning negative.
bool all_digits_or_upper(const std::string& s) {
    for (char c : s)
        if (index_in_set(digit_chaR, DIGIT_SIZE, static_cast<unsigned char>(c)) < 0)
            return false;
    return true;
}

TEST_F(NamesTest, RandomFileNameKeepsTheFolderAndTakesTheExtension) {
    TTempDir dir;
    // Length and characters are random, so one draw would show little of the range of 5 to 15.
    for (int i = 0; i < 20; ++i) {
        TString path = wide(dir / "secret report.pdf");
        random_file_name(path, "zve");
        const std::string got = narrow(path);
        ASSERT_EQ(got.rfind(dir.path() + "/", 0), 0u);
        const std::string name = got.substr(dir.path().size() + 1);
        // Without this stop, size() - 4 would wrap around on a shorter name and substr would
        // throw.
        ASSERT_GT(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 4), ".zve");
        const std::string stem = name.substr(0, name.size() - 4);
        EXPECT_GE(stem.size(), 5u);
        EXPECT_LE(stem.size(), 15u);
        EXPECT_TRUE(all_digits_or_upper(stem)) << stem;
    }
    EXPECT_TRUE(names_in(dir.path()).empty()); // nothing is created or renamed with an extension given
}

TEST_F(NamesTest, RandomFileNameWithoutExtensionRenamesTheFile) {
    TTempDir dir;
    write_text(dir / "holiday.JPG", "picture");
    TString path = wide(dir / "holiday.JPG");
    random_file_name(path, nullptr);
    const std::string got = narrow(path);
    EXPECT_EQ(got.substr(got.size() - 4), ".JPG");
    EXPECT_FALSE(exists(dir / "holiday.JPG"));
    // Seven bytes are the length of "picture": the content moved along with the name.
    EXPECT_EQ(read_bytes(got).size(), 7u);
}

TEST_F(NamesTest, RandomFolderIsNewAndPrivate) {
    TTempDir runtime;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because setenv may invalidate the text getenv pointed to.
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    TString a, b;
    EXPECT_TRUE(random_folder(a));
    EXPECT_TRUE(random_folder(b));
    // Put back before the first ASSERT, which would leave the test early with the variable still
    // changed.
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");

    const std::string pa = narrow(a);
    EXPECT_EQ(pa.rfind(runtime.path() + "/", 0), 0u);
    EXPECT_EQ(pa.back(), '/');
    EXPECT_NE(pa, narrow(b));
    struct stat st {};
    ASSERT_EQ(::stat(pa.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(NamesTest, TempNamesNeverMeetAFileOfTheUser) {
    TTempDir dir;
    TString near = wide(dir / "report.pdf");
    TString a, b;
    temp_file_name(a, near, "zip");
    // The first name becomes a real file, so handing it out again would meet something already
    // there.
    write_text(narrow(a), "taken");
    temp_file_name(b, near, "zip");
    EXPECT_NE(str(a), str(b));
    EXPECT_EQ(narrow(b).rfind(dir.path() + "/.zve-", 0), 0u);
}

} // namespace

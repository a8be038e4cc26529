// The installed-version probe and the marker search.

#include "foundation/files/disk_file.h"
#include "records/settings/version_probe.h"
#include "tests/records/settings_fixture.h"

using namespace std::string_literals;

// Only tool.phf exists here, so 1.05 comes from its settings record each time; the .exe name and
// the bare name lead to that same file.
TEST_F(SettingsTest, VersionFromTheSettingsRecordWhetherTheProgramOrItsSettingsIsNamed) {
    make_settings(path("tool.phf"), {});
    EXPECT_FLOAT_EQ(version_num(wpath("tool.phf").c_str()), 1.05f);
    EXPECT_FLOAT_EQ(version_num(wpath("tool.exe").c_str()), 1.05f);
    EXPECT_FLOAT_EQ(version_num(wpath("tool").c_str()), 1.05f);
    EXPECT_TRUE(quiet());
}

TEST_F(SettingsTest, VersionOfRefusedEndingsAndMissingFilesIsZero) {
    make_settings(path("tool.phf"), {});
    // tool.phf is there, so these first two zeros come from the mixed-case endings alone; the
    // none.exe cases find no file.
    EXPECT_EQ(version_num(wpath("tool.Exe").c_str()), 0.0f);
    EXPECT_EQ(version_num(wpath("tool.pHf").c_str()), 0.0f);
    EXPECT_EQ(version_num(wpath("none.exe").c_str()), 0.0f);
    EXPECT_EQ(version_num(wpath("none.exe").c_str(), u"ZVVER"), 0.0f);
    EXPECT_TRUE(quiet());
}

TEST_F(SettingsTest, VersionFromTheTextBehindAMarkerInTheProgram) {
    const struct {
        std::string tail; // what follows the marker and its NUL
        float version;
    } cases[] = {
        {"1.07\0junk"s, 1.07f}, {"2.5\r\n"s, 2.5f}, {"123456\0"s, 123456.0f}, {"1.07abc"s, 0.0f}, // seven characters
        {"beta\0"s, 0.0f},
    };
    for (const auto& c : cases) {
        // The literal is split after \x7f because a following E would be read as one more hex
        // digit. ZVVE before the marker makes the search fail on its fifth character, at the very
        // Z that begins the full marker.
        write_bytes(path("prog.exe"), "\x7f"
                                      "ELF....ZVVE"s +
                                          "ZVVER\0"s + c.tail);
        EXPECT_FLOAT_EQ(version_num(wpath("prog.exe").c_str(), u"ZVVER"), c.version) << c.tail;
    }
    EXPECT_TRUE(quiet());
}

TEST_F(SettingsTest, FileContainsNeedsTheMarkersTerminatorAndLeavesTheFileBehindIt) {
    write_bytes(path("f.bin"), "xxABCyyABC\0tail"s);
    TDiskFile file;
    ASSERT_TRUE(file_contains(file, wpath("f.bin").c_str(), u"ABC", u"rb"));
    // The ABC at byte 2 is passed over because y follows it. The one at byte 7 ends at 9, its NUL
    // is byte 10, and reading goes on at 11.
    EXPECT_EQ(file.Get_pos(), 11);
    file.Close();
    write_bytes(path("g.bin"), "ABCABC"s);
    EXPECT_FALSE(file_contains(file, wpath("g.bin").c_str(), u"ABC", u"rb"));
    file.Close();
    // "*" matches any byte; a restart after a mismatch keeps a byte that begins the marker.
    write_bytes(path("h.bin"), "xAZC\0"s);
    EXPECT_TRUE(file_contains(file, wpath("h.bin").c_str(), u"A*C", u"rb"));
    file.Close();
    write_bytes(path("i.bin"), "AABC\0"s);
    EXPECT_TRUE(file_contains(file, wpath("i.bin").c_str(), u"ABC", u"rb"));
    file.Close();
    EXPECT_FALSE(file_contains(file, wpath("missing.bin").c_str(), u"A", u"rb"));
}

TEST_F(SettingsTest, AMarkerStartingWithADigitIsSoughtFrom30PercentOnPassingOverLetters) {
    // 100 bytes: the plain marker in the first 30, the lettered one after them.
    std::string early = "42\0"s + std::string(27, '.');
    std::string bytes = early + "4ab2\0"s + std::string(65, '.');
    ASSERT_EQ(bytes.size(), 100u);
    write_bytes(path("p.bin"), bytes);
    TDiskFile file;
    ASSERT_TRUE(file_contains(file, wpath("p.bin").c_str(), u"42", u"rb"));
    // The plain marker at byte 0 lies before the 30 percent mark. The match is 4ab2 at bytes 30 to
    // 33, with a and b passed over, and the NUL at 34, which leaves 35.
    EXPECT_EQ(file.Get_pos(), 35);
    file.Close();
    write_bytes(path("q.bin"), early + std::string(70, '.'));
    EXPECT_FALSE(file_contains(file, wpath("q.bin").c_str(), u"42", u"rb"));
}

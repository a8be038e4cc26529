// The name an original of the user's is kept under beside what took its name: the whole ending
// of a packed archive stays, and a long name is shortened so that it fits on the disk, at a
// character's edge.
#include <gtest/gtest.h>

#include <string>

#include "crypto/workfile/kept_original_name.h"

namespace {

// The short rows below spell this text out in full, so a new wording must be changed there too. A
// new length also shifts every repeat count in the long rows, since those are worked out from 29.
const std::string TOLD = " (before the cut-off decrypt)"; // 29 bytes

// The count is of copies, not bytes: 125 copies of a two-byte character make 250 bytes.
std::string times(const std::string& part, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += part;
    return text;
}

TEST(KeptOriginalNameTest, KnownNames) {
    struct TCase {
        const char* what;
        std::string name;
        // Counts from zero, while the number in the name counts from one and is left out at first:
        // 0 adds nothing, 1 adds " 2", 9 adds " 10".
        int attempt;
        std::string kept;
    };
    const std::string e_acute = "\xC3\xA9";       // two bytes
    const std::string snowman = "\xE2\x98\x83";   // three bytes
    const std::string emoji = "\xF0\x9F\x98\x80"; // four bytes
    // In the long rows the stem gets what 255 bytes leave after the told text, the number and the
    // ending: 255 - 29 - 4 = 222 for ".txt", and 219 once " 10" is added. Whole characters only:
    // "a" and 73 three-byte ones fill 220 of the 222, as a 74th would need 223. The last row's
    // ending cannot fit, so it is cut like a stem, to 226 bytes.
    const TCase cases[] = {
        {"a plain ending", "f00.txt", 0, "f00 (before the cut-off decrypt).txt"},
        {"the second try", "f00.txt", 1, "f00 (before the cut-off decrypt) 2.txt"},
        {"no ending", "README", 0, "README (before the cut-off decrypt)"},
        {"a leading dot is no ending", ".profile", 0, ".profile (before the cut-off decrypt)"},
        {"the last of two dots", "report.final.pdf", 0, "report.final (before the cut-off decrypt).pdf"},
        {"a packed archive", "archive.tar.gz", 0, "archive (before the cut-off decrypt).tar.gz"},
        {"bzip2", "src.tar.bz2", 2, "src (before the cut-off decrypt) 3.tar.bz2"},
        {"xz", "src.tar.xz", 0, "src (before the cut-off decrypt).tar.xz"},
        {"zstd, in capitals", "SRC.TAR.ZST", 0, "SRC (before the cut-off decrypt).TAR.ZST"},
        {"only the archive's ending", ".tar.gz", 0, ".tar (before the cut-off decrypt).gz"},
        {"tar alone is one ending", "notes.tar", 0, "notes (before the cut-off decrypt).tar"},
        {"gz alone is one ending", "notes.gz", 0, "notes (before the cut-off decrypt).gz"},
        {"a name of 255 bytes", times("a", 251) + ".txt", 0, times("a", 222) + TOLD + ".txt"},
        {"one that just fits", times("a", 222) + ".txt", 0, times("a", 222) + TOLD + ".txt"},
        {"one byte over", times("a", 223) + ".txt", 0, times("a", 222) + TOLD + ".txt"},
        {"the tenth try", times("a", 251) + ".txt", 9, times("a", 219) + TOLD + " 10" + ".txt"},
        {"the hundredth try", times("a", 251) + ".txt", 99, times("a", 218) + TOLD + " 100" + ".txt"},
        {"a long archive", times("b", 248) + ".tar.gz", 0, times("b", 219) + TOLD + ".tar.gz"},
        {"two-byte characters, cut between", times(e_acute, 125) + ".txt", 0, times(e_acute, 111) + TOLD + ".txt"},
        {"two-byte characters, not cut inside", "a" + times(e_acute, 125) + ".txt", 0,
         "a" + times(e_acute, 110) + TOLD + ".txt"},
        {"three-byte characters", "a" + times(snowman, 83) + ".txt", 0, "a" + times(snowman, 73) + TOLD + ".txt"},
        {"four-byte characters", "abc" + times(emoji, 62) + ".txt", 0, "abc" + times(emoji, 54) + TOLD + ".txt"},
        {"an ending too long to keep", "a." + times("x", 250), 0, "a." + times("x", 224) + TOLD},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string kept = kept_original_name(c.name, c.attempt);
        EXPECT_EQ(kept, c.kept);
        // The limit is in bytes, so it is checked on size() and not on a count of characters.
        EXPECT_LE(kept.size(), 255u);
    }
}

// A name that is not UTF-8 is still shortened to fit, wherever its bytes fall.
TEST(KeptOriginalNameTest, ANameThatIsNotUtf8StillFits) {
    // 0x80 only ever continues a UTF-8 character, so a step back to a character's start would find
    // none in the whole stem.
    const std::string name = times("\x80", 251) + ".bin";
    const std::string kept = kept_original_name(name, 0);
    // The stem is cut at the plain byte limit, 255 - 29 - 4 = 222, rather than shrunk to nothing.
    EXPECT_EQ(kept, times("\x80", 222) + TOLD + ".bin");
}

} // namespace

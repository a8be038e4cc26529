// The numbers of a journal line (inodes, births, sizes, trees) are read by one reader: a number
// must stand there and a space must end it, or the line is not the one written.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "crypto/workfile/journal_escape.h"

namespace {

TEST(JournalNumberTest, ReadsANumberEndedByASpaceAndNothingElse) {
    const struct {
        const char* line;
        size_t at;
        bool read;
        uint64_t value;
        size_t after;
    } cases[] = {
        {"12 rest", 0, true, 12, 3},  {"0 ", 0, true, 0, 2},
        {"I 7 8 ", 2, true, 7, 4},    {"18446744073709551615 x", 0, true, UINT64_MAX, 21},
        {"12", 0, false, 0, 0},       // the line ends where a space must stand
        {"12\tpath", 0, false, 0, 0}, // a tab parts paths, not numbers
        {"12x ", 0, false, 0, 0},     {"x 12 ", 0, false, 0, 0},
        {" ", 0, false, 0, 0},        {"", 0, false, 0, 0},
        {"7 9", 2, false, 0, 2},
    };
    for (const auto& c : cases) {
        size_t at = c.at;
        uint64_t value = 0;
        EXPECT_EQ(read_journal_number(c.line, at, value), c.read) << '"' << c.line << '"';
        EXPECT_EQ(at, c.read ? c.after : c.at) << '"' << c.line << '"';
        if (c.read) {
            EXPECT_EQ(value, c.value) << '"' << c.line << '"';
        }
    }
}

TEST(JournalNumberTest, ReadsTheFieldsOfALineOneAfterAnother) {
    const std::string line = "305 41 9 tail";
    size_t at = 0;
    uint64_t a = 0;
    uint64_t b = 0;
    uint64_t c = 0;
    ASSERT_TRUE(read_journal_number(line, at, a));
    ASSERT_TRUE(read_journal_number(line, at, b));
    ASSERT_TRUE(read_journal_number(line, at, c));
    EXPECT_EQ(a, 305u);
    EXPECT_EQ(b, 41u);
    EXPECT_EQ(c, 9u);
    EXPECT_EQ(line.substr(at), "tail");
    EXPECT_FALSE(read_journal_number(line, at, a));
}

} // namespace

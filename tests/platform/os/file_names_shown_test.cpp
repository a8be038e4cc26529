// File names as messages show them, and the count of a file's names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/os/link_count.h"
#include "platform/os/utf.h"
#include "tests/platform/os/temp_folder.h"
#include "tests/support/text_printers.h"

namespace {

// Valid UTF-8 is shown as it is, a U+FFFD that the name really holds included; every byte
// that is no part of valid UTF-8 is written out, so that two different names never look
// the same.
TEST(ShownName, ValidUtf8StaysAndEveryOtherByteIsWrittenOut) {
    struct TCase {
        const char* what;
        std::string bytes;
        std::u16string shown;
    };
    const TCase cases[] = {
        {"ASCII", "report.txt", u"report.txt"},
        {"UTF-8", "caf\xC3\xA9.txt", u"caf\u00E9.txt"},
        {"a character beyond the BMP", "\xF0\x9F\x93\x84.pdf", u"\U0001F4C4.pdf"},
        {"Latin-1", "caf\xE9.txt", u"caf\\xE9.txt"},
        {"a real replacement character", "a\xEF\xBF\xBD", u"a\uFFFD"},
        {"a sequence cut short", "x\xE2\x82", u"x\\xE2\\x82"},
        {"a sequence cut by ASCII", "\xE2\x82z", u"\\xE2\\x82z"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\\xED\\xA0\\x80"},
        {"an overlong slash", "\xC0\xAF", u"\\xC0\\xAF"},
        {"a lone continuation byte",
         "\x80"
         "a",
         u"\\x80a"},
        {"empty", "", u""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(plat::os::shown_name(c.bytes), c.shown) << c.what;
}

TEST(NameCount, CountsTheNamesOfTheOpenFile) {
    TTempFolder dir;
    write_all(dir / "a", "data");
    const int fd = ::open((dir / "a").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    uint64_t names = 0;
    EXPECT_TRUE(plat::os::name_count(fd, names));
    EXPECT_EQ(names, 1u);
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "b").c_str()), 0);
    EXPECT_TRUE(plat::os::name_count(fd, names));
    EXPECT_EQ(names, 2u);
    ASSERT_EQ(::unlink((dir / "a").c_str()), 0);
    ASSERT_EQ(::unlink((dir / "b").c_str()), 0);
    EXPECT_TRUE(plat::os::name_count(fd, names));
    EXPECT_EQ(names, 0u) << "open but without a name";
    ::close(fd);
    EXPECT_FALSE(plat::os::name_count(-1, names));
}

} // namespace

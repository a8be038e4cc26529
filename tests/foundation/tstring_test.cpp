/*
 * Checks the string class on which the text code rests: how its buffer grows and is kept, how
 * bytes are widened, how positions are interpreted, and how the length cap and bad indexes are
 * handled. Capacities are compared exactly and include the terminator. Misuse does not throw; it
 * shows a message box, which a scoped user-interface double collects for the test. The last tests
 * call the free functions that work on plain character arrays.
 */
#include "foundation/text/tstring.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

namespace {

std::u16string many(char16_t c, int n) { return std::u16string(static_cast<size_t>(n), c); }

TEST(TStringBuffer, EmptyAssignmentLeavesTwoUnitBuffer) {
    TString s;
    s = u"";
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Capacity(), 2);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s[0], u'\0');
}

// Emptying a text is how a password is forgotten: nothing of it stays in the buffer it keeps.
TEST(TStringBuffer, EmptyingClearsTheWholeBufferItKeeps) {
    TString password(u"Tq6Lc8Ls6Ez1Bc7Ik5Cx");
    // Address and capacity are taken before the text is emptied. The assertion below comes before
    // the loop because the loop reads through this old pointer, which is valid only if the buffer
    // was kept.
    const char16_t* buffer = password.Str_ptr();
    const int capacity = password.Capacity();
    password = u"";
    ASSERT_EQ(password.Str_ptr(), buffer) << "the buffer is kept";
    for (int i = 0; i < capacity; ++i)
        EXPECT_EQ(buffer[i], u'\0') << i;
}

TEST(TStringBuffer, SizedConstructorReservesAtLeastTwoUnits) {
    struct Case {
        int n;
        int capacity;
    };
    // Capacity counts the terminator, so 10 characters give 11 units; zero and negative sizes fall
    // back to the minimum of 2.
    for (const Case c : {Case{0, 2}, Case{-5, 2}, Case{10, 11}}) {
        TString s(c.n);
        EXPECT_EQ(s.Capacity(), c.capacity) << c.n;
        EXPECT_TRUE(s.IsEmpty());
    }
}

TEST(TStringBuffer, AssignmentAllocatesExactlyAndNeverShrinks) {
    TString s;
    s = u"abcdef";
    EXPECT_EQ(s.Capacity(), 7);
    s = u"ab";
    EXPECT_EQ(s.Capacity(), 7);
    EXPECT_EQ(str(s), u"ab");
}

TEST(TStringBuffer, AppendGrowsByAThird) {
    TString s(u"abc"); // capacity 4
    s << u"defgh";     // N = 8 -> 8 + 1 + 8/3 = 11
    EXPECT_EQ(s.Capacity(), 11);
    EXPECT_EQ(str(s), u"abcdefgh");
}

TEST(TStringCopy, TakesFirstOrLastCharacters) {
    struct Case {
        int n;
        std::u16string expected;
    };
    const TString source(u"abcdef");
    // A positive count takes characters from the front, a negative one from the end. A count
    // beyond the length gives the whole text, and 0 gives an empty one.
    for (const auto& c : {Case{2, u"ab"}, Case{-3, u"def"}, Case{-10, u"abcdef"}, Case{10, u"abcdef"}, Case{0, u""}}) {
        TString s;
        s.Copy(source, c.n);
        EXPECT_EQ(str(s), c.expected) << c.n;
    }
}

TEST(TStringCopy, FromOwnTextChangesNothing) {
    TString s(u"abcdef");
    // The count of 2 has no effect here: a copy from the string's own buffer leaves the text
    // uncut.
    s.Copy(s.Str_ptr(), 2);
    EXPECT_EQ(str(s), u"abcdef");
}

TEST(TStringCopy, SetStringWithCountStopsAtTextEnd) {
    TString s;
    s.Set_string(u"0123456789", 4);
    EXPECT_EQ(str(s), u"0123");
    // The count is an upper limit, so the terminator after "ab" ends the copy before the four
    // characters are reached.
    s.Set_string(u"ab", 4);
    EXPECT_EQ(str(s), u"ab");
}

TEST(TStringWidening, SingleBytesAreSignedTextIsLatin1) {
    TString s;
    // A single char is widened with its sign, so 0xE9 becomes 0xFFE9. Text given as a char pointer
    // is read as Latin-1 and gives 0x00E9 instead.
    s << 'A' << static_cast<char>(0xE9);
    EXPECT_EQ(s[1], u'\xFFE9');
    TString copy;
    copy = s; // every copy folds signed-widened bytes back to Latin-1
    EXPECT_EQ(copy[1], u'\x00E9');

    TString latin("caf\xE9");
    EXPECT_EQ(latin[3], u'\x00E9');
    TString appended(u"x");
    appended << "\xE9";
    EXPECT_EQ(appended[1], u'\x00E9');
}

TEST(TStringWidening, EightBitInsertIntoRoomySignedWidens) {
    TString s(20);
    s = u"ab";
    // The string has room for 20 characters, so the byte is put in place and keeps its
    // sign-extended form, unlike the appended text in the test above.
    s.InsertAt("\xE9", 1);
    EXPECT_EQ(s[1], u'\xFFE9');
}

TEST(TStringAppend, ScalarsAndBooleans) {
    TString s;
    s << true << false << 42 << -7L << 123456789012LL;
    EXPECT_EQ(str(s), u"TF42-7123456789012");
    s = 5;
    EXPECT_EQ(str(s), u"5");
    // The count covers the null inside the text, but the null is not stored: three units are given
    // and two arrive.
    s.Append(u"x\0y", 3);
    EXPECT_EQ(str(s), u"5xy");
    repeat(s, u'-', 3);
    EXPECT_EQ(str(s), u"5xy---");
}

TEST(TStringAppend, SelfAppendIsSafe) {
    TString s(u"abc");
    s << s;
    EXPECT_EQ(str(s), u"abcabc");
    // The source is the tail "bc" of the target itself. Its terminator sits where the first new
    // character goes, so copying until a terminator turns up would not end there.
    s << s.Str_ptr() + 4;
    EXPECT_EQ(str(s), u"abcabcbc");
}

TEST(TStringInsert, PositionRules) {
    struct Case {
        bool at;
        int pos;
        std::u16string expected;
    };
    // Insert puts -1 at the front, whereas InsertAt counts it from the end, before the last
    // character. Positions too far out are held to the nearest end, so 100 appends and -100
    // prepends.
    for (const auto& c : {Case{false, -1, u"xabcde"}, Case{true, -1, u"abcdxe"}, Case{true, 100, u"abcdex"},
                          Case{true, 2, u"abxcde"}, Case{true, -100, u"xabcde"}}) {
        TString s(u"abcde");
        if (c.at)
            s.InsertAt(u'x', c.pos);
        else
            s.Insert(u'x', c.pos);
        EXPECT_EQ(str(s), c.expected) << c.pos;
        TString t(u"abcde");
        if (c.at)
            t.InsertAt(u"x", c.pos);
        else
            t.Insert(u"x", c.pos);
        EXPECT_EQ(str(t), c.expected) << c.pos;
    }
    TString none;
    none.InsertAt(u"abc", 3);
    EXPECT_EQ(str(none), u"abc");
    // The count comes before the position: two dashes go in at index 1.
    insert(none, u'-', 2, 1);
    EXPECT_EQ(str(none), u"a--bc");
}

TEST(TStringAccess, BlankAndAny) {
    struct Case {
        const char16_t* text;
        bool any;
        bool blank;
    };
    // An empty text is neither blank nor filled, so IsBlank is not the opposite of IsAny.
    for (const auto& c : {Case{u"", false, false}, Case{u" \t", false, true}, Case{u" a", true, false}}) {
        const TString s(c.text);
        EXPECT_EQ(s.IsAny(), c.any) << to_utf8(c.text);
        EXPECT_EQ(s.IsBlank(), c.blank) << to_utf8(c.text);
    }
}

TEST(TStringAccess, TerminatorIsAddressable) {
    TScopedUiDouble ui;
    TString s(u"abc");
    EXPECT_EQ(s[3], u'\0');
    EXPECT_TRUE(ui->boxes.empty());
}

TEST(TStringAccess, OutOfRangeIndexReportsLengthAndWritesNowhere) {
    TScopedUiDouble ui;
    TString s(u"secret");
    // Index 6 is the terminator and still valid, so 7 is the first bad one. The assignment must
    // compile and run, yet leave the text alone. The report gives the length and a marker in place
    // of the text, so the content does not reach the screen.
    s[7] = u'X';
    EXPECT_EQ(str(s), u"secret");
    ASSERT_EQ(ui->boxes.size(), 1U);
    EXPECT_TRUE(ui->any_text_contains(u"Invalid index in TString[7]\n   string=*TEXT (length=6)"));
    EXPECT_EQ(ui->boxes[0].text.find(u"secret"), std::u16string::npos);

    TString empty(u"");
    EXPECT_EQ(empty[-1], u'\0');
    EXPECT_TRUE(ui->any_text_contains(u"string=*EMPTY (length=0)"));
}

TEST(TStringAccess, IndexOnStringWithoutBuffer) {
    TScopedUiDouble ui;
    TString zero;
    // Index 0 on a string without a buffer quietly creates one of two units.
    EXPECT_EQ(zero[0], u'\0');
    EXPECT_EQ(zero.Capacity(), 2);
    EXPECT_TRUE(ui->boxes.empty());

    TString other;
    // Any index further on is reported, and the string then holds the notice "Empty string?" with
    // no trace of the Q.
    other[3] = u'Q';
    EXPECT_EQ(str(other), u"Empty string?");
    EXPECT_TRUE(ui->any_text_contains(u"Empty string in TString[3]"));
}

TEST(TStringCap, OverlongAssignmentIsCutAndReported) {
    TScopedUiDouble ui;
    const std::u16string text = many(u'a', 73005);
    TString s;
    // The cap is 73000 characters, so the last 5 are dropped.
    s = text.c_str();
    EXPECT_EQ(s.Length(), 73000);
    EXPECT_TRUE(ui->any_text_contains(u"Max string length in str_len()"));
    EXPECT_TRUE(ui->any_text_contains(u"String has 73000 characters and\n   trying to add:\n     "));
}

TEST(TStringCap, CutIntoSameBufferIsReportedOnce) {
    TString s;
    s = many(u'a', 72999).c_str();
    s << u"xy"; // grows first, so the cut happens in the new buffer
    TScopedUiDouble ui;
    s << u"yz";
    TString t;
    t = many(u'b', 72999).c_str();
    {
        TScopedUiDouble fresh;
        // 72999 characters leave room for one more, so x is kept as the last character and y is
        // cut with a single report. The text is then full, and the next append adds neither
        // characters nor a second box.
        t << u"xy";
        EXPECT_EQ(fresh->boxes.size(), 1U);
        t << u"more";
        EXPECT_EQ(fresh->boxes.size(), 1U);
    }
    EXPECT_EQ(t.Length(), 73000);
    EXPECT_EQ(t[72999], u'x');
    EXPECT_EQ(s.Length(), 73000);
}

TEST(TStringCap, TextPastTheCapKeepsItsLengthWhenMoreIsAppended) {
    TString s(73010);
    repeat(s, u'a', 73005); // single characters are not held to the cap
    TScopedUiDouble ui;
    // The length must stay at 73005: cutting back to the cap would lose five characters that were
    // already stored.
    s << u"xy";
    EXPECT_EQ(s.Length(), 73005);
    EXPECT_EQ(s[73005], u'\0');
    EXPECT_TRUE(ui->any_text_contains(u"String has 73005 characters and\n   trying to add:\n     2 characters"));
}

TEST(TStringPrimitives, TakeoutEdges) {
    char16_t buffer[16] = u"abcdef";
    // Position 6 is the end of the text, so nothing is removed. From position 5 only one character
    // is left, whatever the count says. The result is the new length, and a negative position or a
    // zero count changes nothing.
    EXPECT_EQ(takeout(buffer, 6, 1), 6);
    EXPECT_EQ(takeout(buffer, 5, 5), 5);
    EXPECT_EQ(std::u16string(buffer), u"abcde");
    EXPECT_EQ(takeout(buffer, 1, 2), 3);
    EXPECT_EQ(std::u16string(buffer), u"ade");
    EXPECT_EQ(takeout(buffer, -1, 2), 3);
    EXPECT_EQ(takeout(buffer, 0, 0), 3);
}

TEST(TStringPrimitives, BoundedCopyFoldsHighWideCharacters) {
    char16_t buffer[8] = u"";
    // Sign-extended bytes lie between 0xFF80 and 0xFFFF, so 0xFFE9 folds to 0x00E9, while 0xFF7F
    // cannot come from one and stays.
    const char16_t source[] = {u'\xFFE9', u'\xFF7F', 0};
    EXPECT_EQ(append(buffer, source), 2);
    EXPECT_EQ(buffer[0], u'\x00E9');
    EXPECT_EQ(buffer[1], u'\xFF7F');
    char narrow[8] = "ab";
    EXPECT_EQ(append(narrow, "cd"), 4);
    EXPECT_EQ(std::string(narrow), "abcd");
}

TEST(TStringPrimitives, BoundedCopyStopsAtTheBuffersEnd) {
    TScopedUiDouble ui;
    char16_t small[4] = u"a";
    // Four units hold three characters and the terminator, so only "bc" is added. The result is
    // the length stored, not the length asked for.
    EXPECT_EQ(append(small, u"bcdef"), 3);
    EXPECT_EQ(std::u16string(small), u"abc");
    EXPECT_TRUE(ui->any_text_contains(u"trying to add"));
    EXPECT_EQ(append(small, u"x"), 3); // already full: nothing written past the end
    EXPECT_EQ(std::u16string(small), u"abc");
}

TEST(TStringSwap, ExchangesTexts) {
    TString a(u"one"), b(u"three");
    swap(a, b);
    EXPECT_EQ(str(a), u"three");
    EXPECT_EQ(str(b), u"one");
}

} // namespace

/*
 * Checks how TString turns its UTF-16 text into bytes and back: fixed-width UTF-8 slots, decoding
 * of good and malformed bytes, and narrow views in several encodings. The slot cases are read from
 * a data file and run one by one, each with its own user-interface double that collects message
 * boxes, so that both the bytes and the reports can be compared. Malformed input is also sent
 * through the platform layer, which must give the same text. The last test calls the codec
 * directly on nearly the whole basic plane.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text/tstring.h"
#include "foundation/text/utf_codec.h"
#include "platform/os/utf.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"

namespace {

std::string hex_of(const char* bytes, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < n; ++i) {
        // Where char is signed, a byte such as 0xC3 would be negative and index before the digits;
        // as unsigned it gives 12 and 3, "c3".
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::u16string many(char16_t c, int n) { return std::u16string(static_cast<size_t>(n), c); }

// One row group of tests/data/text/utf8_fields.vec.
struct TFieldVector {
    std::u16string text;
    int width = 0;
    std::string name;
    // The expected slot content as hex digits, compared with the output of hex_of, so padding and
    // cut characters show up in a failure message.
    std::string field;
    bool result = false;
};

// Reads "key = value" rows, where a blank line ends a group and '#' starts a comment. A file that
// cannot be opened gives an empty list, which the caller has to reject, or its loop would pass
// without checking anything.
std::vector<TFieldVector> read_field_vectors() {
    std::ifstream in(ZELVANE_TEST_DATA "/text/utf8_fields.vec");
    std::vector<TFieldVector> vectors;
    std::map<std::string, std::string> row;
    std::string line;
    // Turns the collected rows into one vector. An empty row set is ignored, so several blank
    // lines in a row do no harm. A missing Name reads as empty, but a missing Width makes stoi
    // throw.
    const auto flush = [&]() {
        if (row.empty())
            return;
        TFieldVector v;
        // The text is listed as hexadecimal code units, so "61 e9" gives the two characters a and
        // U+00E9.
        std::istringstream units(row["Text"]);
        for (std::string unit; units >> unit;)
            v.text += static_cast<char16_t>(std::stoi(unit, nullptr, 16));
        v.width = std::stoi(row["Width"]);
        v.name = row["Name"];
        v.field = row["Field"];
        v.result = row["Result"] == "true";
        vectors.push_back(v);
        row.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#')
            continue;
        const auto eq = line.find('=');
        std::string key = line.substr(0, eq);
        std::string value = eq + 1 < line.size() ? line.substr(eq + 1) : "";
        // A key of blanks alone is erased entirely, because npos + 1 wraps to 0.
        key.erase(key.find_last_not_of(' ') + 1);
        value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
        row[key] = value;
    }
    // The last group may end at the end of the file without a blank line.
    flush();
    return vectors;
}

TEST(TStringUtf8, FieldSlotsMatchTheVectors) {
    const auto vectors = read_field_vectors();
    ASSERT_FALSE(vectors.empty());
    for (const auto& v : vectors) {
        TScopedUiDouble ui;
        TString s;
        s.Set_string(v.text.c_str(), static_cast<int>(v.text.size()));
        // One byte more than the slot holds a '#' that shows any write past the width.
        std::vector<char> field(static_cast<size_t>(v.width) + 1, '#');
        EXPECT_EQ(s.SaveToUtf8(field.data(), v.width, v.name.empty() ? nullptr : v.name.c_str()), v.result) << v.field;
        EXPECT_EQ(hex_of(field.data(), v.width), v.field);
        EXPECT_EQ(field[static_cast<size_t>(v.width)], '#') << "wrote past the slot";
        // A text that is cut gives one box if the field has a name and none without one. Empty
        // text is left out because FitUtf8 refuses width 0 even for it.
        const bool cut = !s.IsEmpty() && !s.FitUtf8(v.width);
        EXPECT_EQ(ui->boxes.size(), cut && !v.name.empty() ? 1U : 0U) << v.field;
    }
}

TEST(TStringUtf8, TooLongReportGivesSizesNotText) {
    TScopedUiDouble ui;
    TString s(u"secret\u00E9");
    char field[4];
    // Cutting still counts as success. The last character takes two bytes, so 7 characters need 8,
    // and the slot keeps the first four.
    EXPECT_TRUE(s.SaveToUtf8(field, 4, "KEY"));
    ASSERT_EQ(ui->boxes.size(), 1U);
    EXPECT_EQ(ui->boxes[0].title, u"Info:");
    EXPECT_EQ(ui->boxes[0].type, 64U);
    EXPECT_EQ(ui->boxes[0].text,
              u"This field is too long:\nKEY: (Length:7 File Needs:8 Max:4)\n\nExtra characters will be removed.");
    EXPECT_EQ(std::string(field, 4), "secr");
}

TEST(TStringUtf8, FormsUpTo511BytesAreWrittenWhole) {
    TScopedUiDouble ui;
    std::vector<char> field(600, '#');
    TString s(many(u'a', 511).c_str());
    // The 511 bytes are followed by 600 - 511 = 89 blanks.
    EXPECT_TRUE(s.SaveToUtf8(field.data(), 600, "F"));
    EXPECT_EQ(std::string(field.data(), 511), std::string(511, 'a'));
    EXPECT_EQ(std::string(field.data() + 511, 89), std::string(89, ' '));
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_TRUE(s.FitUtf8(511));

    s = many(u'b', 512).c_str();
    // One byte more is refused although the slot has room for it, so the limit belongs to the
    // conversion and not to the width.
    EXPECT_FALSE(s.SaveToUtf8(field.data(), 600, "NOTES"));
    EXPECT_EQ(field[0], 'a') << "a refused text leaves the field untouched";
    EXPECT_TRUE(ui->any_text_contains(u"Field: NOTES is too small for data"));
    EXPECT_FALSE(s.FitUtf8(600));
}

TEST(TStringUtf8, WidthBelowOneIsRefused) {
    TScopedUiDouble ui;
    char field[2] = {'#', '#'};
    EXPECT_FALSE(TString(u"abc").SaveToUtf8(field, 0, "F"));
    EXPECT_EQ(field[0], '#');
    EXPECT_TRUE(ui->any_text_contains(u"No UTF-8 buffer"));
}

TEST(TStringUtf8, Fit) {
    EXPECT_FALSE(TString(u"").FitUtf8(0));
    EXPECT_TRUE(TString(u"").FitUtf8(5));
    EXPECT_TRUE(TString().FitUtf8(5));
    EXPECT_FALSE(TString(u"abc").FitUtf8(2));
    EXPECT_TRUE(TString(u"abc").FitUtf8(3));
    EXPECT_FALSE(TString(u"\u00E9").FitUtf8(1));
}

TEST(TStringUtf8, CopyFromBytes) {
    TString s(u"old");
    // A length of 0 empties the old text whatever the pointer holds, since the length and not a
    // terminator ends the input.
    EXPECT_TRUE(s.CopyFromUtf8("\xC3\xA9", 0));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.CopyFromUtf8("\xC3\xA9", 2));
    EXPECT_EQ(str(s), u"\u00E9");
    EXPECT_EQ(s.Length(), 1);
    // Trailing blanks of a slot are decoded like any other character.
    EXPECT_TRUE(s.CopyFromUtf8("ab  ", 4));
    EXPECT_EQ(str(s), u"ab  ");
    EXPECT_TRUE(s.CopyFromUtf8("\xF0\x9F\x98\x80", 4));
    EXPECT_EQ(str(s), u"\U0001F600");
}

TEST(TStringUtf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    // One replacement stands for the longest valid beginning of a sequence. E2 82 could still have
    // been completed and gives one, whereas C0 can start nothing, so C0 and AF give one each.
    // Encoded surrogates (ED A0) and values above U+10FFFF (F4 90) fail at their second byte, so
    // each byte is replaced separately.
    for (const auto& c :
         {Case{"a\x80z", u"a\uFFFDz"}, Case{"\xC3", u"\uFFFD"}, Case{"\xC0\xAF", u"\uFFFD\uFFFD"},
          Case{"\xE2\x82", u"\uFFFD"}, Case{"\xE2\x82x", u"\uFFFDx"}, Case{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
          Case{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, Case{"\xFF", u"\uFFFD"}}) {
        TString s;
        EXPECT_TRUE(s.CopyFromUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())));
        EXPECT_EQ(str(s), c.text) << hex_of(c.bytes.data(), static_cast<int>(c.bytes.size()));
        // A replacement uses up at least one byte, so the text has no more units than the input
        // has bytes.
        EXPECT_LE(s.Length(), static_cast<int>(c.bytes.size()));
        // Paths and texts that come through the platform layer read the same.
        EXPECT_EQ(plat::os::from_utf8(c.bytes), c.text) << hex_of(c.bytes.data(), static_cast<int>(c.bytes.size()));
    }
}

TEST(TStringViews, EightBitModes) {
    TString s(u"a\u00E9\u20AC");
    // Mode '8' keeps Latin-1 and writes '?' for the euro sign, '7' writes '%' for both non-ASCII
    // characters, and 'U' gives UTF-8. Without an argument the result is that of '8'.
    EXPECT_EQ(std::string(s.Chr_ptr('8')), "a\xE9?");
    EXPECT_EQ(std::memcmp(s.Chr_ptr('8'), "a\xE9?", 4), 0);
    EXPECT_EQ(std::string(s.Chr_ptr('7')), "a%%");
    EXPECT_EQ(std::string(s.Chr_ptr('U')), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(std::string(s.Chr_ptr()), "a\xE9?");

    TString none;
    // A string without a buffer gives a null pointer, whereas an empty text gives a pointer to a
    // terminator; callers must tell the two apart.
    EXPECT_EQ(none.Chr_ptr('8'), nullptr);
    TString empty(u"");
    ASSERT_NE(empty.Chr_ptr('8'), nullptr);
    EXPECT_EQ(empty.Chr_ptr('8')[0], '\0');

    // The view is rebuilt on every call and never copied with the string.
    TString copy(s);
    s = u"xyz";
    EXPECT_EQ(std::string(s.Chr_ptr('8')), "xyz");
    EXPECT_EQ(std::string(copy.Chr_ptr('7')), "a%%");
}

TEST(TStringViews, Utf7) {
    struct Case {
        const char16_t* text;
        std::string form;
    };
    // A plus sign is written as "+-", and other characters outside the direct set go as base64 of
    // their UTF-16 units. So "~\" is 00 7E 00 5C, which gives AH4AXA between '+' and '-'.
    for (const auto& c : {Case{u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"}, Case{u"1 + 1", "1 +- 1"},
                          Case{u"\u65E5\u672C\u8A9E", "+ZeVnLIqe-"}, Case{u"A\u2262\u0391.", "A+ImIDkQ-."},
                          Case{u"~\\", "+AH4AXA-"}, Case{u"", ""}}) {
        TString s(c.text);
        EXPECT_EQ(std::string(s.Chr_ptr('u')), c.form) << to_utf8(c.text);
    }
}

TEST(TStringViews, Utf8RoundTripOfEveryBmpCharacterAndPairs) {
    std::u16string all;
    // The counter is wider than a character because a char16_t would wrap to 0 before reaching
    // 0x10000. Lone surrogates are skipped, as UTF-8 has no form for them.
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            all += static_cast<char16_t>(c);
    all += u"\U00010000\U0010FFFF";
    const int n = static_cast<int>(all.size());
    // A call without a target only returns the size, and the second call writes. The byte count is
    // also enough room for decoding, since no UTF-8 sequence gives more units than it has bytes.
    std::vector<char> bytes(static_cast<size_t>(utf::encode_utf8(all.data(), n, nullptr)));
    utf::encode_utf8(all.data(), n, bytes.data());
    std::vector<char16_t> back(bytes.size());
    const int units = utf::decode_utf8(bytes.data(), static_cast<int>(bytes.size()), back.data());
    EXPECT_EQ(std::u16string(back.data(), static_cast<size_t>(units)), all);
}

} // namespace

// Typed record fields: the cell codecs (frozen in cells.vec), layouts and type letters,
// text forms, changes by action letter, and the field report.

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/tstring.h"
#include "records/phf_field.h"
#include "tests/records/records_fixture.h"

namespace {

// One field with its own cells, as a record would hold it.
struct TOneField {
    // The field reads and writes these bytes in place, so the struct must stay where it was built.
    // 256 bytes leave room for a guard behind the fields used here.
    uint8_t cells[256] = {};
    TPhfField f;
    bool ok = false;
    TOneField(const char* name, char type, int elements, uint8_t size) {
        // The filler stands out from blanks and zeros: a write past the end of the field changes
        // the byte just after it, and a cell never written still shows 0xEE.
        std::memset(cells, 0xEE, sizeof cells);
        uint8_t* cursor = cells;
        // Kept instead of asserted, because some tests expect Setup to refuse.
        ok = f.Setup(name, type, elements, size, cursor);
    }
    std::vector<uint8_t> bytes() const { return {cells, cells + f.TotalLen()}; }
    // Copies the bytes only, with no terminator and no blank filling; the cells behind the text
    // keep what they held, so callers blank them first when that matters.
    void put(const std::string& text) { std::memcpy(cells, text.data(), text.size()); }
    // Blank cells holding text, when given, then the numbers of the first elements.
    void fill(const char* text, const std::vector<double>& nums) {
        // Without text the cells stay at the filler until numbers are set, so nums must then cover
        // all elements.
        if (text) {
            std::memset(cells, ' ', static_cast<size_t>(f.TotalLen()));
            put(text);
        }
        for (size_t i = 0; i < nums.size(); ++i)
            f.SetNum(nums[i], static_cast<int>(i) + 1);
    }
};

using TBlock = std::map<std::string, std::string>;

// Collects name = value lines into one map for each group of lines. A blank line ends a group;
// lines starting with # and lines without an equals sign between blanks are passed over. A file
// that cannot be opened yields no blocks, which the caller has to check, or its loop would pass
// without testing anything.
std::vector<TBlock> read_vectors(const std::string& file) {
    std::ifstream in(std::string(ZELVANE_TEST_DATA) + "/records/" + file);
    std::vector<TBlock> blocks;
    TBlock block;
    std::string line;
    auto flush = [&] {
        if (!block.empty())
            blocks.push_back(block);
        block.clear();
    };
    while (std::getline(in, line)) {
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#')
            continue;
        const auto eq = line.find(" = ");
        if (eq != std::string::npos)
            block[line.substr(0, eq)] = line.substr(eq + 3);
    }
    flush();
    return blocks;
}

// The non-finite values are matched by name; other text that is not a number makes std::stod
// throw.
double to_double(const std::string& s) {
    if (s == "nan")
        return std::nan("");
    if (s == "inf")
        return INFINITY;
    if (s == "-inf")
        return -INFINITY;
    return std::stod(s);
}

} // namespace

class CellVectors : public RecordTest {};

TEST_F(CellVectors, EveryFrozenCellEncodesAndDecodesExactly) {
    const auto blocks = read_vectors("cells.vec");
    ASSERT_FALSE(blocks.empty());
    for (const auto& b : blocks) {
        const std::string where =
            b.at("Type") + " size " + b.at("Size") + (b.count("Set") ? " set " + b.at("Set") : "");
        SCOPED_TRACE(where);
        const auto size = static_cast<uint8_t>(std::stoi(b.at("Size"), nullptr, 16));
        TOneField one("X", b.at("Type")[0], 0, size);
        ASSERT_TRUE(one.ok);
        if (b.count("Width")) {
            EXPECT_EQ(one.f.width, std::stoi(b.at("Width")));
        }
        if (b.count("Scale")) {
            EXPECT_EQ(one.f.scale, std::stoll(b.at("Scale")));
        }
        if (b.count("Max")) {
            EXPECT_EQ(one.f.max_value, std::stoll(b.at("Max")));
        }
        if (b.count("Display")) {
            EXPECT_EQ(one.f.display_width, std::stoi(b.at("Display")));
        }
        if (b.count("VarType")) {
            EXPECT_EQ(one.f.var_type, b.at("VarType")[0]);
        }
        // A block without Set checks the layout alone and has no cell to compare. Its reports are
        // dropped before the next block starts.
        if (!b.count("Set")) {
            if (b.count("Error")) {
                EXPECT_TRUE(reported(std::u16string(b.at("Error").begin(), b.at("Error").end())));
            }
            forget();
            continue;
        }
        forget();
        // DECIMALS is global and text conversions change it, so each block starts from the same
        // value.
        DECIMALS = -1;
        one.f.SetNum(to_double(b.at("Set")), 1);
        EXPECT_EQ(one.bytes(), from_hex(b.at("Cell")));
        EXPECT_DOUBLE_EQ(one.f.GetNum(1), std::stod(b.at("Get")));
        const std::string error = b.count("Error") ? b.at("Error") : "-";
        if (error == "-") {
            EXPECT_TRUE(quiet());
        } else {
            EXPECT_TRUE(reported(std::u16string(error.begin(), error.end())));
        }
        // The bytes beyond the field are never touched.
        EXPECT_EQ(one.cells[one.f.TotalLen()], 0xEE);
    }
}

class FieldTest : public RecordTest {};

TEST_F(FieldTest, SetupRefusesWhatNoHeaderMayHold) {
    TOneField unnamed("", 'A', 0, 4);
    EXPECT_FALSE(unnamed.ok);
    EXPECT_TRUE(reported(u"No field name in TPF::Setup()"));
    TOneField bad("X", 'Q', 0, 4);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(reported(u"Field: X -bad field type=Q num value=81"));
    // The name ends at the first blank and keeps at most 12 characters.
    TOneField padded("AB CD", 'A', 0, 4);
    EXPECT_STREQ(padded.f.name, "AB");
    TOneField longer("ABCDEFGHIJKLMNO", 'A', 0, 4);
    EXPECT_STREQ(longer.f.name, "ABCDEFGHIJKL");
}

TEST_F(FieldTest, ArraysLayOutTheirElementsOneAfterAnother) {
    // A lower-case letter asks for an array and is stored in upper case. Each 0x30 number takes
    // two bytes, low byte first, so three elements fill 6 bytes and -1 becomes FF FF.
    TOneField arr("LIST", 'n', 3, 0x30);
    ASSERT_TRUE(arr.ok);
    EXPECT_EQ(arr.f.type, 'N');
    EXPECT_EQ(arr.f.elements, 3);
    EXPECT_EQ(arr.f.TotalLen(), 6);
    EXPECT_EQ(arr.f.text_length, (4 + 2) * 3);
    arr.f.SetNum(1, 1);
    arr.f.SetNum(2, 2);
    arr.f.SetNum(-1, 3);
    EXPECT_EQ(arr.bytes(), from_hex("01 00 02 00 FF FF"));
    // Elements count from 1, so 4 is one past the end: the read gives 0 and a report.
    EXPECT_EQ(arr.f.GetNum(4), 0.0);
    EXPECT_TRUE(reported(u"Bad index in TPF::GetNum(4)"));
    // An index outside the array writes nothing.
    arr.f.SetNum(7, 4);
    EXPECT_EQ(arr.cells[6], 0xEE);
    forget();
    // A scalar ignores the index.
    TOneField one("ONE", 'N', 9, 0x30);
    EXPECT_EQ(one.f.elements, 0);
    one.f.SetNum(5, 0);
    EXPECT_EQ(one.f.GetNum(3), 5.0);
}

TEST_F(FieldTest, InitBlanksFromTheElementOnAndSinceGetsToday) {
    TOneField text("T", 'a', 5, 2);
    text.put("aabbccddee");
    // Elements are two bytes wide, so Init(2) leaves the first aa alone and blanks the other four.
    text.f.Init(2);
    EXPECT_EQ(text.bytes(), std::vector<uint8_t>({'a', 'a', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
    TOneField num("N", 'N', 0, 0x52);
    num.f.SetNum(1.5, 1);
    num.f.Init(1);
    EXPECT_EQ(num.bytes(), from_hex("00 00 00"));
    // The name makes the difference: SINCE starts with the current day of the fixture, while a
    // date called WHEN starts empty.
    TOneField since("SINCE", 'D', 0, 4);
    since.f.Init(1);
    EXPECT_EQ(since.f.GetNum(1), 20260310.0);
}

TEST_F(FieldTest, DateFieldsAndNamesEndingInDate) {
    TOneField date("WHEN", 'D', 0, 4);
    date.f.Init(1);
    EXPECT_EQ(date.f.GetDate(1), 15000101);
    TString text;
    date.f.GetField(text, nullptr, 0);
    EXPECT_EQ(str(text), u"???");
    // A number whose name ends in _DATE is treated as a date. X_DATE_DATE is not, and its GetDate
    // gives 0; a bool keeps its own type despite the ending.
    TOneField birth("BIRTH_DATE", 'N', 0, 0x80);
    EXPECT_EQ(birth.f.GetFieldType(), 'D');
    TOneField twice("X_DATE_DATE", 'N', 0, 0x80);
    EXPECT_EQ(twice.f.GetFieldType(), 'N');
    EXPECT_EQ(twice.f.GetDate(1), 0);
    TOneField flag("F_DATE", 'B', 0, 0x10);
    EXPECT_EQ(flag.f.GetFieldType(), 'B');
}

TEST_F(FieldTest, TextCellsByPlainTextAndByUtf8) {
    TOneField t("NAME", 'A', 0, 10);
    // Assigning text that is too long cuts it to the 10 cells without a report; the shorter text
    // below overwrites all of them, so nothing of the first one shows.
    t.f = u"ABCDEFGHIJKL";
    EXPECT_EQ(t.bytes(), std::vector<uint8_t>({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}));
    t.f = u"ab";
    TString out("<");
    t.f.AppendTo(out);
    EXPECT_EQ(str(out), u"<ab");
    EXPECT_TRUE(t.f == u"ab");
    EXPECT_TRUE(t.f != u"abc");
    // Through ChangeField the text is UTF-8 and read back whole.
    EXPECT_TRUE(t.f.ChangeField(0, u"Ærø", '='));
    // Æ and ø take two bytes each, so three characters fill five cells. The field length counts
    // bytes, not characters.
    EXPECT_EQ(t.bytes(), std::vector<uint8_t>({0xC3, 0x86, 'r', 0xC3, 0xB8, ' ', ' ', ' ', ' ', ' '}));
    t.f.GetField(out, nullptr, 0);
    EXPECT_EQ(str(out), u"Ærø");
    EXPECT_TRUE(quiet());
}

TEST_F(FieldTest, NumbersAsTextAndTypeMismatches) {
    TOneField n("N", 'N', 0, 0x52);
    n.f = u"12.5";
    EXPECT_EQ(n.f.GetNum(1), 12.5);
    EXPECT_TRUE(n.f == u"12.5");
    TString t;
    // AppendTo leaves DECIMALS at 3, a global that later conversions read, which is why other
    // tests set it themselves.
    n.f.AppendTo(t);
    EXPECT_EQ(str(t), u"12.500");
    EXPECT_EQ(DECIMALS, 3);
    TOneField b("FLAG", 'B', 0, 0x10);
    b.f = u"1";
    EXPECT_TRUE(reported(u"Field: FLAG has a type mismatch in =string"));
    EXPECT_FALSE(b.f == u"1");
    EXPECT_TRUE(reported(u"has a type mismatch in =string"));
    // On a type mismatch both == and != answer false, so neither can be taken as the negation of
    // the other.
    EXPECT_FALSE(b.f != u"1");
    EXPECT_TRUE(reported(u"has a type mismatch in !=string"));
    b.f.AppendTo(t);
    EXPECT_TRUE(reported(u"has a type mismatch in AppendTo()"));
}

TEST_F(FieldTest, FieldAssignmentCopiesCellsBetweenCompatibleTypes) {
    TOneField a("A", 'n', 3, 0x52);
    // The target has two elements, so the -7 in the third element of the source has no place to
    // go.
    TOneField b("B", 'b', 2, 0x10);
    a.f.SetNum(2.5, 1);
    a.f.SetNum(0, 2);
    a.f.SetNum(-7, 3);
    b.f = a.f; // N into B: non-zero becomes 1
    EXPECT_EQ(b.f.GetNum(1), 1.0);
    EXPECT_EQ(b.f.GetNum(2), 0.0);
    TOneField wide("W", 'A', 0, 6);
    TOneField narrow("S", 'A', 0, 3);
    narrow.put("xyz");
    // The target holds six bytes beforehand so that the blanks behind xyz are seen to replace 456.
    wide.put("123456");
    wide.f = narrow.f;
    EXPECT_EQ(wide.bytes(), std::vector<uint8_t>({'x', 'y', 'z', ' ', ' ', ' '}));
    TOneField d("D", 'D', 0, 4);
    d.f = a.f;
    EXPECT_TRUE(reported(u"Field: D -type mismatch in ="));
    EXPECT_TRUE(quiet());
}

TEST_F(FieldTest, LayoutComparison) {
    // A scalar counts as equal to an array with one element, but the size byte and the name, with
    // its letter case, have to match.
    TOneField scalar("K", 'A', 0, 4);
    TOneField one("K", 'a', 1, 4);
    EXPECT_TRUE(scalar.f == one.f);
    TOneField n52("N", 'N', 0, 0x52);
    TOneField n51("N", 'N', 0, 0x51);
    EXPECT_FALSE(n52.f == n51.f);
    TOneField other("k", 'A', 0, 4);
    EXPECT_FALSE(scalar.f == other.f);
}

struct TChangeCase {
    const char* before;
    const char16_t* value;
    char action;
    const char16_t* after;
    bool changed;
};

TEST_F(FieldTest, ChangeFieldOnTextFollowsTheKeyRule) {
    // With + a value of the form KEY:text replaces the text behind the same key, or is appended
    // after a blank when the key is absent. Text that is already contained changes nothing. With -
    // the matching text is cut out, with = the whole cell is replaced; the result is true only if
    // the cell differs afterwards.
    const TChangeCase cases[] = {
        {"NAME:Ann  TEL:123 CITY:Oslo", u"TEL:456", '+', u"NAME:Ann  TEL:456 CITY:Oslo", true},
        {"NAME:Ann", u"TEL:456", '+', u"NAME:Ann TEL:456", true},
        {"", u"TEL:456", '+', u"TEL:456", true},
        {"NAME:Ann TEL:123", u"TEL:456", '+', u"NAME:Ann TEL:456", true},
        {"NAME:Ann", u"Ann", '+', u"NAME:Ann", false},
        {"NAME:Ann", u"Ann", '-', u"NAME:", true},
        {"NAME:Ann", u"Bob", '-', u"NAME:Ann", false},
        {"NAME:Ann", u"NAME:Ann", '=', u"NAME:Ann", false},
        {"abc", u"xyz", '=', u"xyz", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TOneField t("INFO", 'A', 0, 40);
        std::memset(t.cells, ' ', 40);
        t.put(c.before);
        EXPECT_EQ(t.f.ChangeField(0, c.value, c.action), c.changed);
        TString out;
        t.f.GetField(out, nullptr, 0);
        EXPECT_EQ(str(out), c.after);
    }
    EXPECT_TRUE(quiet());
}

TEST_F(FieldTest, ChangeFieldOnNumbersDatesAndBools) {
    TOneField date("WHEN", 'D', 0, 4);
    date.f.SetNum(20080301, 1);
    // Dates move by days: 5 back from 1 March 2008 passes 29 February and lands on the 25th.
    EXPECT_TRUE(date.f.ChangeField(0, u"5", '-'));
    EXPECT_EQ(date.f.GetNum(1), 20080225.0);
    EXPECT_TRUE(date.f.ChangeField(0, u"TODAY", '='));
    EXPECT_EQ(date.f.GetNum(1), 20260310.0);
    // An empty date has no day to count from, so + starts at today: 20260310 plus 1 day.
    date.f.SetNum(0, 1);
    EXPECT_TRUE(date.f.ChangeField(0, u"1", '+'));
    EXPECT_EQ(date.f.GetNum(1), 20260311.0);

    TOneField n("N", 'N', 0, 0x30);
    n.f.SetNum(10, 1);
    EXPECT_TRUE(n.f.ChangeField(0, u"3", '+'));
    EXPECT_EQ(n.f.GetNum(1), 13.0);
    EXPECT_FALSE(n.f.ChangeField(0, u"0", '-'));
    EXPECT_TRUE(n.f.ChangeField(0, u"4", '='));
    EXPECT_EQ(n.f.GetNum(1), 4.0);
    EXPECT_FALSE(n.f.ChangeField(0, u"4", '*'));
    EXPECT_TRUE(reported(u"Field: N Action: * is invalid in ChangeField()"));

    TOneField b("B", 'B', 0, 0x10);
    // Checked counts as true in either letter case, and setting the value a bool already has
    // reports no change. With + or - the text is ignored here and the value flips.
    EXPECT_TRUE(b.f.ChangeField(0, u"Checked", '='));
    EXPECT_EQ(b.f.GetNum(1), 1.0);
    EXPECT_FALSE(b.f.ChangeField(0, u"CHECKED", '='));
    EXPECT_TRUE(b.f.ChangeField(0, u"", '+'));
    EXPECT_EQ(b.f.GetNum(1), 0.0);
    EXPECT_TRUE(b.f.ChangeField(0, u"whatever", '-'));
    EXPECT_EQ(b.f.GetNum(1), 1.0);
    EXPECT_TRUE(b.f.ChangeField(0, u"no", '='));
    EXPECT_EQ(b.f.GetNum(1), 0.0);
    EXPECT_TRUE(quiet());
}

TEST_F(FieldTest, GetFieldOfArraysSkipsEmptyElements) {
    TOneField ints("I", 'n', 4, 0x30);
    ints.f.SetNum(3, 1);
    ints.f.SetNum(0, 2);
    ints.f.SetNum(-4, 3);
    ints.f.SetNum(0, 4);
    TString out("old");
    // Zero elements are skipped, not printed, so the second line of the text is element 3. An
    // index above 0 picks that element alone.
    ints.f.GetField(out, nullptr, 0);
    EXPECT_EQ(str(out), u"3\n-4");
    ints.f.GetField(out, nullptr, 3);
    EXPECT_EQ(str(out), u"-4");
    TOneField texts("T", 'a', 3, 4);
    // The middle element holds a tab and blanks and counts as empty.
    texts.put("ab  \t   cd  ");
    texts.f.GetField(out, nullptr, 0);
    EXPECT_EQ(str(out), u"ab\ncd");
    TOneField b("B", 'B', 0, 0x10);
    b.f.SetNum(1, 1);
    b.f.GetField(out, nullptr, 0);
    EXPECT_EQ(str(out), u"Yes");
}

TEST_F(FieldTest, ReportNamesTheBindingAndIsShortInTheInstaller) {
    TOneField t("CITY", 'A', 0, 8);
    t.f.ErrMsg("-some problem");
    EXPECT_TRUE(reported(u"Field: CITY -some problem\n   pAttribute: null  FieldId: NO_SCREEN_FIELD linked: null\n"
                         u"   VarPtr=null"));
    set_build_variant(TBuildVariant::installer);
    t.f.ErrMsg("-some problem");
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u"Field: CITY -some problem"), std::u16string::npos);
    EXPECT_EQ(shown[0].find(u"pAttribute"), std::u16string::npos);
}

TEST_F(FieldTest, ScreenNamesAndCopyName) {
    EXPECT_STREQ(TPhfField::ScreenName(nullptr), "null");
    EXPECT_STREQ(TPhfField::ScreenName(NO_SCREEN_FIELD), "NO_SCREEN_FIELD");
    EXPECT_STREQ(TPhfField::ScreenName(NOT_DISPLAYED), "NOT_DISPLAYED");
    TOneField t("CITY", 'A', 0, 8);
    // CopyName fills a column of 13 characters: the name, a bar right behind it, then blanks. CITY
    // takes 4 + 1 + 8, a full name of 12 leaves no blanks, and the text after the column does not
    // move. The buffer has to be writable, hence an array and not a pointer to a literal.
    char16_t msg[] = u"############|text";
    t.f.CopyName(msg);
    EXPECT_EQ(std::u16string(msg), u"CITY|        text");
    TOneField full("ABCDEFGHIJKL", 'A', 0, 8);
    char16_t msg2[] = u"############|text";
    full.f.CopyName(msg2);
    EXPECT_EQ(std::u16string(msg2), u"ABCDEFGHIJKL|text");
}

TEST_F(FieldTest, WillFitClampsToTheNearerLimit) {
    TOneField n("N", 'N', 0, 0x52);
    // The value is rounded to two decimals before the comparison: 999.994 becomes 999.99 and fits,
    // 999.996 becomes 1000.00 and does not. A value that fails is replaced in the caller's
    // variable by the limit with its sign.
    double v = 999.994;
    EXPECT_TRUE(n.f.WillFit(v));
    v = 999.996;
    EXPECT_FALSE(n.f.WillFit(v));
    EXPECT_DOUBLE_EQ(v, 999.99);
    v = -5000;
    EXPECT_FALSE(n.f.WillFit(v));
    EXPECT_DOUBLE_EQ(v, -999.99);
}

TEST(ChangeAlpha, SetsAddsAndRemoves) {
    TString text("abc");
    bool changed = false;
    change_alpha(text, TString("b"), '+', &changed);
    EXPECT_FALSE(changed);
    change_alpha(text, TString("d"), '+', &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(str(text), u"abcd");
    // Reset by hand, so that the true below can only come from the removal.
    changed = false;
    change_alpha(text, TString("bc"), '-', &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(str(text), u"ad");
}

// The text form of every type and var type, scalar and array, and of an index out of range.
// Array numbers take the decimal places last set, as the record report sets them.
TEST_F(FieldTest, GetFieldOfEveryKind) {
    struct Case {
        const char* name;
        char type;
        int elements;
        uint8_t size;
        char var_type; // 0: the one the layout gives
        std::vector<double> nums;
        const char* cells;
        int index;
        const char16_t* format;
        std::u16string want;
    };
    const Case cases[] = {
        {"C", 'A', 0, 1, 0, {}, "x", 0, nullptr, u"x"},
        {"C", 'A', 0, 1, 0, {}, "x", 4, nullptr, u"x"}, // a scalar has one element, whatever the index
        {"C0", 'A', 0, 1, 0, {}, " ", 0, nullptr, u""},
        {"S", 'A', 0, 6, 0, {}, "ab c  ", 0, nullptr, u"ab c"},
        {"B0", 'B', 0, 0x10, 0, {0}, nullptr, 0, nullptr, u""},
        {"F", 'N', 0, 0x52, 0, {12.345}, nullptr, 0, nullptr, u"12.35"},
        {"D", 'N', 0, 0xC2, 0, {-1234567.891}, nullptr, 0, nullptr, u"-1,234,567.89"},
        {"i", 'N', 0, 0x20, 0, {-12}, nullptr, 0, nullptr, u"-12"},
        {"I", 'N', 0, 0x70, 0, {1234567}, nullptr, 0, nullptr, u"1234567"},
        {"H", 'N', 0, 0xF0, 0, {-123456789012.0}, nullptr, 0, nullptr, u"-123456789012"},
        {"WHEN", 'D', 0, 4, 0, {20240105}, nullptr, 0, nullptr, u"Jan 5, 2024"},
        {"WHEN", 'D', 0, 4, 0, {20240105}, nullptr, -1, u"DMY", u"5Jan2024"},
        {"WHEN0", 'D', 0, 4, 0, {0}, nullptr, 0, nullptr, u"???"},
        {"L", 'N', 0, 0x70, 'L', {-77}, nullptr, 0, nullptr, u"-77"},
        {"BIRTH_DATE", 'N', 0, 0x80, 'L', {20240105}, nullptr, 0, u"DMY", u"20240105"},
        {"DATES", 'd', 3, 4, 0, {20240105, 0, 20250228}, nullptr, 0, nullptr, u"Jan 5, 2024\n???\nFeb 28, 2025"},
        {"DATES", 'd', 3, 4, 0, {20240105, 0, 20250228}, nullptr, 0, u"DMY", u"5Jan2024\n???\n28Feb2025"},
        {"DATES", 'd', 3, 4, 0, {20240105, 0, 20250228}, nullptr, 2, nullptr, u"???"},
        {"DATES", 'd', 3, 4, 0, {20240105, 0, 20250228}, nullptr, 4, nullptr, u""},
        {"DATES", 'd', 3, 4, 0, {20240105, 0, 20250228}, nullptr, -1, nullptr, u""},
        {"ND_DATE", 'n', 3, 0x80, 'L', {20240105, 0, -5}, nullptr, 0, nullptr, u"Jan 5, 2024\n???\n???"},
        {"FS", 'n', 3, 0x52, 0, {1.5, 0, -2.25}, nullptr, 0, nullptr, u"1.50\n-2.25"},
        {"FS", 'n', 3, 0x52, 0, {1.5, 0, -2.25}, nullptr, 2, nullptr, u""},
        {"HS", 'n', 3, 0xF0, 0, {0, 5, 0}, nullptr, 0, nullptr, u"5"},
        {"BS", 'b', 3, 0x10, 0, {1, 0, 1}, nullptr, 0, nullptr, u""},
        {"CS", 'a', 3, 1, 0, {}, "x y", 0, nullptr, u""},
        {"SS", 'a', 2, 3, 0, {}, "   abc", 0, nullptr, u"abc"},
        {"SS", 'a', 2, 3, 0, {}, "   abc", 1, nullptr, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOneField t(c.name, c.type, c.elements, c.size);
        ASSERT_TRUE(t.ok);
        t.fill(c.cells, c.nums);
        // Set after Setup and fill, which have already laid out and filled the cells by the type
        // of the layout; only the conversion to text sees the change.
        if (c.var_type)
            t.f.var_type = c.var_type;
        DECIMALS = 2;
        // The old text has to vanish even when the result is empty.
        TString out("old");
        t.f.GetField(out, c.format, c.index);
        EXPECT_EQ(str(out), c.want);
    }
    DECIMALS = -1;
    EXPECT_TRUE(quiet());
}

// Changes by action letter on every kind of cell: whether the field says it changed, the
// cells afterwards and the reports made.
TEST_F(FieldTest, ChangeFieldOnEveryKind) {
    using namespace std::string_view_literals;
    struct Case {
        const char* name;
        char type;
        int elements;
        uint8_t size;
        const char* cells;
        std::vector<double> nums;
        int index;
        const char16_t* value;
        char action;
        bool changed;
        std::string_view after; // the cells afterwards, byte for byte
        size_t reports;
    };
    // The sv suffix keeps zero bytes inside the expected cells; a plain literal would end at the
    // first one. Index 0 changes all elements, a higher one just that element, and one past the
    // end changes nothing and reports nothing. In a one-character cell + and - move the character
    // code, x plus 2 being z, and text that is not a number adds nothing. The 10-character text is
    // cut to 8 cells and is the one case with a report.
    const Case cases[] = {
        {"C", 'A', 0, 1, "x", {}, 0, u"2", '+', true, "z"sv, 0},
        {"C", 'A', 0, 1, "x", {}, 0, u"2", '-', true, "v"sv, 0},
        {"C", 'A', 0, 1, "x", {}, 0, u"q", '=', true, "q"sv, 0},
        {"C", 'A', 0, 1, "x", {}, 0, u"", '=', true, "\x00"sv, 0},
        {"C", 'A', 0, 1, "x", {}, 0, u"abc", '+', false, "x"sv, 0},
        {"T", 'A', 0, 20, "NAME: TEL:1", {}, 0, u"NAME:Bob", '+', true, "NAME: TEL:1         "sv, 0},
        {"T", 'A', 0, 20, "NAME:  TEL:1", {}, 0, u"NAME:Bob", '+', true, "NAME:  TEL:1        "sv, 0},
        {"T", 'A', 0, 20, "A:1", {}, 0, u":x", '+', true, "A:1 :x              "sv, 0},
        {"T", 'A', 0, 20, "A:1", {}, 0, u"", '+', false, "A:1                 "sv, 0},
        {"T", 'A', 0, 20, "A:1", {}, 0, u"", '-', false, "A:1                 "sv, 0},
        {"T", 'A', 0, 8, "abc", {}, 0, u"0123456789", '=', true, "01234567"sv, 1},
        {"T", 'A', 0, 20, "A:1 B:2", {}, 0, u"B:3 C:4", '+', true, "A:1 B:3 C:4         "sv, 0},
        {"NS", 'n', 3, 0x30, nullptr, {1, 2, 3}, 0, u"5", '+', true, "\x06\x00\x07\x00\x08\x00"sv, 0},
        {"NS", 'n', 3, 0x30, nullptr, {1, 2, 3}, 2, u"5", '-', true, "\x01\x00\xfd\xff\x03\x00"sv, 0},
        {"NS", 'n', 3, 0x30, nullptr, {1, 2, 3}, 4, u"5", '=', false, "\x01\x00\x02\x00\x03\x00"sv, 0},
        {"NS", 'n', 3, 0x30, nullptr, {1, 2, 3}, 0, u"0", '+', false, "\x01\x00\x02\x00\x03\x00"sv, 0},
        {"DS", 'd', 2, 4, nullptr, {20240105, 0}, 0, u"2", '+', true, "\xeb\xd6\x34\x01\xd8\x25\x35\x01"sv, 0},
        {"DS", 'd', 2, 4, nullptr, {20240105, 0}, 1, u"Feb 3 2024", '=', true, "\x4b\xd7\x34\x01\x00\x00\x00\x00"sv, 0},
        {"AS", 'a', 2, 4, "ab  cd  ", {}, 0, u"x", '+', true, "abx cdx "sv, 0},
        {"AS", 'a', 2, 4, "ab  cd  ", {}, 2, u"cd", '-', true, "ab      "sv, 0},
        {"AS", 'a', 2, 4, "ab  cd  ", {}, 0, u"ab", '=', true, "ab  ab  "sv, 0},
        {"CS", 'a', 2, 1, "ab", {}, 0, u"1", '+', true, "bc"sv, 0},
        {"D", 'D', 0, 4, nullptr, {20240105}, 0, u"x", '=', true, "\x00\x00\x00\x00"sv, 0},
        {"D", 'D', 0, 4, nullptr, {20240105}, 0, u"0", '+', false, "\xe9\xd6\x34\x01"sv, 0},
        {"F", 'N', 0, 0x52, nullptr, {1.5}, 0, u"abc", '+', false, "\x96\x00\x00"sv, 0},
        {"F", 'N', 0, 0x52, nullptr, {1.5}, 0, u"2.25", '-', true, "\xb5\xff\xff"sv, 0},
        {"B", 'B', 0, 0x10, nullptr, {1}, 0, u"yes", '=', false, "\x01"sv, 0},
        {"BS", 'b', 2, 0x10, nullptr, {1, 0}, 0, u"yes", '=', true, "\x01\x01"sv, 0},
        {"BS", 'b', 2, 0x10, nullptr, {1, 0}, 2, u"on", '=', true, "\x01\x01"sv, 0},
        {"BS", 'b', 2, 0x10, nullptr, {1, 1}, 0, u"yes", '=', false, "\x01\x01"sv, 0},
        {"BS", 'b', 2, 0x10, nullptr, {1, 0}, 1, u"no", '=', true, "\x00\x00"sv, 0},
        {"BS", 'b', 2, 0x10, nullptr, {1, 0}, 0, u"", '+', true, "\x00\x01"sv, 0},
    };
    for (const Case& c : cases) {
        // Names repeat in the table, so the value, action and index are needed to tell the cases
        // apart.
        SCOPED_TRACE(std::string(c.name) + " " + to_utf8(c.value) + c.action + std::to_string(c.index));
        TOneField t(c.name, c.type, c.elements, c.size);
        ASSERT_TRUE(t.ok);
        t.fill(c.cells, c.nums);
        EXPECT_EQ(t.f.ChangeField(c.index, c.value, c.action), c.changed);
        const std::vector<uint8_t> cells = t.bytes();
        EXPECT_EQ(std::string(cells.begin(), cells.end()), c.after);
        EXPECT_EQ(texts().size(), c.reports);
        // Without this the reports of one case could be counted in the next.
        forget();
    }
}

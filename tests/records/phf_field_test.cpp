// Typed record fields: the cell codecs (frozen in cells.vec), layouts and type letters,
// text forms, changes by action letter, and the field report.

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/text/tstring.h"
#include "records/phf_field.h"
#include "tests/records/records_fixture.h"

namespace {

// One field with its own cells, as a record would hold it.
struct TOneField {
    uint8_t cells[256] = {};
    TPhfField f;
    bool ok = false;
    TOneField(const char* name, char type, int elements, uint8_t size) {
        std::memset(cells, 0xEE, sizeof cells);
        uint8_t* cursor = cells;
        ok = f.Setup(name, type, elements, size, cursor);
    }
    std::vector<uint8_t> bytes() const { return {cells, cells + f.TotalLen()}; }
    void put(const std::string& text) { std::memcpy(cells, text.data(), text.size()); }
};

using TBlock = std::map<std::string, std::string>;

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
        if (!b.count("Set")) {
            if (b.count("Error")) {
                EXPECT_TRUE(reported(std::u16string(b.at("Error").begin(), b.at("Error").end())));
            }
            forget();
            continue;
        }
        forget();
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
    text.f.Init(2);
    EXPECT_EQ(text.bytes(), std::vector<uint8_t>({'a', 'a', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
    TOneField num("N", 'N', 0, 0x52);
    num.f.SetNum(1.5, 1);
    num.f.Init(1);
    EXPECT_EQ(num.bytes(), from_hex("00 00 00"));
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
    n.f.AppendTo(t);
    EXPECT_EQ(str(t), u"12.500");
    EXPECT_EQ(DECIMALS, 3);
    TOneField b("FLAG", 'B', 0, 0x10);
    b.f = u"1";
    EXPECT_TRUE(reported(u"Field: FLAG has a type mismatch in =string"));
    EXPECT_FALSE(b.f == u"1");
    EXPECT_TRUE(reported(u"has a type mismatch in =string"));
    EXPECT_FALSE(b.f != u"1");
    EXPECT_TRUE(reported(u"has a type mismatch in !=string"));
    b.f.AppendTo(t);
    EXPECT_TRUE(reported(u"has a type mismatch in AppendTo()"));
}

TEST_F(FieldTest, FieldAssignmentCopiesCellsBetweenCompatibleTypes) {
    TOneField a("A", 'n', 3, 0x52);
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
    wide.put("123456");
    wide.f = narrow.f;
    EXPECT_EQ(wide.bytes(), std::vector<uint8_t>({'x', 'y', 'z', ' ', ' ', ' '}));
    TOneField d("D", 'D', 0, 4);
    d.f = a.f;
    EXPECT_TRUE(reported(u"Field: D -type mismatch in ="));
    EXPECT_TRUE(quiet());
}

TEST_F(FieldTest, LayoutComparison) {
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
    EXPECT_TRUE(date.f.ChangeField(0, u"5", '-'));
    EXPECT_EQ(date.f.GetNum(1), 20080225.0);
    EXPECT_TRUE(date.f.ChangeField(0, u"TODAY", '='));
    EXPECT_EQ(date.f.GetNum(1), 20260310.0);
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
    ints.f.GetField(out, nullptr, 0);
    EXPECT_EQ(str(out), u"3\n-4");
    ints.f.GetField(out, nullptr, 3);
    EXPECT_EQ(str(out), u"-4");
    TOneField texts("T", 'a', 3, 4);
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
    changed = false;
    change_alpha(text, TString("bc"), '-', &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(str(text), u"ad");
}

// Value conversion maps and the rewriting of record files that refer to merged records.

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/file_faults.h"
#include "records/merge/key_map.h"
#include "records/physical_file.h"
#include "records/valuemap/conv_info.h"
#include "records/valuemap/convert_file.h"
#include "tests/records/records_fixture.h"

namespace {

// The list is emptied first because tests refill the same one. Without that, pairs from an earlier
// map would still be found, and the uneven number map would turn 2 into 20 instead of leaving it.
template <class T> void fill(TListN<T>& list, std::initializer_list<T> values) {
    list.Stretch(0, 1);
    for (const T& v : values)
        list.Add(v);
}

// Position in the two lists makes the pairs, so the n-th character of one string maps to the n-th
// of the other. The NUL ends the string and so cannot itself be mapped.
void fill_chars(TListN<char>& list, const char* chars) {
    list.Stretch(0, 1);
    for (; *chars; ++chars)
        list.Add(*chars);
}

// One record of the test files; a layout holds only some of the columns.
struct TRow {
    // Rows are brace-initialised by position, in the tests as in rows_of, so the order of these
    // fields must not change without changing those lists.
    std::string from_key;
    int from_rec = 0;
    std::string to_key;
    int to_rec = 0;
    char code = ' ';
    std::string name;
    int amount = 0;
};

// What a bound text entry makes of one value of its field.
std::u16string converted(TConvInfo& entry, const char16_t* value) {
    // Convert leaves an unbound entry alone, so the flag is set by hand here in place of a LinkVar
    // on a real file.
    entry.linked = true;
    entry.text_value = value;
    entry.Convert();
    return str(entry.text_value);
}

enum class TLayout { links, keyed, plain };

// Only columns the layout holds go into the text, so the empty defaults of the others cannot blur
// a comparison. A links row reads "SMI  3/4>SMI  4/5 y zxy 1005", a plain one "a cab 5".
std::string text_of(const TRow& r, TLayout layout) {
    std::string s;
    if (layout == TLayout::links)
        s = r.from_key + "/" + std::to_string(r.from_rec) + ">" + r.to_key + "/" + std::to_string(r.to_rec) + " ";
    else if (layout == TLayout::keyed)
        s = r.from_key + "/" + std::to_string(r.from_rec) + " ";
    return s + std::string(1, r.code) + " " + r.name + " " + std::to_string(r.amount);
}

} // namespace

// The fixture writes real record files, runs the conversion on them and reads them back as one
// text per row, so a test compares whole files with a list of strings.
class ValueMapTest : public RecordTest {
protected:
    // The variables of one row, bound to whatever fields the file has.
    struct TBound {
        TString from_key, to_key, name;
        TLong from_rec = 0, to_rec = 0;
        char code = ' ';
        int amount = 0;
        // Reads and writes of the file go through these members once they are linked, so the
        // TBound has to outlive its use. Both callers declare it before the file, which makes it
        // the later one to be destroyed.
        void link(TPhysicalFile& f) {
            auto has = [&f](const char* n) { return f.record.FieldNum(n) > 0; };
            // The FROM_ columns of a linking file and the KEY and REC# of a keyed file share the
            // same two variables. A plain file has neither, and the variables stay empty and 0.
            const char* key = has("FROM_DONOR#") ? "FROM_DONOR#" : "KEY";
            const char* rec = has("FROM_REC#") ? "FROM_REC#" : "REC#";
            if (has(key))
                f.LinkVar(from_key, key, NO_SCREEN_FIELD, nullptr, nullptr);
            if (has(rec))
                f.LinkVar(from_rec, rec, NO_SCREEN_FIELD);
            if (has("TO_DONOR#"))
                f.LinkVar(to_key, "TO_DONOR#", NO_SCREEN_FIELD, nullptr, nullptr);
            if (has("TO_REC#"))
                f.LinkVar(to_rec, "TO_REC#", NO_SCREEN_FIELD);
            // These three are linked without asking because make_file adds them to every layout.
            f.LinkVar(code, "CODE", NO_SCREEN_FIELD, nullptr);
            f.LinkVar(name, "NAME", NO_SCREEN_FIELD, nullptr, nullptr);
            f.LinkVar(amount, "AMOUNT", NO_SCREEN_FIELD);
        }
    };

    void make_file(const std::string& file, TLayout layout, const std::vector<TRow>& rows) {
        TRecord r;
        // The first number is the count of AddField calls that follow: four link fields or two key
        // fields or none, plus the three common ones. A column added below must be counted here
        // too.
        r.Setup(layout == TLayout::links ? 7 : layout == TLayout::keyed ? 5 : 3, 0, 3);
        if (layout == TLayout::links) {
            r.AddField("FROM_DONOR#", 'A', 0, 6);
            r.AddField("FROM_REC#", 'N', 0, 0x60);
            r.AddField("TO_DONOR#", 'A', 0, 6);
            r.AddField("TO_REC#", 'N', 0, 0x60);
        } else if (layout == TLayout::keyed) {
            r.AddField("KEY", 'A', 0, 6);
            r.AddField("REC#", 'N', 0, 0x60);
        }
        r.AddField("CODE", 'A', 0, 1);
        r.AddField("NAME", 'A', 0, 10);
        r.AddField("AMOUNT", 'N', 0, 0x60);
        TBound v;
        TPhysicalFile out;
        TString name(wpath(file).c_str());
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on and fails at its own checks.
        ASSERT_TRUE(out.Create(r, 1, name, nullptr));
        // Linking has to wait until the file is created, since link looks the fields up in the
        // file's own record.
        v.link(out);
        for (const TRow& row : rows) {
            v.from_key = row.from_key.c_str();
            v.from_rec = row.from_rec;
            v.to_key = row.to_key.c_str();
            v.to_rec = row.to_rec;
            v.code = row.code;
            v.name = row.name.c_str();
            v.amount = row.amount;
            ASSERT_TRUE(out.Write());
        }
        out.Close();
    }

    // A file that cannot be opened gives an empty list, which then differs from the expected rows.
    std::vector<std::string> rows_of(const std::string& file, TLayout layout) {
        std::vector<std::string> out;
        TBound v;
        TPhysicalFile in;
        if (!in.Open(wpath(file).c_str(), 'I'))
            return out;
        v.link(in);
        // Standing before record 1 makes the first NEXT_REC read deliver record 1; the loop ends
        // at the first read that fails.
        in.SetBefore(1);
        while (in.Read(NEXT_REC)) {
            TRow r{to_utf8(str(v.from_key)), v.from_rec, to_utf8(str(v.to_key)), v.to_rec, v.code,
                   to_utf8(str(v.name)),     v.amount};
            out.push_back(text_of(r, layout));
        }
        return out;
    }

    // The key map of a merge that renumbered SMI 2 and SMI 9 and moved JON 1.
    static void merged_keys(TKeyInfo& keys) {
        TString a(u"SMI  2"), b(u"SMI  3"), c(u"JON  1"), d(u"SMI  9"), e(u"SMI  4");
        // Each call gives the old key, the new key and the new record number. SMI 2 becomes SMI 3
        // in record 4, SMI 9 becomes SMI 4 in record 5, and JON 1 keeps its key but moves to
        // record 3.
        keys.Add(a, b, 4);
        keys.Add(c, c, 3);
        keys.Add(d, e, 5);
        keys.renumber = false;
    }

    // The layout comes from a file of its own, so a test can name a missing source and still get
    // as far as copy_convert_file. A layout that does not open also answers false, but before any
    // conversion is tried.
    bool convert(const std::string& dest, const std::string& src, const std::string& layout_file,
                 TListR<TConvInfo>& entries, TKeyInfo& keys) {
        TPhysicalFile layout;
        if (!layout.Open(wpath(layout_file).c_str(), 'I'))
            return false;
        TString d(wpath(dest).c_str()), s(wpath(src).c_str());
        return copy_convert_file(d, s, layout, entries, keys);
    }

    // A character map on CODE (control characters become "_" by way of the blank), a
    // character map on NAME and an offset of 1000 on AMOUNT.
    static void usual_entries(TListR<TConvInfo>& entries) {
        TListN<char> from("from"), to("to");
        fill_chars(from, " abc");
        fill_chars(to, "_xyz");
        // Three slots are made first, and Init then fills them by number, counting from 1.
        entries.Stretch(3, 1);
        entries.Init(1, new TConvInfo("CODE", from, to));
        // The lists are refilled after the CODE entry is built. The "_" that later tests expect
        // from CODE depends on that entry having kept its own first pairs.
        fill_chars(from, "abc");
        fill_chars(to, "xyz");
        entries.Init(2, new TConvInfo("NAME", from, to));
        entries.Init(3, new TConvInfo("AMOUNT", 1000));
    }
};

// --- converting one value

TEST_F(ValueMapTest, CharacterMapsChangeTextsAndSingleCharacters) {
    TListN<char> from("from"), to("to");
    fill_chars(from, "abc");
    fill_chars(to, "xyz");
    TConvInfo map("NAME", from, to);
    EXPECT_EQ(converted(map, u"cab"), u"zxy");
    // d and the accented letter are not in the list and pass through unchanged.
    EXPECT_EQ(converted(map, u"abd\u00e9"), u"xyd\u00e9");

    TString suffix(u"-2");
    map.Append(suffix);
    // The conversion just above had set the flag, so it is Append that clears it: an entry must be
    // bound again after its suffix changes.
    EXPECT_FALSE(map.linked);
    EXPECT_EQ(converted(map, u"cab"), u"zxy-2");

    // The control character becomes a blank first and then goes through the map: with no blank in
    // the list it stays ' ', with ' ' paired to '_' it ends as '_'. Where one list is longer, its
    // extra characters are ignored.
    const struct {
        const char* from;
        const char* to;
        char value;
        char expected;
    } chars[] = {
        {"abc", "xyz", 'b', 'y'}, {"abc", "xyz", 'q', 'q'}, {"abc", "xyz", '\x01', ' '}, {" ab", "_xy", '\x01', '_'},
        {" ab", "_xy", ' ', '_'}, {"abc", "x", 'b', 'b'},   {"abc", "x", 'a', 'x'},      {"a", "xyz", 'a', 'x'},
    };
    for (const auto& c : chars) {
        fill_chars(from, c.from);
        fill_chars(to, c.to);
        TConvInfo one("CODE", from, to);
        // as_char makes Convert work on char_value instead of text_value.
        one.linked = one.as_char = true;
        one.char_value = c.value;
        one.Convert();
        EXPECT_EQ(one.char_value, c.expected) << c.from << " -> " << c.to << " on " << int(c.value);
    }

    // Lists of different lengths map only the pairs they both have.
    fill_chars(from, "abc");
    fill_chars(to, "x");
    TConvInfo short_map("NAME", from, to);
    EXPECT_EQ(converted(short_map, u"cab"), u"cxb");
}

TEST_F(ValueMapTest, NumberMapsAndOffsets) {
    TListN<int> from("from"), to("to");
    fill(from, {1, 2});
    fill(to, {10, 20});
    TConvInfo map("NUM", from, to);
    TConvInfo offset("NUM", 1000);
    // map already exists when the lists are refilled, and it must still turn 2 into 20 in the
    // table below.
    fill(from, {1, 2, 3});
    fill(to, {10});
    TConvInfo uneven("NUM", from, to);
    // The offset applies to positive values only, so 0 and -3 stay. INT_MAX - 10 plus 1000 would
    // overflow and stops at INT_MAX. uneven has no partner for 2 and leaves it.
    const struct {
        TConvInfo* entry;
        int value;
        int expected;
    } cases[] = {
        {&map, 2, 20},      {&map, 1, 10},   {&map, 3, 3},      {&map, 0, 0},
        {&offset, 5, 1005}, {&offset, 0, 0}, {&offset, -3, -3}, {&offset, INT_MAX - 10, INT_MAX},
        {&uneven, 1, 10},   {&uneven, 2, 2},
    };
    for (const auto& c : cases) {
        c.entry->linked = true;
        c.entry->int_value = c.value;
        c.entry->Convert();
        EXPECT_EQ(c.entry->int_value, c.expected) << c.value;
    }

    TListN<long long> big_from("from"), big_to("to");
    // Values above the int range check that nothing is cut to 32 bits. 7 is both a source and a
    // target, and must be looked up as a source, giving 6000000000.
    fill(big_from, {5000000000LL, 7LL});
    fill(big_to, {7LL, 6000000000LL});
    TConvInfo big("BIG", big_from, big_to);
    big.linked = true;
    big.int64_value = 7;
    big.Convert();
    EXPECT_EQ(big.int64_value, 6000000000LL);

    // Nothing changes while the entry is not bound.
    map.linked = false;
    map.int_value = 2;
    map.Convert();
    EXPECT_EQ(map.int_value, 2);

    // An entry with a text alone appends it.
    TString suffix(u" (B)");
    TConvInfo tail("NAME", suffix);
    EXPECT_EQ(converted(tail, u"Ann"), u"Ann (B)");
}

TEST_F(ValueMapTest, ShowListsWhatAnEntryChanges) {
    TListN<char> from("from"), to("to");
    fill_chars(from, "abc");
    fill_chars(to, "xbz");
    TConvInfo chars("NAME", from, to);
    TString suffix(u"-2");
    chars.Append(suffix);
    chars.Show();
    chars.as_char = true;
    chars.Show();

    TListN<int> ifrom("from"), ito("to");
    fill(ifrom, {1, 2, 3});
    fill(ito, {10, 2, 30});
    TConvInfo numbers("NUM", ifrom, ito);
    numbers.Show();
    TConvInfo offset("NUM", 1000);
    offset.Show();

    // An entry that changes nothing shows nothing.
    fill_chars(from, "ab");
    fill_chars(to, "ab");
    TConvInfo same("NAME", from, to);
    same.Show();
    // Pairs that map to themselves are left out, here b=>b and 2->2. Five Show calls therefore
    // give four texts, as the last entry has only such pairs; as_char adds the "(char)".
    EXPECT_EQ(texts(), (std::vector<std::u16string>{u"NAME: a=>x c=>z +append: -2 append -2",
                                                    u"NAME: (char) a=>x c=>z +append: -2 append -2",
                                                    u"NUM: 1->10 3->30", u"NUM: add 1000"}));
}

TEST_F(ValueMapTest, LinkVarBindsTheKindOfValueTheMapConverts) {
    make_file("Links.phf", TLayout::links, {{"SMI  2", 2, "SMI  9", 9, 'b', "cab", 5}});
    TPhysicalFile file;
    ASSERT_TRUE(file.Open(wpath("Links.phf").c_str(), 'U'));
    TListN<char> from("from"), to("to");
    fill_chars(from, "abc");
    fill_chars(to, "xyz");
    TConvInfo code("CODE", from, to), name("NAME", from, to), missing("CITY", from, to);
    TConvInfo amount("AMOUNT", 1000);
    // InFile only answers whether the field is there. Binding is left to LinkVar, which also picks
    // the kind: the one-character CODE becomes a char, the wider NAME a text, though both have the
    // same sort of map.
    EXPECT_TRUE(code.InFile(file));
    EXPECT_FALSE(missing.InFile(file));
    EXPECT_TRUE(code.LinkVar(file));
    EXPECT_TRUE(code.as_char);
    EXPECT_TRUE(name.LinkVar(file));
    EXPECT_FALSE(name.as_char);
    EXPECT_TRUE(amount.LinkVar(file));
    // An entry whose field is not in the file is refused and stays unbound, without a message to
    // the user.
    EXPECT_FALSE(missing.LinkVar(file));
    EXPECT_FALSE(missing.linked);
    EXPECT_TRUE(quiet());

    ASSERT_TRUE(file.Read(1));
    // Reading fills the bound entries with the stored values; nothing is mapped until Convert is
    // called, so b is not yet y and 5 not yet 1005.
    EXPECT_EQ(code.char_value, 'b');
    EXPECT_EQ(str(name.text_value), u"cab");
    EXPECT_EQ(amount.int_value, 5);
}

// --- rewriting a file

TEST_F(ValueMapTest, ALinkingRecordFollowsBothOfItsRenumberedRecords) {
    make_file("Links.phf", TLayout::links,
              {{"SMI  2", 2, "SMI  9", 9, 'b', "cab", 5}, {"JON  1", 1, "ADA  1", 7, '\x01', "abc", 0}});
    // The destination starts as three bytes that are no record file, so the conversion has to
    // replace it rather than open it or add to it.
    write_bytes(path("New.phf"), {'o', 'l', 'd'});
    TListR<TConvInfo> entries("entries");
    usual_entries(entries);
    TKeyInfo keys("KEY", "REC#");
    merged_keys(keys);
    EXPECT_TRUE(convert("New.phf", "Links.phf", "Links.phf", entries, keys));
    EXPECT_TRUE(quiet());
    // Both ends of the first link are in the key map and change. In the second, JON 1 only gets
    // its new record number and ADA 1 is not in the map; its amount of 0 takes no offset.
    EXPECT_EQ(rows_of("New.phf", TLayout::links),
              (std::vector<std::string>{"SMI  3/4>SMI  4/5 y zxy 1005", "JON  1/3>ADA  1/7 _ xyz 0"}));
    EXPECT_EQ(rows_of("Links.phf", TLayout::links),
              (std::vector<std::string>{"SMI  2/2>SMI  9/9 b cab 5", "JON  1/1>ADA  1/7 \x01 abc 0"}));
    // The folder is listed to show that no temporary file is left beside the result.
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"Links.phf", "New.phf"}));
}

TEST_F(ValueMapTest, AFileWithTheKeyFieldFollowsOneRecord) {
    make_file("Gifts.phf", TLayout::keyed, {{"SMI  9", 9, "", 0, 'a', "b", 5}, {"XYZ  1", 1, "", 0, 'q', "q", 0}});
    TListR<TConvInfo> entries("entries");
    usual_entries(entries);
    TKeyInfo keys("KEY", "REC#");
    merged_keys(keys);
    EXPECT_TRUE(convert("Gifts2.phf", "Gifts.phf", "Gifts.phf", entries, keys));
    EXPECT_TRUE(quiet());
    // SMI 9 follows the map to SMI 4 in record 5. XYZ 1 is not in it and keeps its key and number,
    // while q is in neither character map.
    EXPECT_EQ(rows_of("Gifts2.phf", TLayout::keyed), (std::vector<std::string>{"SMI  4/5 x y 1005", "XYZ  1/1 q q 0"}));
}

TEST_F(ValueMapTest, AFileThatRefersToNoKeyedRecordIsCopiedUnconverted) {
    make_file("Plain.phf", TLayout::plain, {{"", 0, "", 0, 'a', "cab", 5}});
    TListR<TConvInfo> entries("entries");
    usual_entries(entries);
    TKeyInfo keys("KEY", "REC#");
    merged_keys(keys);
    // False does not mean that there is no destination here: the rows are copied, with a and cab
    // left unmapped although entries for CODE and NAME were given.
    EXPECT_FALSE(convert("Plain2.phf", "Plain.phf", "Plain.phf", entries, keys));
    EXPECT_EQ(rows_of("Plain2.phf", TLayout::plain), (std::vector<std::string>{"a cab 5"}));
}

TEST_F(ValueMapTest, TheKeyedFileItselfWithoutBoundEntriesIsReportedAndCopied) {
    make_file("Plain.phf", TLayout::plain, {{"", 0, "", 0, 'a', "cab", 5}});
    TListR<TConvInfo> entries("entries");
    entries.Stretch(1, 1);
    entries.Init(1, new TConvInfo("CITY", 3));
    // No merged records are added to the keys, unlike in the test before, and CITY is not a column
    // of the file. The answer is true, with a message that names the destination.
    TKeyInfo keys("KEY", "REC#");
    EXPECT_TRUE(convert("Plain2.phf", "Plain.phf", "Plain.phf", entries, keys));
    EXPECT_TRUE(reported(u"No vars linked to: " + wpath("Plain2.phf")));
    EXPECT_EQ(rows_of("Plain2.phf", TLayout::plain), (std::vector<std::string>{"a cab 5"}));
}

TEST_F(ValueMapTest, TheOldDestinationSurvivesEveryFailure) {
    make_file("Links.phf", TLayout::links, {{"SMI  2", 2, "SMI  9", 9, 'b', "cab", 5}});
    make_file("Old.phf", TLayout::links, {{"OLD  1", 1, "OLD  2", 2, 'o', "old", 1}});
    const auto old_bytes = read_bytes(path("Old.phf"));
    // The first case needs no fault because its source does not exist. The ".tmp" cases aim the
    // fault at the temporary file the conversion writes, so the source and the layout still open.
    const struct {
        const char* what;
        std::function<void(plat::os::TFailingFiles&)> arm;
        const char* src;
        const char16_t* shown;
    } cases[] = {
        {"missing source", [](plat::os::TFailingFiles&) {}, "Missing.phf", u"Missing.phf is missing"},
        {"refused rename", [](plat::os::TFailingFiles& f) { f.fail_next_rename(5); }, "Links.phf",
         u"Cannot replace file"},
        {"failed flush", [](plat::os::TFailingFiles& f) { f.fail_next_sync(5); }, "Links.phf", u"Cannot replace file"},
        {"full disk", [](plat::os::TFailingFiles& f) { f.disk_full_after(200, ".tmp"); }, "Links.phf",
         u"Cannot save to file"},
        {"cannot open the new file", [](plat::os::TFailingFiles& f) { f.fail_next_open(32, 1, ".tmp"); }, "Links.phf",
         u"Cannot create file"},
    };
    for (const auto& c : cases) {
        TListR<TConvInfo> entries("entries");
        usual_entries(entries);
        TKeyInfo keys("KEY", "REC#");
        merged_keys(keys);
        {
            // The faults end with this block, so reading the old file back and listing the folder
            // afterwards run on a working disk.
            plat::os::TFailingFiles faults;
            c.arm(faults);
            EXPECT_FALSE(convert("Old.phf", c.src, "Links.phf", entries, keys)) << c.what;
        }
        const auto shown = texts();
        ASSERT_FALSE(shown.empty()) << c.what;
        // The first message must be the one for this case, so messages of an earlier pass must not
        // still be in the list.
        EXPECT_NE(shown[0].find(c.shown), std::u16string::npos) << c.what << ": " << to_utf8(shown[0]);
        EXPECT_EQ(read_bytes(path("Old.phf")), old_bytes) << c.what;
        EXPECT_EQ(folder_names(), (std::vector<std::string>{"Links.phf", "Old.phf"})) << c.what;
    }

    // A destination folder that does not exist.
    TListR<TConvInfo> entries("entries");
    TKeyInfo keys("KEY", "REC#");
    EXPECT_FALSE(convert("Nowhere/New.phf", "Links.phf", "Links.phf", entries, keys));
    EXPECT_FALSE(texts().empty());
}

// A conversion in place whose folder the disk did not confirm is not told as done, and says why;
// on a disk without a folder flush it is done.
TEST_F(ValueMapTest, AConversionTheDiskDidNotConfirmIsToldWithItsReason) {
    make_file("Links.phf", TLayout::links, {{"SMI  2", 2, "SMI  9", 9, 'b', "cab", 5}});
    for (const int err : {EINVAL, EIO}) {
        // Each pass replaces Old.phf, so it is written anew to have old bytes to compare with.
        make_file("Old.phf", TLayout::links, {{"OLD  1", 1, "OLD  2", 2, 'o', "old", 1}});
        const auto old_bytes = read_bytes(path("Old.phf"));
        TListR<TConvInfo> entries("entries");
        usual_entries(entries);
        TKeyInfo keys("KEY", "REC#");
        merged_keys(keys);
        bool done = false;
        {
            plat::os::TFailingFiles disk;
            disk.answer_as(plat::os::TDiskAnswers{err, false, false, 0});
            done = convert("Old.phf", "Links.phf", "Links.phf", entries, keys);
        }
        const auto shown = texts();
        EXPECT_EQ(done, err != EIO) << err;
        // Unlike the failures above, a false answer here goes with a destination that has already
        // been replaced; a caller must not take it to mean that the old file is still there.
        EXPECT_NE(read_bytes(path("Old.phf")), old_bytes) << "the conversion is in place either way";
        if (err == EIO) {
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown.back().find(u"the disk did not confirm that it is saved"), std::u16string::npos)
                << to_utf8(shown.back());
            EXPECT_NE(shown.back().find(u"Input/output error"), std::u16string::npos) << to_utf8(shown.back());
        }
    }
}

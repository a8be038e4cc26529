/*
 * Runs the value list with text elements through searching, sorting, copying and bad subscripts.
 * fill() appends texts and texts() reads them back in list order for comparison. Searches return
 * an index counted from 1, with 0 for no match. Misuse shows up as reports in the fixture, which
 * reported() and quiet() check and clear.
 */
#include "foundation/lists/tlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/tstring.h"
#include "tests/foundation/list_report_helpers.h"

namespace {

using StringList = ListReports;

void fill(TListN<TString>& list, const std::vector<std::u16string>& texts) {
    for (const auto& t : texts)
        list.Add(TString(t.c_str()));
}

std::vector<std::u16string> texts(TListN<TString>& list) {
    std::vector<std::u16string> out;
    for (int i = list.Lower(); i <= list.Upper(); ++i)
        out.push_back(str(list[i]));
    return out;
}

// A third argument of 1 ignores case; the fourth is the first index looked at. Empty text matches
// any element, so the start index itself comes back, unless it lies past the end. Neither that nor
// an empty list counts as misuse.
TEST_F(StringList, FindStrSearchesInsideElementsFromAnIndex) {
    TListN<TString> list("words");
    fill(list, {u"alpha", u"Beta gamma", u"delta", u"gamma ray"});
    EXPECT_EQ(find_str(u"gamma", list, 0, 1), 2);
    EXPECT_EQ(find_str(u"gamma", list, 0, 3), 4);
    EXPECT_EQ(find_str(u"beta", list, 0, 1), 0);
    EXPECT_EQ(find_str(u"beta", list, 1, 1), 2);
    EXPECT_EQ(find_str(u"", list, 0, 3), 3);
    EXPECT_EQ(find_str(u"alpha", list, 0, 5), 0); // beyond the last element
    EXPECT_EQ(find_str(u"", list, 0, 5), 0);
    TListN<TString> empty("empty");
    EXPECT_EQ(find_str(u"x", empty, 0, 1), 0);
    EXPECT_TRUE(quiet());
}

// 0 respects case and 1 ignores it, so ANNA stops at entry 1. With 2 the number rule is off, and
// 12.0 no longer finds 12.
TEST_F(StringList, FindEqNeedsTheWholeText) {
    TListN<TString> list("names");
    fill(list, {u"Anna", u"anna", u"12", u"Bob"});
    EXPECT_EQ(find_eq(u"anna", list, 0), 2);
    EXPECT_EQ(find_eq(u"ANNA", list, 1), 1);
    EXPECT_EQ(find_eq(u"Ann", list, 0), 0);
    EXPECT_EQ(find_eq(u"12.0", list, 0), 3); // numbers compare by value
    EXPECT_EQ(find_eq(u"12.0", list, 2), 0);
    EXPECT_EQ(find_eq(u"Carl", list, 0), 0);
    EXPECT_TRUE(quiet());
}

TEST_F(StringList, SortOfTextsUsesTheTextOrder) {
    TListN<TString> list("sorted");
    fill(list, {u"pear", u"apple", u"10", u"9", u"Apple", u"app"});
    // Order 1 is ascending and -1 descending; the second argument 0 takes in the whole list.
    list.Sort(1, 0);
    // Numbers by value; 'A' sorts before 'a'; a prefix before what it starts.
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"9", u"10", u"Apple", u"app", u"apple", u"pear"}));
    list.Sort(-1, 0);
    EXPECT_EQ(texts(list).front(), u"pear");
    // Every text has sign 1, so order 0 sorts ascending.
    TListN<TString> zero("zero");
    fill(zero, {u"c", u"a", u"b"});
    zero.Sort(0, 0);
    EXPECT_EQ(texts(zero), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // Even a text that reads as a negative number has sign 1, so order 0 never splits texts into
    // groups.
    EXPECT_EQ(sign(TString(u"-5")), 1);
}

TEST_F(StringList, ElementsAreCopiesAndSurviveGrowth) {
    TListN<TString> list("copies");
    TString source(u"first");
    list.Add(source);
    source = u"changed";
    // The argument refers to an element of the growing list, so Add must take its value before the
    // old storage goes away.
    for (int k = 0; k < 30; ++k)
        list.Add(list[1]);
    EXPECT_EQ(str(list[1]), u"first");
    EXPECT_EQ(str(list.Last()), u"first");
    EXPECT_EQ(list.In_list(TString(u"first")), 1);
    EXPECT_EQ(list.In_list(TString(u"nothing")), 0);
    list.Insert(TString(u"zero"), 1);
    EXPECT_EQ(str(list[1]), u"zero");
    EXPECT_EQ(str(list.Remove(1)), u"zero");
    // A bad index yields a default text along with the report.
    EXPECT_EQ(str(list.Remove(99)), u"");
    EXPECT_TRUE(reported(u"Remove subscript out of range: copies[99]"));
}

TEST_F(StringList, FallbackTextIsAScratchCopy) {
    TListN<TString> list("texts");
    fill(list, {u"one", u"two"});
    EXPECT_EQ(str(list[3]), u"two");
    EXPECT_TRUE(reported(u"Array subscript > Upper (2): texts[3]"));
    // The assignment changes the scratch copy, so both elements keep their text.
    list[0] = u"overwritten";
    forget();
    EXPECT_EQ(texts(list), (std::vector<std::u16string>{u"one", u"two"}));
}

} // namespace

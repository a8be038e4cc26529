// The record buffer: building layouts, the record-number header, values by name, copies;
// and the binding of program variables to fields.

#include <cstring>
#include <functional>

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "records/record.h"
#include "tests/records/records_fixture.h"

namespace {

// A, N 5.2 and D: 3 + 10 + 3 + 4 = 20 bytes.
void three_fields(TRecord& r, unsigned size = 0) {
    r.Setup(3, size, 3);
    r.AddField("NAME", 'A', 0, 10);
    r.AddField("PRICE", 'N', 0, 0x52);
    r.AddField("WHEN", 'D', 0, 4);
}

} // namespace

class RecordBuffer : public RecordTest {};

TEST_F(RecordBuffer, SizeComesFromTheFieldsOrMustMatchThem) {
    TRecord r;
    three_fields(r);
    EXPECT_EQ(r.RecordSize(), 20u);
    EXPECT_EQ(r.field(2).data - r.Buffer(), 13);
    EXPECT_TRUE(quiet());
    TRecord wrong;
    wrong.Setup(3, 21, 3);
    EXPECT_TRUE(wrong.AddField("NAME", 'A', 0, 10));
    EXPECT_TRUE(wrong.AddField("PRICE", 'N', 0, 0x52));
    EXPECT_FALSE(wrong.AddField("WHEN", 'D', 0, 4));
    EXPECT_TRUE(reported(u"Invalid record size=21 but should be=20"));
}

TEST_F(RecordBuffer, FieldsThatRunPastTheRecordGetNoCells) {
    TRecord r;
    r.Setup(2, 8, 3);
    EXPECT_TRUE(r.AddField("BIG", 'A', 0, 200));
    EXPECT_EQ(r.field(1).data, nullptr);
    EXPECT_FALSE(r.AddField("N", 'N', 0, 0x30));
    EXPECT_TRUE(reported(u"Invalid record size=8 but should be=205"));
    // Whatever a caller does with the refused layout stays inside the buffer.
    r.Init();
    r.field(1).SetNum(1, 1);
    EXPECT_TRUE(reported(u"is not setup in SetNum()"));
}

TEST_F(RecordBuffer, MisuseIsReported) {
    TRecord r;
    EXPECT_FALSE(r.AddField("X", 'A', 0, 1));
    EXPECT_TRUE(reported(u"TRecord not setup in AddField()"));
    EXPECT_EQ(r.FieldNum("X"), 0);
    EXPECT_TRUE(reported(u"No fields linked to file in FieldNum() or LinkVar()"));
    three_fields(r);
    EXPECT_EQ(r.FieldNum(""), 0);
    EXPECT_TRUE(reported(u"No field name given in FieldNum() or LinkVar()"));
    EXPECT_EQ(r.FieldNum("NOPE"), 0);
    EXPECT_TRUE(quiet());
    EXPECT_FALSE(r.AddField("MORE", 'A', 0, 1));
    EXPECT_TRUE(reported(u"Too many fields in file"));
    r.Setup(3, 0, 3);
    EXPECT_TRUE(reported(u"Record is already being used\n   #fields=3 pBuffer=OK"));
    TRecord dup;
    dup.Setup(2, 0, 3);
    dup.AddField("ABCDEFGHIJKL", 'A', 0, 1);
    EXPECT_FALSE(dup.AddField("ABCDEFGHIJKL", 'A', 0, 1));
    EXPECT_TRUE(reported(u"Field name: ABCDEFGHIJKL is already used"));
}

TEST_F(RecordBuffer, RecordNumberHeader) {
    TRecord r;
    three_fields(r);
    EXPECT_TRUE(r.IsDeleted());
    r.NewRecNum(0x123456);
    EXPECT_EQ(std::vector<uint8_t>(r.Buffer(), r.Buffer() + 3), from_hex("56 34 12"));
    EXPECT_EQ(r.RecNumBuffer(), 0x123456);
    r.NewRecNum(5);
    EXPECT_FALSE(r.SetRecNum(PREV_REC));
    EXPECT_EQ(r.Current(), 4);
    EXPECT_TRUE(r.SetRecNum(NEXT_REC));
    r.Buffer()[2] = 0x80; // the stored number is signed
    EXPECT_EQ(r.RecNumBuffer(), -8388603);
    r.Delete();
    EXPECT_TRUE(r.IsDeleted());
    EXPECT_EQ(r.SaveTo(9), 9);
    EXPECT_EQ(r.RecNumBuffer(), 9);
    TRecord v1;
    v1.Setup(1, 0, 2);
    v1.AddField("X", 'A', 0, 2);
    v1.NewRecNum(32767);
    EXPECT_EQ(v1.RecNumBuffer(), 32767);
    v1.NewRecNum(32768);
    EXPECT_EQ(v1.RecNumBuffer(), -32768);
}

TEST_F(RecordBuffer, ValuesByName) {
    TRecord r;
    three_fields(r);
    r.Init();
    TLong date = 1;
    EXPECT_TRUE(r.GetDate(date, "WHEN", 1));
    EXPECT_EQ(date, 15000101);
    double v = 1;
    EXPECT_FALSE(r.GetNumericField(v, "NAME", 1));
    EXPECT_TRUE(r.ChangeField("PRICE", 0, u"2.5", '='));
    EXPECT_TRUE(r.IsChanged());
    EXPECT_TRUE(r.GetNumericField(v, "PRICE", 1));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(r.GetDate(date, "PRICE", 1));
    TString text;
    EXPECT_FALSE(r.GetField(text, "NOPE", nullptr, 0));
    // The installer asks the field itself, which takes a number named ..._DATE as a date.
    TRecord inst;
    inst.Setup(1, 0, 3);
    inst.AddField("END_DATE", 'N', 0, 0x80);
    inst.Init();
    EXPECT_FALSE(inst.GetDate(date, "END_DATE", 1));
    set_build_variant(TBuildVariant::installer);
    EXPECT_TRUE(inst.GetDate(date, "END_DATE", 1));
    EXPECT_EQ(date, 15000101);
    EXPECT_TRUE(quiet());
}

TEST_F(RecordBuffer, CopiesKeepTheirOwnBuffers) {
    TRecord a;
    three_fields(a);
    a.ChangeField("NAME", 0, u"Ann", '=');
    a.NewRecNum(7);
    TRecord b(a);
    EXPECT_EQ(b.RecordSize(), 20u);
    EXPECT_EQ(b.Current(), 7);
    EXPECT_NE(b.Buffer(), a.Buffer());
    EXPECT_EQ(b.field(1).data, b.Buffer() + 3);
    EXPECT_EQ(std::memcmp(a.Buffer(), b.Buffer(), 20), 0);
    EXPECT_TRUE(a == b);
    a.ChangeField("NAME", 0, u"Bob", '=');
    b = a;
    TString name;
    b.GetField(name, "NAME", nullptr, 0);
    EXPECT_EQ(str(name), u"Bob");
    TRecord other;
    other.Setup(1, 0, 3);
    other.AddField("NAME", 'A', 0, 10);
    other = a;
    EXPECT_TRUE(reported(u"# fields don't match when copying records\n   3 to 1"));
    EXPECT_FALSE(a == other);
}

class Binding : public RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        r.Setup(9, 0, 3);
        r.AddField("SMALL", 'N', 0, 0x30); // 'i'
        r.AddField("BIG", 'N', 0, 0x70);   // 'I'
        r.AddField("WHEN", 'D', 0, 4);     // 'L'
        r.AddField("PRICE", 'N', 0, 0x52); // 'F'
        r.AddField("TEXT", 'A', 0, 5);     // 'S'
        r.AddField("FLAG", 'B', 0, 0x10);  // 'B'
        r.AddField("DAYS", 'n', 7, 0x30);  // int array
        r.AddField("C", 'A', 0, 1);        // 'C'
        r.AddField("HUGE", 'N', 0, 0xF0);  // 'H'
        r.Init();
    }
    TRecord r;
};

TEST_F(Binding, ResultLettersOfTheFieldForms) {
    TPhfField& when = r.field(3);
    TLong date;
    int as_int = 0;
    EXPECT_EQ(when.LinkVar(as_int, NO_SCREEN_FIELD), 'V');
    EXPECT_TRUE(reported(u"Field: WHEN !-> int var"));
    EXPECT_EQ(when.LinkVar(date, NO_SCREEN_FIELD), ' ');
    TLong other;
    EXPECT_EQ(when.LinkVar(other, NO_SCREEN_FIELD), 'L');
    EXPECT_TRUE(reported(u"Field: WHEN  (and others) are already linked to a var"));
    EXPECT_EQ(when.LinkVar(date, NO_SCREEN_FIELD), ' ');
    TString text;
    TPhfField& t = r.field(5);
    EXPECT_EQ(t.LinkVar(text, nullptr, nullptr, "ctx"), 'S');
    EXPECT_TRUE(reported(u"Field: TEXT is being linked to a TString variable\n   and an invalid screen object"));
    EXPECT_EQ(t.variable, nullptr);
    EXPECT_EQ(t.LinkVar(text, NO_SCREEN_FIELD, nullptr, "ctx"), ' ');
    TString second;
    EXPECT_EQ(t.LinkVar(second, NO_SCREEN_FIELD, nullptr, "ctx"), 'L');
    EXPECT_TRUE(reported(u"are already linked to a var @ctx"));
    char c = 0;
    auto* list = reinterpret_cast<TAttributeList*>(std::uintptr_t{0x10});
    EXPECT_EQ(r.field(8).LinkVar(c, NO_SCREEN_FIELD, list), 'S');
    EXPECT_TRUE(reported(u"Field: C  is being linked to an invalid screen field"));
    EXPECT_EQ(r.field(8).variable, &c); // the binding stays in place
}

TEST_F(Binding, WidthsOfOneFamilyChangeTheLetter) {
    TPhfField& small = r.field(1);
    int i = 0;
    EXPECT_EQ(small.LinkVar(i, NO_SCREEN_FIELD), ' ');
    EXPECT_EQ(small.var_type, 'I');
    small.UnLink();
    short s = 0;
    EXPECT_EQ(small.LinkVar(s, NO_SCREEN_FIELD), 'V');
    EXPECT_TRUE(reported(u"!-> short var"));
    long long h = 0;
    EXPECT_EQ(r.field(2).LinkVar(h, NO_SCREEN_FIELD), ' ');
    EXPECT_EQ(r.field(2).var_type, 'H');
    float f = 0;
    double d = 0;
    EXPECT_EQ(r.field(4).LinkVar(d, NO_SCREEN_FIELD), ' ');
    r.field(4).UnLink();
    EXPECT_EQ(r.field(4).LinkVar(f, NO_SCREEN_FIELD), 'V');
    EXPECT_TRUE(reported(u"!-> float var"));
    TListN<int> scalar_list("L");
    EXPECT_EQ(r.field(9).LinkVar(scalar_list, NO_SCREEN_FIELD), 'V');
    EXPECT_TRUE(reported(u"!-> int array"));
}

TEST_F(Binding, DateFieldsBindOnlyAsLong) {
    int as_int = 0;
    TLong as_long;
    EXPECT_FALSE(r.LinkVar(as_int, "WHEN", NO_SCREEN_FIELD));
    EXPECT_TRUE(reported(u"!-> int var"));
    EXPECT_TRUE(r.LinkVar(as_long, "WHEN", NO_SCREEN_FIELD));
    r.ChangeField("WHEN", 0, u"today", '=');
    r.CopyRecToVars();
    EXPECT_EQ(as_long, 20260310);
    TListN<TLong> dates("dates");
    TListN<int> ints("ints");
    EXPECT_TRUE(r.LinkVar(ints, "DAYS", NO_SCREEN_FIELD));
    r.field(7).UnLink();
    EXPECT_TRUE(r.LinkVar(dates, "DAYS", NO_SCREEN_FIELD));
    EXPECT_EQ(r.field(7).var_type, 'L');
}

TEST_F(Binding, RebindingBindsTheRecordAfresh) {
    int a = 0;
    int b = 0;
    TString t;
    EXPECT_TRUE(r.LinkVar(a, "BIG", NO_SCREEN_FIELD));
    EXPECT_TRUE(r.LinkVar(t, "TEXT", NO_SCREEN_FIELD, nullptr, nullptr));
    EXPECT_EQ(r.NumLinked(), 2);
    EXPECT_TRUE(r.LinkVar(b, "BIG", NO_SCREEN_FIELD));
    EXPECT_TRUE(reported(u"already linked to a var"));
    EXPECT_EQ(r.NumLinked(), 1);
    EXPECT_TRUE(r.IsLinked("BIG", &b));
    EXPECT_FALSE(r.IsLinked("TEXT", nullptr));
    EXPECT_EQ(r.LinkedTo("BIG"), &b);
    EXPECT_FALSE(r.IsLinked("NOPE", nullptr));
    EXPECT_TRUE(reported(u"Invalid field name: NOPE in IsLinked()"));
    EXPECT_FALSE(r.AllLinked());
    r.UnLinkVar(nullptr);
    EXPECT_FALSE(r.AnyLinked());
}

TEST_F(Binding, CopiesBetweenVariablesAndFields) {
    short small = -7;
    int big = 1234567;
    TLong when = 20080115;
    float price = 123.456f;
    TString text(u"Ærøsk"); // 7 bytes of UTF-8 into 5
    bool flag = true;
    TListN<int> days("days");
    char c = 'x';
    long long huge = -123456789012345LL;
    ASSERT_TRUE(r.LinkVar(small, "SMALL", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(big, "BIG", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(when, "WHEN", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(price, "PRICE", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(text, "TEXT", NO_SCREEN_FIELD, nullptr, nullptr));
    ASSERT_TRUE(r.LinkVar(flag, "FLAG", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(days, "DAYS", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(c, "C", NO_SCREEN_FIELD, nullptr));
    ASSERT_TRUE(r.LinkVar(huge, "HUGE", NO_SCREEN_FIELD));
    EXPECT_EQ(days.Lower(), 1);
    EXPECT_EQ(days.Upper(), 7);
    EXPECT_TRUE(r.AllLinked());
    for (int i = 1; i <= 7; ++i)
        days[i] = i * 10;
    forget();
    r.CopyVarsToRec();
    EXPECT_TRUE(reported(u"TEXT"));
    EXPECT_EQ(std::vector<uint8_t>(r.field(5).data, r.field(5).data + 5), from_hex("C3 86 72 C3 B8"));
    EXPECT_EQ(std::vector<uint8_t>(r.field(3).data, r.field(3).data + 4), from_hex("F3 65 32 01"));
    small = 0;
    big = 0;
    when = 0;
    price = 0;
    text = u"";
    flag = false;
    c = 0;
    huge = 0;
    for (int i = 1; i <= 7; ++i)
        days[i] = 0;
    r.CopyRecToVars();
    EXPECT_EQ(small, -7);
    EXPECT_EQ(big, 1234567);
    EXPECT_EQ(when, 20080115);
    EXPECT_FLOAT_EQ(price, 123.46f);
    EXPECT_EQ(str(text), u"Ærø");
    EXPECT_TRUE(flag);
    EXPECT_EQ(days[7], 70);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(huge, -123456789012345LL);
    EXPECT_TRUE(quiet());
}

TEST_F(Binding, VarChangedToleratesRoundingOfDoubles) {
    TRecord r2;
    r2.Setup(1, 0, 3);
    r2.AddField("D", 'N', 0, 0xF4);
    r2.Init();
    double v = 0;
    ASSERT_TRUE(r2.LinkVar(v, "D", NO_SCREEN_FIELD));
    TPhfField& f = r2.field(1);
    struct {
        double field;
        double var;
        bool differs;
    } const cases[] = {
        {1.0, 1.0000000000001, false}, {1.001, 1.0, true}, {1.5, 1.0, true}, {0.0, 0.0, false}, {1.0, 0.0, true}};
    for (const auto& c : cases) {
        f.SetNum(c.field, 1);
        v = c.var;
        EXPECT_EQ(f.VarChanged(), c.differs) << c.field << " vs " << c.var;
    }
}

TEST_F(Binding, ChangedNamesEveryChangedField) {
    int big = 0;
    TString text;
    ASSERT_TRUE(r.LinkVar(big, "BIG", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(text, "TEXT", NO_SCREEN_FIELD, nullptr, nullptr));
    r.CopyRecToVars();
    r.SaveCopy();
    TString none;
    EXPECT_FALSE(r.Changed(&none));
    big = 5;
    text = u"ab";
    TString list;
    EXPECT_TRUE(r.Changed(&list));
    EXPECT_EQ(str(list), u"    BIG\n    TEXT");
    EXPECT_TRUE(r.Changed(&list));
    EXPECT_EQ(str(list), u"    BIG\n    TEXT");
}

TEST_F(Binding, MissingEventDateGivesTenZeros) {
    TListN<TLong> events("events");
    EXPECT_FALSE(r.LinkVar(events, "EVENT_DATE", NO_SCREEN_FIELD));
    EXPECT_EQ(events.Lower(), 1);
    EXPECT_EQ(events.Upper(), 10);
    EXPECT_EQ(events[10], 0);
    EXPECT_TRUE(quiet());
}

// Every kind of bound variable, single and list: a change is seen, and copying it into the
// field makes them agree again.
TEST_F(Binding, VarChangedSeesEveryKindOfVariable) {
    // Field i agrees with its variable, sees the i-th change, and agrees again once the
    // variable is copied into it.
    const auto check = [](TRecord& record, const std::function<void()>* change, int count) {
        for (int i = 1; i <= count; ++i) {
            SCOPED_TRACE(record.field(i).name);
            TPhfField& f = record.field(i);
            f.CopyVarToField();
            EXPECT_FALSE(f.VarChanged());
            change[i - 1]();
            EXPECT_TRUE(f.VarChanged());
            f.CopyVarToField();
            EXPECT_FALSE(f.VarChanged());
        }
    };
    short small = 0;
    int big = 0;
    TLong when;
    float price = 0;
    TString text;
    bool flag = false;
    TListN<int> days("days");
    char c = 0;
    long long huge = 0;
    ASSERT_TRUE(r.LinkVar(small, "SMALL", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(big, "BIG", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(when, "WHEN", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(price, "PRICE", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(text, "TEXT", NO_SCREEN_FIELD, nullptr, "test"));
    ASSERT_TRUE(r.LinkVar(flag, "FLAG", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(days, "DAYS", NO_SCREEN_FIELD));
    ASSERT_TRUE(r.LinkVar(c, "C", NO_SCREEN_FIELD, nullptr));
    ASSERT_TRUE(r.LinkVar(huge, "HUGE", NO_SCREEN_FIELD));
    const std::function<void()> changes[] = {
        [&] { small = -3; },   [&] { big = 70000; },  [&] { when = 20240105; },
        [&] { price = 2.5f; }, [&] { text = u"ab"; }, [&] { flag = true; },
        [&] { days[4] = 9; },  [&] { c = 'x'; },      [&] { huge = 1LL << 40; },
    };
    check(r, changes, 9);

    TRecord lists;
    lists.Setup(5, 0, 3);
    lists.AddField("TEXTS", 'a', 2, 4);
    lists.AddField("FLAGS", 'b', 2, 0x10);
    lists.AddField("DATES", 'd', 2, 4);
    lists.AddField("FLOATS", 'n', 2, 0x52);
    lists.AddField("DOUBLES", 'n', 2, 0xC2);
    lists.Init();
    TListN<TString> texts("texts");
    TListN<bool> flags("flags");
    TListN<TLong> dates("dates");
    TListN<float> floats("floats");
    TListN<double> doubles("doubles");
    TControl* flag_boxes[2] = {NO_SCREEN_FIELD, NO_SCREEN_FIELD};
    ASSERT_TRUE(lists.LinkVar(texts, "TEXTS", NO_SCREEN_FIELD));
    ASSERT_TRUE(lists.LinkVar(flags, "FLAGS", flag_boxes));
    ASSERT_TRUE(lists.LinkVar(dates, "DATES", NO_SCREEN_FIELD));
    ASSERT_TRUE(lists.LinkVar(floats, "FLOATS", NO_SCREEN_FIELD));
    ASSERT_TRUE(lists.LinkVar(doubles, "DOUBLES", NO_SCREEN_FIELD));
    const std::function<void()> list_changes[] = {
        [&] { texts[2] = u"zz"; },  [&] { flags[2] = true; },   [&] { dates[2] = 20240105; },
        [&] { floats[2] = 1.25f; }, [&] { doubles[1] = -7.5; },
    };
    check(lists, list_changes, 5);
    // A list the field does not compare, and a field with nothing bound, never differ.
    TPhfField& d = r.field(7);
    days[1] = 5;
    d.var_type = 'H';
    EXPECT_FALSE(d.VarChanged());
    d.var_type = 'I';
    EXPECT_TRUE(d.VarChanged());
    r.UnLinkVar(&days);
    EXPECT_FALSE(d.VarChanged());
    EXPECT_TRUE(quiet());
}

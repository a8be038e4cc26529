// Record fields shown in and read from real controls: the field's own rules for dates,
// "ENV#" numbers, bools, lists and typed numbers beyond a variable's range, the whole-record
// and whole-file copies, and the undo of a record change towards the screen.

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>

#include "bound/screen_copies.h"
#include "bound/screen_fields.h"
#include "forms/attributes/attribute_list.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/number_text.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "records/physical_file.h"
#include "records/record.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/work_folder.h"

namespace {

// Runs each test inside a work folder of its own, so a relative name such as undo.phf lands there
// and goes with the folder. The controls hang under one form, while the record is held here,
// because the field references that the tests use point into it.
class TBoundFieldsTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        // The old directory has to be noted before the switch below, since TearDown goes back to
        // it.
        previous_dir_ = std::filesystem::current_path();
        dir_ = make_work_folder("bound");
        std::filesystem::current_path(dir_);
        DECIMALS = -1;
        form = create_form<TTestDialog>(nullptr);
        edit = add<TEdit>(u"pEdit");
        memo = add<TMemo>(u"pMemo");
        check = add<TCheckBox>(u"pCheck");
        install_screen_fields();
    }
    void TearDown() override {
        TFormsTest::TearDown();
        // Leaving comes before deleting: Windows refuses to remove a folder that is still a
        // current directory.
        std::filesystem::current_path(previous_dir_);
        // With an error_code the removal does not throw, so a folder that cannot be deleted stays
        // behind without failing the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    template <class T> T* add(const char16_t* name) {
        // The form is passed as the owner, which in the VCL frees its components, so the tests
        // keep plain pointers and never delete a control.
        auto* control = new T(form);
        control->SetName(name);
        control->SetParent(form);
        return control;
    }
    // A record of one field.
    TPhfField& one_field(const char* name, char type, int count, uint8_t size) {
        // The new record destroys the one before, and a field reference from an earlier call dies
        // with it. Loops therefore take a fresh reference on each pass.
        record = std::make_unique<TRecord>();
        record->Setup(1, 0, 3);
        // EXPECT is needed because the ASSERT macros return without a value and do not compile in
        // a function that returns one.
        EXPECT_TRUE(record->AddField(name, type, count, size));
        return record->field(1);
    }
    // The boxes shown since the last look.
    std::vector<std::u16string> boxes() {
        // The texts are taken before the list is emptied, so each call answers only for the steps
        // since the last one. A closing check for an empty result thus covers just those steps.
        auto t = ui_->texts();
        ui_->boxes.clear();
        return t;
    }
    static std::u16string text_of(TControl* c) { return c->Caption(); }

    TTestDialog* form = nullptr;
    TEdit* edit = nullptr;
    TMemo* memo = nullptr;
    TCheckBox* check = nullptr;
    std::unique_ptr<TRecord> record;

private:
    std::filesystem::path previous_dir_;
    std::filesystem::path dir_;
};

TEST_F(TBoundFieldsTest, NumbersAndDatesShowByTheFieldsRules) {
    // A date is one number in the form yyyymmdd: 19950000 has no month and no day and shows as the
    // bare year, while zero and negative values show as question marks. ENV# and COUNT have the
    // same type and size here, so the blank for an ENV# of 0 hangs on the field's name alone.
    struct Case {
        const char* name;
        char type;
        uint8_t size;
        long long value;
        const char16_t* shown;
    } cases[] = {
        {"SINCE", 'D', 4, 19950000, u"1995"}, // a bare year
        {"DUE", 'D', 4, 0, u"???"},           // no date
        {"DUE", 'D', 4, -5, u"???"},
        {"ENV#", 'N', 0x90, 0, u""}, // an envelope number not yet given
        {"ENV#", 'N', 0x90, 12, u"12"},
        {"COUNT", 'N', 0x90, 0, u"0"},
        {"SMALL", 'N', 0x40, -7, u"-7"}, // a short variable
        {"BIG", 'N', 0xF0, 123456789012LL, u"123456789012"},
    };
    for (const auto& c : cases) {
        TPhfField& f = one_field(c.name, c.type, 0, c.size);
        TLong l;
        int i = 0;
        short s = 0;
        long long h = 0;
        // The kind of variable follows from the type and size byte given to AddField, so the test
        // links whichever variable matches var_type.
        switch (f.var_type) {
        case 'L':
            l = static_cast<int32_t>(c.value);
            f.LinkVar(l, edit);
            break;
        case 'I':
            i = static_cast<int>(c.value);
            f.LinkVar(i, edit);
            break;
        case 'i':
            s = static_cast<short>(c.value);
            f.LinkVar(s, edit);
            break;
        default:
            h = c.value;
            f.LinkVar(h, edit);
            break;
        }
        // The stale caption proves that the control is written. Without it, the ENV# case that
        // expects an empty text could pass on an edit box that was never touched.
        edit->SetCaption(u"old");
        CopyVarToScreen(f, nullptr);
        EXPECT_EQ(text_of(edit), c.shown) << c.name << " " << c.value;
    }
    // A full date goes to the date display, which the program's user interface writes.
    TPhfField& due = one_field("DUE", 'D', 0, 4);
    TLong d = 20080115;
    due.LinkVar(d, edit);
    ui_->items_set.clear();
    CopyVarToScreen(due, nullptr);
    ASSERT_EQ(ui_->items_set.size(), 1u);
    EXPECT_NE(ui_->items_set[0].find(u"2008"), std::u16string::npos);
    // Showing a date must leave the variable as it was.
    EXPECT_EQ(static_cast<int32_t>(d), 20080115);
    EXPECT_TRUE(boxes().empty());
}

// CopyScreenToVar answers nullptr when the text was taken. Otherwise it answers a message with the
// field's name in front of the bar, and the variable keeps its old value.
TEST_F(TBoundFieldsTest, DatesReadFromTheScreen) {
    TPhfField& f = one_field("SINCE", 'D', 0, 4);
    TLong date = 20200101;
    // A blank is the answer to a link that worked; LinkVar of a field gives a character, while
    // LinkVar of a file gives a bool.
    ASSERT_EQ(f.LinkVar(date, edit), ' ');
    const struct {
        const char16_t* typed;
        int32_t stored;
    } cases[] = {{u"1995", 19950000}, {u"???", 0}, {u"??", 0}, {u"", 0}};
    for (const auto& c : cases) {
        // Three of the four cases store 0, so the date is set again on each pass; otherwise a read
        // that stored nothing would pass on the zero left by the case before.
        date = 20200101;
        edit->SetCaption(c.typed);
        EXPECT_EQ(CopyScreenToVar(f, nullptr), nullptr) << to_utf8(String(c.typed));
        EXPECT_EQ(static_cast<int32_t>(date), c.stored) << to_utf8(String(c.typed));
    }
    // No date at all: the variable stays, and the message's head names the field.
    date = 20200101;
    edit->SetCaption(u"no date");
    const char16_t* message = CopyScreenToVar(f, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::u16string(message), u"SINCE|       Give date as: mmm dd, yyyy (eg: Jan 15, 2008)");
    EXPECT_EQ(static_cast<int32_t>(date), 20200101);
    // A typed date.
    date = 0;
    edit->SetCaption(u"Jan 15, 2008");
    EXPECT_EQ(CopyScreenToVar(f, nullptr), nullptr);
    EXPECT_EQ(static_cast<int32_t>(date), 20080115);
    EXPECT_TRUE(boxes().empty());
}

// A null control means the one the field is linked to, while a control given to the call takes its
// place for that call. The kind of control decides the form: a tick in a check box, 1 or 0 in an
// edit box.
TEST_F(TBoundFieldsTest, BoolsShowAsCheckMarksOrDigits) {
    TPhfField& f = one_field("ACTIVE", 'B', 0, 0x10);
    bool on = true;
    ASSERT_EQ(f.LinkVar(on, check), ' ');
    CopyVarToScreen(f, nullptr);
    EXPECT_TRUE(check->Checked());
    check->SetChecked(false);
    EXPECT_EQ(CopyScreenToVar(f, nullptr), nullptr);
    EXPECT_FALSE(on);
    // The same field in an edit box given to the call.
    on = true;
    CopyVarToScreen(f, edit);
    EXPECT_EQ(text_of(edit), u"1");
    edit->SetCaption(u"0");
    CopyScreenToVar(f, edit);
    EXPECT_FALSE(on);
    EXPECT_TRUE(boxes().empty());
}

// A list takes one line for each item, joined by CR LF, and the field's count of 3 is the most it
// accepts.
TEST_F(TBoundFieldsTest, StringListsFillAMemoAndRefuseTooManyLines) {
    TPhfField& f = one_field("NOTES", 'a', 3, 10);
    TListN<TString> notes("notes", 3);
    ASSERT_EQ(f.LinkVar(notes, memo), ' ');
    notes[1] = u"one";
    notes[2] = u"two";
    notes[3] = u"three";
    CopyVarToScreen(f, nullptr);
    EXPECT_EQ(text_of(memo), u"one\r\ntwo\r\nthree");
    memo->SetCaption(u"a\r\nb");
    EXPECT_EQ(CopyScreenToVar(f, nullptr), nullptr);
    EXPECT_EQ(notes[1], u"a");
    // Item 3 held "three" before. A memo with fewer lines than the list empties the items left
    // over, so no old text survives.
    EXPECT_EQ(notes[3], u"");
    memo->SetCaption(u"a\r\nb\r\nc\r\nd");
    const char16_t* message = CopyScreenToVar(f, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::u16string(message), u"NOTES|       Too many items in list");
    EXPECT_TRUE(boxes().empty());
}

// The number reader takes 15 characters of digits and exponent, and an exponent of one
// digit ("1e20" reads as 100): "9e9" and "9999999999999e9" are as large as typing gets.
TEST_F(TBoundFieldsTest, TypedNumbersBeyondTheVariableAreClamped) {
    // Values past a limit stop at it: 9e9 exceeds 2147483647 and is stored as INT_MAX. Fractions
    // are cut towards zero, so -42.9 gives -42 and not -43, and the text nan stores 0.
    const struct {
        uint8_t size;
        const char16_t* typed;
        double stored;
    } cases[] = {
        {0x90, u"9e9", INT_MAX},
        {0x90, u"-99999999999", INT_MIN},
        {0x90, u"nan", 0},
        {0x90, u"42.9", 42},
        {0x90, u"-42.9", -42},
        {0x40, u"99999", SHRT_MAX},
        {0x40, u"-70000", SHRT_MIN},
        {0xF0, u"9999999999999e9", static_cast<double>(LLONG_MAX)},
        {0xF0, u"-9999999999999e9", static_cast<double>(LLONG_MIN)},
        {0x52, u"12.5", 12.5},
        {0x52, u"nan", 0},
    };
    for (const auto& c : cases) {
        TPhfField& f = one_field("AMOUNT", 'N', 0, c.size);
        // No case expects 5, so a read that leaves its variable alone is noticed.
        int i = 5;
        short s = 5;
        long long h = 5;
        float fl = 5;
        double got = 0;
        edit->SetCaption(c.typed);
        switch (f.var_type) {
        case 'I':
            f.LinkVar(i, edit);
            CopyScreenToVar(f, nullptr);
            got = i;
            break;
        case 'i':
            f.LinkVar(s, edit);
            CopyScreenToVar(f, nullptr);
            got = s;
            break;
        case 'H':
            f.LinkVar(h, edit);
            CopyScreenToVar(f, nullptr);
            // LLONG_MAX has no exact double. Both sides round to 2 to the power 63 and compare
            // equal, so this check cannot tell the limit from values just below it.
            got = static_cast<double>(h);
            break;
        case 'F':
            f.LinkVar(fl, edit);
            CopyScreenToVar(f, nullptr);
            got = fl;
            break;
        // Without this failure an unexpected kind would leave got at 0, and the nan cases would
        // still match.
        default: ADD_FAILURE() << "kind " << f.var_type;
        }
        EXPECT_EQ(got, c.stored) << f.var_type << " " << to_utf8(String(c.typed));
    }
    // Values no text gives, from any other number source.
    EXPECT_EQ(clamp_cut<int32_t>(1e20), INT_MAX);
    // NaN compares false with both limits, so comparing alone would let it through, and converting
    // it to an integer is undefined in C++. It has to be caught on its own and become 0.
    EXPECT_EQ(clamp_cut<long long>(std::nan("")), 0);
    EXPECT_EQ(clamp_float(1e300), FLT_MAX);
    EXPECT_EQ(clamp_float(-1e300), -FLT_MAX);
    EXPECT_EQ(clamp_float(std::nan("")), 0.0f);
}

TEST_F(TBoundFieldsTest, NumberListsGoThroughMemoLines) {
    TPhfField& f = one_field("SCORES", 'n', 3, 0x90);
    TListN<int> scores("scores", 3);
    ASSERT_EQ(f.LinkVar(scores, memo), ' ');
    scores[1] = 7;
    scores[2] = -2;
    scores[3] = 0;
    CopyVarToScreen(f, nullptr);
    EXPECT_EQ(text_of(memo), u"7\r\n-2\r\n0");
    memo->SetCaption(u"1\r\n9e9\r\n3");
    // Each line is read under the same limits as a single number: 9e9 puts INT_MAX in item 2, and
    // item 3 still gets its own 3.
    EXPECT_EQ(CopyScreenToVar(f, nullptr), nullptr);
    EXPECT_EQ(scores[2], INT_MAX);
    EXPECT_EQ(scores[3], 3);
    memo->SetCaption(u"1\r\n2\r\n3\r\n4");
    ASSERT_NE(CopyScreenToVar(f, nullptr), nullptr);
    EXPECT_EQ(scores[1], 1);
}

// CopyFieldToScreen and CopyScreenToField work on the value stored in the record, so no LinkVar is
// needed first. A single value is reached as item 1, just like the first item of a list.
TEST_F(TBoundFieldsTest, FieldsWithoutAVariableUseAStandIn) {
    record = std::make_unique<TRecord>();
    record->Setup(2, 0, 3);
    ASSERT_TRUE(record->AddField("COUNT", 'N', 0, 0x90));
    ASSERT_TRUE(record->AddField("BIG", 'n', 2, 0xF0));
    TPhfField& count = record->field(1);
    TPhfField& big = record->field(2);
    count.SetNum(42, 1);
    CopyFieldToScreen(count, edit);
    EXPECT_EQ(text_of(edit), u"42");
    edit->SetCaption(u"17");
    CopyScreenToField(count, edit);
    EXPECT_EQ(count.GetNum(1), 17);
    // A 64-bit list goes through memo lines both ways.
    memo->SetCaption(u"123456789012\r\n-5");
    CopyScreenToField(big, memo);
    EXPECT_EQ(big.GetNum(1), 123456789012.0);
    EXPECT_EQ(big.GetNum(2), -5);
    // The memo is emptied so that the text expected next can only have come from the record.
    memo->SetCaption(u"");
    CopyFieldToScreen(big, memo);
    EXPECT_EQ(text_of(memo), u"123456789012\r\n-5");
    // After four copies both fields must still be without a variable; a pointer left behind would
    // make them look linked.
    EXPECT_EQ(count.variable, nullptr);
    EXPECT_EQ(big.variable, nullptr);
    EXPECT_EQ(big.var_type, 'H');
    // Nothing to show it in: nothing happens and nothing is reported.
    edit->SetCaption(u"kept");
    CopyFieldToScreen(count, nullptr);
    EXPECT_EQ(text_of(edit), u"kept");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TBoundFieldsTest, RecordAndFileCopiesAndTheirRefusals) {
    TPhysicalFile file;
    file.record.Setup(1, 0, 3);
    ASSERT_TRUE(file.record.AddField("NAME", 'A', 0, 20));
    EXPECT_FALSE(CopyVarsToScreen(file, nullptr));
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(u"No variables linked to screen fields\n   for closed file: "), std::u16string::npos);
    EXPECT_NE(shown[0].find(u" (in CopyVarsToScreen)"), std::u16string::npos);
    // "*SHOWN" tells the caller that the reason has already been put in a box, so it must not be
    // shown again. The next line counts that one box.
    EXPECT_EQ(std::u16string(CopyScreenToVars(file, nullptr)), u"*SHOWN");
    EXPECT_EQ(boxes().size(), 1u);

    // Bound: every field through its own control, the lowest field's message answered.
    TString name;
    ASSERT_TRUE(file.LinkVar(name, "NAME", edit, nullptr, nullptr));
    name = u"Ann";
    EXPECT_TRUE(CopyVarsToScreen(file, nullptr));
    EXPECT_EQ(text_of(edit), u"Ann");
    // The blanks around the name are dropped on the way in, so the variable gets "Bea".
    edit->SetCaption(u"  Bea ");
    EXPECT_EQ(CopyScreenToVars(file, nullptr), nullptr);
    EXPECT_EQ(name, u"Bea");
    // 255 means that no field of the record is shown in this control, which sets it apart from 0,
    // the answer for a control that is in use.
    EXPECT_EQ(ToggleItem(file.record, memo), 255);
    EXPECT_EQ(ToggleItem(file.record, edit), 0); // shown there, but no attribute list
    SetMaxChars(file.record);
    EXPECT_EQ(edit->MaxLength(), 20);
    // This goes on into the record itself: IsChanged is true afterwards, and GetField reads the
    // text from the record instead of from the linked variable.
    CopyScreenToRec(file.record, nullptr);
    EXPECT_TRUE(file.record.IsChanged());
    TString stored;
    file.record.field(1).GetField(stored, nullptr, 1);
    EXPECT_EQ(stored, u"Bea");
    EXPECT_TRUE(boxes().empty());

    // A field bound without a control refuses to be shown and says why.
    TPhfField& f = one_field("LONE", 'N', 0, 0x90);
    int v = 1;
    // The variable is linked but has no control, so both directions refuse. Each call shows one
    // box that ends with its own name, which makes the two expected below.
    f.LinkVar(v, NO_SCREEN_FIELD);
    CopyVarToScreen(f, nullptr);
    EXPECT_EQ(std::u16string(CopyScreenToVar(f, nullptr)), u"*SHOWN");
    shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find(u"is not linked to a screen field\n   (in CopyVarToScreen)"), std::u16string::npos);
    EXPECT_NE(shown[1].find(u"(in CopyScreenToVar)"), std::u16string::npos);
}

TEST_F(TBoundFieldsTest, TheFieldReportNamesTheListsChoices) {
    const char16_t* const names[] = {u"Male", u"Female", u"Unknown"};
    TAttributeList sex;
    sex.Setup("MFX", names, false, false);
    TPhfField& f = one_field("SEX", 'A', 0, 1);
    char code = 'F';
    ASSERT_EQ(f.LinkVar(code, edit, &sex), ' ');
    CopyVarToScreen(f, memo); // a list's field shows only in its own control
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    // The report names the class of the linked control, TEdit, and not the memo given to the call.
    // The choices follow in list order, each on its own line.
    EXPECT_NE(shown[0].find(u"!-> TEdit in CopyVarToScreen()\n   pAttribute:\n  Male\n  Female\n  Unknown  FieldId:"),
              std::u16string::npos)
        << to_utf8(String(shown[0]));
}

TEST_F(TBoundFieldsTest, UndoTowardsTheScreenRestoresTheControl) {
    TRecord layout;
    layout.Setup(1, 0, 3);
    ASSERT_TRUE(layout.AddField("NAME", 'A', 0, 20));
    TPhysicalFile file;
    TString path(u"undo.phf");
    ASSERT_TRUE(file.Create(layout, 2, path, nullptr));
    file.Close();
    ASSERT_TRUE(file.Open(u"undo.phf", 'U'));
    TString name;
    ASSERT_TRUE(file.LinkVar(name, "NAME", edit, nullptr, nullptr));
    name = u"first";
    ASSERT_TRUE(file.Write());
    // Reading record 1 back makes the Update below a change from "first" to "second", which is the
    // step that Undo has to reverse.
    ASSERT_TRUE(file.Read(1));
    name = u"second";
    ASSERT_TRUE(file.Update(1));
    // The caption is set by hand to the newer value, so "first" can appear in the box only if Undo
    // writes to the control.
    edit->SetCaption(u"second");
    ASSERT_TRUE(file.Undo(false));
    EXPECT_EQ(text_of(edit), u"first");
    file.Close();
    EXPECT_TRUE(boxes().empty());
}

} // namespace

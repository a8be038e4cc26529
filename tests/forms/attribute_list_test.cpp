/*
 * Drives a list of one-letter codes paired with names, first as a bare lookup table and then bound
 * to list, combo and check-list controls. The fixture gives each test a fresh three-entry list
 * through Setup and a form to put controls on; Display then links the list to a control, and
 * GetValue reads the choice back. The hover and key-scroll tests also depend on state held outside
 * the list: the mouse position, the tick count and what init_scroll resets. Those tests therefore
 * set that state before the call they check.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/attributes/attribute_list.h"
#include "forms/controls/list_items.h"
#include "forms/text/layout_measures.h"
#include "platform/os/clock.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tstrings.h"
#include "platform/vcl/vcl_testing.h"

namespace {

// The order must match the letters in "MFX": position 1 is M/Male, 2 is F/Female, 3 is X/Unknown.
const char16_t* const kNames[] = {u"Male", u"Female", u"Unknown"};

class TAttributeListTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        sex.Setup("MFX", kNames, false, false);
        form = create_form<TTestDialog>(nullptr);
        form->SetClientWidth(300);
        form->SetClientHeight(260);
    }
    void TearDown() override {
        // The pinned tick count and the scroll state do not belong to the form, so without these
        // two calls they would leak into the next test.
        plat::os::set_test_tick_count(std::nullopt);
        init_scroll();
        TFormsTest::TearDown();
    }
    template <class T> T* add(const char16_t* name, int top, int height) {
        auto* control = new T(form);
        control->SetName(name);
        control->SetParent(form);
        control->SetBounds(20, top, 150, height);
        return control;
    }
    // Puts the mouse at a point of the form's client area.
    void mouse_at(int x, int y) { Mouse->SetCursorPos(form->ClientToScreen(TPoint{x, y})); }

    TAttributeList sex;
    TTestDialog* form = nullptr;
};

TEST_F(TAttributeListTest, LooksUpCodesAndNames) {
    // Positions count from 1, which leaves 0 free to mean "no such code"; a NUL code counts as the
    // first entry.
    EXPECT_EQ(sex.Which('F'), 2);
    EXPECT_EQ(sex.Which('\0'), 1);
    EXPECT_EQ(sex.Which('Z'), 0);
    EXPECT_EQ(std::u16string(sex.NameCh('X')), u"Unknown");
    EXPECT_EQ(sex.NameCh('Z'), nullptr);
    EXPECT_EQ(sex.NameInt(4), nullptr);
    EXPECT_EQ(sex.Abbrev(3), 'X');
    EXPECT_EQ(sex.Abbrev(0), '\0');
    const struct {
        const char16_t* text;
        bool prefix;
        int found;
    } cases[] = {{u"fe male", false, 2}, {u"FEM", true, 2}, {u"FEM", false, 0}, {u"unknown", false, 3},
                 {u"Ma", true, 1},       {u"", true, 0},    {u"Other", true, 0}};
    // Case and inner spaces do not matter, so "fe male" gives 2, but a shortened name such as
    // "FEM" matches only when prefix is set.
    for (const auto& c : cases)
        EXPECT_EQ(sex.IsValid(c.text, c.prefix), c.found) << to_utf8(String(c.text)) << c.prefix;
    EXPECT_EQ(sex.Abbrev(u"fem", true), 'F');

    TAttributeList lines;
    const char16_t* const line_names[] = {u"Line (1)", u"Line (2)"};
    lines.Setup("12", line_names, false, false);
    // The bare digit finds the second entry although its name is "Line (2)" and prefix matching is
    // off.
    EXPECT_EQ(lines.IsValid(u"2", false), 2);
}

TEST_F(TAttributeListTest, ValidatesTypedCodesAndNames) {
    TString typed(u"M, F-Z");
    TString bad;
    // The text is rewritten in place: separators and unknown letters go, so "M, F-Z" becomes "MF",
    // while Z lands in bad and makes the result false.
    EXPECT_FALSE(sex.AreValid(typed, nullptr, &bad));
    EXPECT_EQ(typed, u"MF");
    EXPECT_EQ(bad, u"Z");
    TString question(u"M?");
    EXPECT_FALSE(sex.AreValid(question, nullptr, nullptr));
    TString ignored(u"M?");
    // Characters in the second argument are dropped without counting as errors.
    EXPECT_TRUE(sex.AreValid(ignored, u"?", nullptr));
    EXPECT_EQ(ignored, u"M");

    TListN<TString> names("Typed", 2);
    names[1] = u"female";
    names[2] = u"Other";
    TString codes, bad_names;
    // Recognised names leave the list and become codes, so "Other" moves from index 2 to index 1.
    EXPECT_FALSE(sex.AreValid(names, codes, nullptr, &bad_names));
    EXPECT_EQ(codes, u"F");
    ASSERT_EQ(names.Num_ele(), 1);
    EXPECT_EQ(names[1], u"Other");
    EXPECT_EQ(bad_names, u"   Other");

    TString legend;
    EXPECT_EQ(sex.ShowDesc(legend, "MF"), 1);
    EXPECT_EQ(legend, u"   M=Male   F=Female");
}

TEST_F(TAttributeListTest, MultiSelectionChecksUpToTheLimitAndOpensOnHover) {
    use_real_metrics();
    auto* box = add<TCheckListBox>(u"pSexLX", 20, 200);
    sex.SetupMulti();
    // Three codes are asked for with a limit of 2, so the first two get checked and X stays clear.
    sex.Display(box, TString(u"MFX"), nullptr, 2);
    EXPECT_EQ(sex.CheckedCount(), 2);
    ASSERT_EQ(box->Items()->Count(), 3);
    EXPECT_TRUE(box->Checked(0));
    EXPECT_TRUE(box->Checked(1));
    EXPECT_FALSE(box->Checked(2));
    const int h = box->ItemHeight();
    // The open height is six rows plus 4 pixels even with three entries, for example 6 * 17 + 4 =
    // 106, unless the room below the box's top is smaller.
    EXPECT_EQ(box->Height(), std::min(6 * h + 4, form->ClientHeight() - 20 - OBJ_GAP));
    TString value;
    sex.GetValue(value);
    EXPECT_EQ(value, u"MF");
    form->Show();
    EXPECT_TRUE(grab_to_png(form, "attribute_list_open.png"));

    // Shown, the form's scaling may have changed the item height and the place.
    const int hs = box->ItemHeight();
    sex.Shrink();
    // Collapsed, the box shows one and a half items; the division is whole, so 17-pixel items give
    // 25.
    EXPECT_EQ(box->Height(), hs * 3 / 2);
    EXPECT_TRUE(grab_to_png(form, "attribute_list_collapsed.png"));

    // Hovering: the second call in a row opens it; leaving the margin closes it.
    init_scroll();
    mouse_at(box->Left() + 10, box->Top() + 2);
    sex.AutoOpen();
    EXPECT_EQ(box->Height(), hs * 3 / 2);
    sex.AutoOpen();
    // Hovering adds two items to the collapsed height, 25 + 34 = 59 for 17-pixel items, and not
    // the full open height.
    EXPECT_EQ(box->Height(), hs * 3 / 2 + 2 * hs);
    mouse_at(box->Left() + 10, box->Top() + box->Height() + hs); // inside the margin
    sex.AutoOpen();
    EXPECT_EQ(box->Height(), hs * 3 / 2 + 2 * hs);
    mouse_at(290, 250);
    sex.AutoOpen();
    EXPECT_EQ(box->Height(), hs * 3 / 2);
    // Back over it, the count of calls starts again: the first one opens nothing.
    mouse_at(box->Left() + 10, box->Top() + 2);
    sex.AutoOpen();
    EXPECT_EQ(box->Height(), hs * 3 / 2);
    sex.AutoOpen();
    EXPECT_EQ(box->Height(), hs * 3 / 2 + 2 * hs);
}

TEST_F(TAttributeListTest, TheAllEntryAnswersAStarAndOtherItemsTheirCode) {
    TAttributeList any;
    any.Setup("MFX", kNames, false, true);
    auto* list = add<TListBox>(u"pSexLB", 20, 100);
    any.Display(list, 'F', false);
    ASSERT_EQ(list->Items()->Count(), 4);
    EXPECT_EQ(list->Items()->Strings(3), u"All => Female");
    // find_list_item and select_item count from 1 while Strings counts from 0, so Strings(3) above
    // is the entry that select_item(list, 4) picks below.
    EXPECT_EQ(find_list_item(list), 2);
    EXPECT_EQ(any.GetValue(), 'F');
    EXPECT_EQ(any.GetName(), u"Female");
    (void)select_item(list, 4);
    EXPECT_EQ(any.GetValue(), '*');
    // A code that is not there selects nothing, or the first with the flag.
    sex.Display(list, 'Z', false);
    EXPECT_EQ(find_list_item(list), 0);
    sex.Display(list, 'Z', true);
    EXPECT_EQ(find_list_item(list), 1);
}

TEST_F(TAttributeListTest, AClickOutsideAnOpenComboListTogglesNothing) {
    auto* combo = add<TComboBox>(u"pSexCB", 20, 21);
    sex.Display(combo, 'M', false);
    sex.SetupMulti();
    mouse_at(290, 250);
    // The result is true although nothing gets checked, so it cannot be read as "an item was
    // toggled".
    EXPECT_TRUE(sex.ToggleItem(1));
    EXPECT_EQ(sex.CheckedCount(), 0);
    TString checked;
    sex.GetValue(checked);
    EXPECT_EQ(checked, u"");
}

TEST_F(TAttributeListTest, ShowNeedsACheckListBox) {
    auto* list = add<TListBox>(u"pSexLB", 20, 100);
    // This overload, taking a string of codes and a limit, reports the wrong kind of control and
    // leaves the list unfilled; the single-code overload accepts a plain list box.
    sex.Display(list, TString(u"M"), nullptr, 0);
    EXPECT_TRUE(ui_->any_text_contains(u"TAttributeList is not linked to a TCheckListBox"));
    EXPECT_EQ(list->Items()->Count(), 0);
}

TEST_F(TAttributeListTest, KeysScrollOnlyHalfASecondAfterTheListOpened) {
    auto* edit = add<TCheckListBox>(u"pOther", 20, 40);
    // Pinning the clock before init_scroll makes the limit exact: at 10499 only 499 ms have passed
    // and the key is refused, at 10500 it is 500 and the key scrolls.
    plat::os::set_test_tick_count(10000u);
    init_scroll();
    prev_focuS = edit->Handle();
    plat::os::set_test_tick_count(10499u);
    EXPECT_FALSE(key_scroll('a'));
    plat::os::set_test_tick_count(10500u);
    EXPECT_TRUE(key_scroll('a'));
}

} // namespace

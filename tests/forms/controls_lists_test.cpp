/*
 * Exercises the helpers that fill, select and tick items in combo boxes and check lists. The
 * helpers count items from 1, while the controls themselves count from 0, so many checks pair item
 * i with index i - 1. For check lists the ticks are held twice, in the control and in a
 * TCheckedState, with a separate count of checked items; a toggle has to keep all three in step.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/controls/list_items.h"
#include "platform/vcl/tlists.h"

namespace {

class TListItemsTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        form = create_form<TTestDialog>(nullptr);
        combo = new TComboBox(form);
        combo->SetParent(form);
        box = new TCheckListBox(form);
        box->SetParent(form);
    }
    std::vector<String> items(TStrings* s) {
        std::vector<String> out;
        for (int i = 0; i < s->Count(); ++i)
            out.push_back(s->Strings(i));
        return out;
    }
    void fill_box(int n) {
        std::vector<String> texts;
        for (int i = 1; i <= n; ++i)
            box->Items()->Add(String(1, static_cast<char16_t>(u'a' + i - 1)));
    }
    // Selects item i and toggles it as a click in the attribute list does.
    bool click(int i, int maximum, int partner) {
        // The item is selected first because toggle_item gets no item number and works on the
        // current selection.
        select_item(box, i);
        return toggle_item(box, count, maximum, state, partner);
    }
    TTestDialog* form = nullptr;
    TComboBox* combo = nullptr;
    TCheckListBox* box = nullptr;
    // Holds flags for six items, numbered from 1, which is enough for the largest list that is
    // toggled here.
    TCheckedState state{6};
    int count = 0;
};

TEST_F(TListItemsTest, AddFillsOnceNewRefillsAndEmptyEndsTheSource) {
    // The empty string ends the source, so the text after it must not appear in the list.
    const char16_t* source[] = {u"Keys", u"Records", u"", u"Never", nullptr};
    add_list_box(combo, source, u"(all)");
    EXPECT_EQ(items(combo->Items()), (std::vector<String>{u"Keys", u"Records", u"(all)"}));
    // The list already has items, so this call changes nothing, not even by its extra last text.
    add_list_box(combo, source, u"again");
    EXPECT_EQ(combo->Items()->Count(), 3);
    TListN<TString> other("other", 2);
    other[1] = u"One";
    other[2] = u"Two";
    // Unlike the add call, this one drops the old items first.
    new_list_box(combo, other, nullptr);
    EXPECT_EQ(items(combo->Items()), (std::vector<String>{u"One", u"Two"}));
    clear_list_box(combo);
    EXPECT_EQ(combo->Items()->Count(), 0);
    EXPECT_TRUE(ui_->boxes.empty());
    add_list_box(nullptr, other, nullptr);
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid control at: add_list_box(TListN str) ptr=null"));
}

TEST_F(TListItemsTest, SelectionIsCountedFromOne) {
    const char16_t* source[] = {u"Alpha", u"Beta", u""};
    add_list_box(combo, source, nullptr);
    EXPECT_TRUE(select_item(combo, 2));
    EXPECT_EQ(find_list_item(combo), 2);
    // A number out of range fails and keeps the old selection, while a text that is not found,
    // further down, clears it.
    EXPECT_FALSE(select_item(combo, 3));
    EXPECT_EQ(find_list_item(combo), 2);
    // Item 0 stands for no selection, and asking for it counts as success.
    EXPECT_TRUE(select_item(combo, 0));
    EXPECT_EQ(find_list_item(combo), 0);
    EXPECT_TRUE(select_item(combo, u"beta"));
    TString picked;
    get_list_item(picked, combo);
    EXPECT_EQ(str(picked), u"Beta");
    EXPECT_FALSE(select_item(combo, u"Gamma"));
    EXPECT_EQ(find_list_item(combo), 0);
    // Nothing is selected in this list, so the text fetched before is replaced by an empty one.
    get_list_item(picked, box);
    EXPECT_EQ(str(picked), u"");
    EXPECT_TRUE(change_item(combo, 1, u"First"));
    EXPECT_FALSE(change_item(combo, 3, u"x"));
    EXPECT_EQ(combo->Items()->Strings(0), u"First");
}

TEST_F(TListItemsTest, CheckMarks) {
    // Just one case of each letter is a check mark: small x and capital Y.
    EXPECT_TRUE(item_checked(u'x'));
    EXPECT_TRUE(item_checked(u'Y'));
    EXPECT_FALSE(item_checked(u'X'));
    EXPECT_FALSE(item_checked(u'y'));
    char16_t mark = u'_';
    check_item(mark);
    EXPECT_EQ(mark, u'x');
    uncheck_item(mark);
    EXPECT_EQ(mark, u'_');
}

TEST_F(TListItemsTest, ToggleKeepsTheMaximumAndMovesPartners) {
    fill_box(6);
    EXPECT_TRUE(click(1, 3, 0));
    EXPECT_TRUE(click(2, 3, 0));
    EXPECT_TRUE(click(3, 3, 0));
    box->SetChecked(3, true); // the user's tick on a fourth item
    // The tick set above reached only the control. With 3 of 3 already checked the toggle refuses,
    // takes that tick off again and leaves the count alone.
    EXPECT_FALSE(click(4, 3, 0));
    EXPECT_FALSE(box->Checked(3));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(click(1, 3, 0)); // unchecking is always allowed
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(state.IsChecked(1));

    // Positive partner: checking 1 while 2 is checked clears 2.
    EXPECT_TRUE(click(1, 0, 2));
    EXPECT_TRUE(state.IsChecked(1));
    EXPECT_FALSE(state.IsChecked(2));
    EXPECT_FALSE(box->Checked(1));
    EXPECT_EQ(count, 2);
    // Negative partner: both change together.
    EXPECT_TRUE(click(5, 0, -6));
    EXPECT_TRUE(state.IsChecked(5));
    EXPECT_TRUE(state.IsChecked(6));
    EXPECT_TRUE(box->Checked(5));
    EXPECT_EQ(count, 4);
}

TEST_F(TListItemsTest, SelectAllOrNoneByHalf) {
    fill_box(5);
    TCheckedState five(5);
    int checked = 1;
    // With five items the switch lies between 1 and 2: one checked selects all, two checked clear
    // all. The count is passed by reference and comes back as 5 or 0.
    select_all_none(five, box, checked, 5);
    EXPECT_EQ(checked, 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(five.IsChecked(i) && box->Checked(i - 1));
    checked = 2;
    select_all_none(five, box, checked, 5);
    EXPECT_EQ(checked, 0);
    EXPECT_FALSE(five.IsChecked(3) || box->Checked(2));
}

TEST_F(TListItemsTest, CheckedStateStretchKeepsFlags) {
    TCheckedState s(2);
    s.Select(2);
    s.Stretch(4);
    // The argument of Stretch is the new size, not the number of flags to add. Old flags stay and
    // new ones start unchecked, whereas Init clears everything.
    EXPECT_EQ(s.Num_ele(), 4);
    EXPECT_TRUE(s.IsChecked(2));
    EXPECT_FALSE(s.IsChecked(4));
    s.Init(3);
    EXPECT_FALSE(s.IsChecked(2));
}

} // namespace

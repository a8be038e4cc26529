/*
 * Tests the layer that reads and writes a control's text, number or state without the caller
 * knowing its class. which_ptr compares the class name with a list of kinds, and the position
 * found tells the set and get helpers how to treat the control. A null, destroyed or unsuitable
 * control leads to a message and a neutral result, and the tests look for these messages in the
 * fixture's ui_. One dialog owns all the controls and also serves as a control itself.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/controls/control_kinds.h"
#include "forms/controls/control_values.h"
#include "forms/ui/vcl_ui_service.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tcontainers.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlabel.h"
#include "platform/vcl/tlists.h"

namespace {

// The class name matters here: it contains "Dialog", so it matches the *Dialog entry in the lists
// of kinds.
class TPermDialog : public TBaseForm {
public:
    explicit TPermDialog(TComponent* owner) : TBaseForm(owner) {}
    String ClassName() const override { return u"TPermDialog"; }
};

class TControlsTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        form = create_form<TPermDialog>(nullptr);
    }
    template <class T> T* add(const char16_t* name) {
        auto* c = new T(form);
        c->SetName(name);
        c->SetParent(form);
        return c;
    }
    // Leading and trailing blanks go whatever strip says. The flag decides whether the carriage
    // returns of a memo's line breaks are removed.
    std::u16string text_of(TControl* c, bool strip = false) {
        TString s;
        get_string_item(s, c, strip);
        return str(s);
    }
    TPermDialog* form = nullptr;
};

TEST_F(TControlsTest, KindsComeFromTheOwnClassNameAgainstTheLists) {
    auto* memo = add<TMemo>(u"pMemo");
    auto* bit = add<TBitBtn>(u"pOk");
    auto* edit = add<TEdit>(u"pName");
    EXPECT_EQ(which_ptr(memo, u"t", SET_ITEM_KINDS), 2);
    // The result is the position in the list that was passed, counted from 1. The same form is 10
    // in one list and 9 in the next, so a number means something only together with its list.
    EXPECT_EQ(which_ptr(form, u"t", SET_ITEM_KINDS), 10);
    EXPECT_EQ(which_ptr(form, u"t", GET_STRING_KINDS), 9);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(which_ptr(edit, u"t", u"tedit"), 1);    // plain entries ignore case
    EXPECT_EQ(which_ptr(form, u"x", u"*dialog"), -1); // the substring test regards case
    // Without a list there is nothing to compare with: the result is 0 and no message appears.
    EXPECT_EQ(which_ptr(edit, u"t", nullptr), 0);
    EXPECT_EQ(which_ptr(bit, u"here", GET_STRING_KINDS), -1);
    // The two messages come from the two results of -1 above, the form against *dialog and the
    // button against the get list.
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_TRUE(ui_->any_text_contains(u"Control pOk is a: TBitBtn\n   instead of TEdit,TMemo,"));
    EXPECT_TRUE(ui_->any_text_contains(u",*Dialog at: here"));
    EXPECT_EQ(which_ptr(nullptr, u"get_item", SET_ITEM_KINDS), -1);
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid control at: get_item ptr=null"));
}

TEST_F(TControlsTest, ADeadControlIsReportedAndNeverFollowed) {
    auto* edit = add<TEdit>(u"pGone");
    // The address is kept past the control's life on purpose. The helpers must recognise that it
    // belongs to no live control before they use it.
    TControl* stale = edit;
    destroy_object(edit);
    TString out(u"kept");
    get_string_item(out, stale, false);
    EXPECT_EQ(str(out), u"kept");
    set_item(stale, u"x");
    EXPECT_EQ(get_item(stale), 0.0);
    // There is one report for each of the three calls. The output text stays as it was, and the
    // number read is 0.
    ASSERT_EQ(ui_->boxes.size(), 3u);
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid control at: get_string_item ptr="));
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid control at: set_item(x) ptr="));
}

TEST_F(TControlsTest, SetAndGetTextForEveryKind) {
    std::vector<TControl*> controls = {add<TEdit>(u"e"),      add<TMemo>(u"m"),     add<TButton>(u"b"),
                                       add<TLabel>(u"l"),     add<TCheckBox>(u"c"), add<TRadioButton>(u"r"),
                                       add<TComboBox>(u"co"), add<TGroupBox>(u"g"), form};
    for (TControl* c : controls) {
        set_item(c, u"  Key file  ");
        EXPECT_EQ(text_of(c), u"Key file") << to_utf8(c->ClassName());
    }
    EXPECT_TRUE(ui_->boxes.empty());
    auto* bit = add<TBitBtn>(u"bb");
    set_item(bit, u"Go");
    EXPECT_EQ(bit->Caption(), u"Go");
}

TEST_F(TControlsTest, MemoLinesLabelAmpersandsAndCharacters) {
    auto* memo = add<TMemo>(u"m");
    set_item(memo, u"two\nwords");
    // A line feed alone starts a new memo line, and the memo's text then holds it as carriage
    // return and line feed.
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(text_of(memo), u"two\r\nwords");
    EXPECT_EQ(text_of(memo, true), u"two\nwords");
    auto* label = add<TLabel>(u"l");
    set_item(label, u"Keys && records");
    EXPECT_EQ(label->Caption(), u"Keys & records");
    auto* edit = add<TEdit>(u"e");
    for (char c : {' ', static_cast<char>(0x80), static_cast<char>(0xE9), '\x01'}) {
        // The box is filled first, so that an empty caption shows that the character cleared it
        // and was not just ignored.
        set_item(edit, u"x");
        set_item(edit, c);
        EXPECT_EQ(edit->Caption(), u"") << int(c);
    }
    set_item(edit, 'Y');
    EXPECT_EQ(edit->Caption(), u"Y");
    // As part of a string the byte 0xE9 is taken as Latin-1 and kept, although as a single
    // character it clears the box.
    set_item(edit, "caf\xe9");
    EXPECT_EQ(edit->Caption(), u"caf\u00e9");
}

TEST_F(TControlsTest, NumbersGoStraightIntoTheText) {
    auto* edit = add<TEdit>(u"e");
    set_item(edit, 1234567);
    EXPECT_EQ(edit->Caption(), u"1234567");
    EXPECT_DOUBLE_EQ(get_item(edit), 1234567.0);
    set_item(edit, -42LL);
    EXPECT_EQ(edit->Caption(), u"-42");
    // Blanks before the number are skipped and reading stops at the unit behind it, so 12.5 is
    // left.
    set_item(edit, u"  12.5 kB");
    EXPECT_DOUBLE_EQ(get_item(edit), 12.5);
    // The cast and the L suffix pick the overload for a control and a long, and the message names
    // that overload.
    set_item(static_cast<TControl*>(nullptr), 5L);
    EXPECT_TRUE(ui_->any_text_contains(u"Invalid control at: set_item(long) ptr=null"));
}

TEST_F(TControlsTest, CharItemCopiesBytesAndStrips) {
    auto* edit = add<TEdit>(u"e");
    edit->SetCaption(u" Yes please");
    char buf[8] = "zzzzzzz";
    // The size of 4 includes the closing zero. The leading blank is dropped first, so three
    // characters, "Yes", fit.
    get_char_item(buf, 4, edit);
    EXPECT_STREQ(buf, "Yes");
    auto* memo = add<TMemo>(u"m");
    char kept[4] = "abc";
    // A memo without text leaves the buffer as it was instead of emptying it.
    get_char_item(kept, 2, memo);
    EXPECT_STREQ(kept, "abc");
}

TEST_F(TControlsTest, CopyToArrayAndMemoLists) {
    TListN<TString> five("five", 5);
    // A carriage return with line feed is one break, and either of them alone is one too. The last
    // break opens an empty fourth line, and the fifth element is empty as well.
    EXPECT_TRUE(copy_to_array(five, u"a\r\nb\rc\n"));
    const char16_t* expected[] = {u"a", u"b", u"c", u"", u""};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(str(five[i]), expected[i - 1]) << i;
    TListN<TString> one("one", 1);
    // The text has more lines than the list has elements. The result is false, yet the list has
    // grown to 2.
    EXPECT_FALSE(copy_to_array(one, u"a\nb"));
    EXPECT_EQ(one.Num_ele(), 2);

    auto* memo = add<TMemo>(u"m");
    TListN<TString> lines("lines", 4);
    lines[1] = u"x";
    lines[2] = u"";
    lines[3] = u"y";
    lines[4] = u" ";
    // The blank element at the end is left out, while the empty one between x and y stays as an
    // empty line.
    set_item(memo, lines, 0, 1);
    EXPECT_EQ(memo->Caption(), u"x\r\n\r\ny");
    TListN<TString> back("back", 3);
    EXPECT_TRUE(get_string_item(back, memo));
    EXPECT_EQ(str(back[3]), u"y");

    auto* edit = add<TEdit>(u"pWrong");
    // An edit cannot take a list of lines, so the call reports the field by name; reading lines
    // back from it gives false.
    set_item(edit, lines, 0, 1);
    EXPECT_TRUE(ui_->any_text_contains(u"Field: pWrong should be a TMemo\n   when setting with array lines[]"));
    EXPECT_FALSE(get_string_item(back, edit));
}

TEST_F(TControlsTest, ButtonStatesFlagsAndSizes) {
    auto* check = add<TCheckBox>(u"c");
    auto* button = add<TButton>(u"b");
    auto* edit = add<TEdit>(u"e");
    check->SetEnabled(false);
    // State 1 also enables a control that was disabled. For a check box it sets the tick as well,
    // while a plain button is merely enabled and never counts as checked.
    set_button_state(check, 1);
    EXPECT_TRUE(is_checked(check));
    EXPECT_TRUE(check->Enabled());
    set_button_state(check, 0);
    EXPECT_FALSE(is_checked(check));
    button->SetEnabled(false);
    set_button_state(button, 1);
    EXPECT_TRUE(button->Enabled());
    EXPECT_FALSE(is_checked(button));
    // For a button, 3 makes it enabled and visible, 2 disables it and 4 hides it.
    set_button_state(button, 3);
    EXPECT_TRUE(button->Enabled());
    EXPECT_TRUE(button->Visible());
    set_button_state(button, 2);
    EXPECT_FALSE(button->Enabled());
    set_button_state(button, 4);
    EXPECT_FALSE(button->Visible());
    set_max_size(edit, 12);
    EXPECT_EQ(edit->MaxLength(), 12);
    EXPECT_TRUE(is_edit_box(edit));
    EXPECT_FALSE(is_edit_box(button));
    // The ampersand is doubled so that the button shows it, instead of underlining the B as its
    // shortcut.
    set_item_noUL(button, u"A&B");
    EXPECT_EQ(button->Caption(), u"A&&B");
    button->SetCaption(u"Two~lines");
    set_multi_button(button);
    EXPECT_EQ(button->Caption(), u"Two\nlines");
}

TEST_F(TControlsTest, ListTypeByWindowClass) {
    auto* check_list = add<TCheckListBox>(u"cl");
    auto* combo = add<TComboBox>(u"co");
    auto* edit = add<TEdit>(u"e");
    auto* memo = add<TMemo>(u"m");
    // The result is the address of a table, one for list boxes and one for combo boxes, so the
    // checks compare pointers.
    EXPECT_EQ(list_type(check_list->Handle()), &LB_MSG);
    EXPECT_EQ(list_type(combo->Handle()), &CB_MSG);
    EXPECT_EQ(list_type(edit->Handle()), nullptr);
    EXPECT_TRUE(is_edit_box(edit->Handle()));
    EXPECT_TRUE(ui_->boxes.empty());
    // An unknown window class is reported but still gets the combo box table, whereas an edit
    // gives null without a message.
    EXPECT_EQ(list_type(memo->Handle()), &CB_MSG);
    EXPECT_TRUE(ui_->any_text_contains(u"Unknown list box type: TMemo"));
    set_heading(form->Handle(), u"Encrypt", u"key.zvk");
    EXPECT_EQ(form->Caption(), u"Encrypt: key.zvk");
}

TEST_F(TControlsTest, TheUiServiceReachesTheControlsThroughTheLayer) {
    install_vcl_ui_service();
    auto* edit = add<TEdit>(u"e");
    // Goes through the general interface rather than the overloads used above, and the blanks must
    // be trimmed on this path too.
    ui().set_item(edit, u" abc ", u"caller");
    TString out;
    ui().get_string_item(out, edit, false);
    EXPECT_EQ(str(out), u"abc");
}

} // namespace

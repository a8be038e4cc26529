/*
 * Follows string resources from the raw table text to the loaded message table, and checks the
 * helpers that name, create and swap controls. Single resources are read by load_resource_string
 * and joined by load_string; load_string_table fills emsG with the seller's details put in, and
 * debug_msg builds its report from that table. Names, colours, metrics and the table are globals,
 * so a test sets what it needs first and mostly undoes it at the end. Boxes end up in ui_->boxes,
 * where the tests read them.
 */
#include "tests/forms/forms_fixture.h"

#include "forms/strings/message_table_load.h"
#include "forms/strings/string_resources.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/reseller.h"
#include "platform/vcl/resources.h"

namespace {

using TStringResourcesTest = TFormsTest;

TEST_F(TStringResourcesTest, LoadStringJoinsResourcesAndStopsAtAMissingOne) {
    TString out;
    // The arguments are the first id and how many ids follow on from it.
    load_string(out, 300, 1);
    EXPECT_EQ(str(out), u"Too many Bible verses");
    EXPECT_TRUE(ui_->boxes.empty());
    // 302 holds no text: the first text stays and the missing id is reported.
    load_string(out, 301, 3);
    EXPECT_EQ(str(out).rfind(u"             CONGRATULATIONS!", 0), 0u);
    // This phrase belongs to a text beyond the gap; its absence shows that loading stops at 302
    // instead of skipping it.
    EXPECT_EQ(str(out).find(u"we will be able"), std::u16string::npos);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"Cannot load string # 302"), std::u16string::npos);
}

TEST_F(TStringResourcesTest, AResourceIsCutTo299Characters) {
    // Room for 299 characters and the closing zero.
    char16_t buffer[300];
    ASSERT_GT(load_resource_string(365, buffer, 300), 0);
    // The size includes the closing zero, so 10 leaves 9 characters: "The path " with its blank.
    EXPECT_EQ(load_resource_string(365, buffer, 10), 9);
    EXPECT_EQ(String(buffer), u"The path ");
    EXPECT_EQ(load_resource_string(302, buffer, 300), 0);
    // The buffer still held the text from before; a missing resource must leave it empty, not
    // stale.
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(TStringResourcesTest, TheStringTablesParseAndBrokenLinesAreNamed) {
    for (const String& name : resource_names()) {
        // Other kinds of resources share the list, and only those under strings/ have this format.
        if (name.rfind(u"strings/", 0) != 0)
            continue;
        std::vector<std::pair<unsigned, String>> entries;
        String error;
        EXPECT_TRUE(parse_string_table(*find_resource(name), entries, error)) << to_utf8(error);
    }
    struct TCase {
        const char* text;
        const char16_t* error;
    } cases[] = {
        {"12 \"a\"\n12 \"b\"\n", u"line 2: id 12 is given twice"},
        {"x \"a\"\n", u"line 1: an id of 0 to 65535 must come first"},
        {"# note\n\n7 a\n", u"line 3: the text must be in double quotes"},
        {"7 \"open\n", u"line 1: the closing double quote must end the line"},
    };
    for (const TCase& c : cases) {
        std::vector<std::pair<unsigned, String>> entries;
        String error;
        EXPECT_FALSE(parse_string_table(c.text, entries, error));
        EXPECT_EQ(error, c.error);
    }
    std::vector<std::pair<unsigned, String>> entries;
    String error;
    // The table's own escapes for a quote, a line end and a backslash are resolved, while the
    // blanks just inside the quotes are kept.
    ASSERT_TRUE(parse_string_table("5 \" say \\\"hi\\\"\\n\\\\ \"\n", entries, error));
    EXPECT_EQ(entries[0].second, u" say \"hi\"\n\\ ");
}

TEST_F(TStringResourcesTest, GetNumberReadsFromTheFirstDigit) {
    int pos = -1;
    EXPECT_EQ(get_number(u"abcdefg12", &pos), 12);
    // The position is the index of the first digit: seven letters come before "12".
    EXPECT_EQ(pos, 7);
    // -1 means that no digit was found, which keeps it apart from a real 0 as in "a0b5", where
    // reading stops at the 'b'.
    EXPECT_EQ(get_number(u"none", &pos), -1);
    EXPECT_EQ(get_number(u"", nullptr), -1);
    EXPECT_EQ(get_number(nullptr, nullptr), -1);
    EXPECT_EQ(get_number(u"a0b5", nullptr), 0);
}

TEST_F(TStringResourcesTest, CreateNameCountsPerKind) {
    TEdit_namE = u"";
    // A name asked for too early is still usable, but the mistake is reported.
    EXPECT_EQ(String(create_name(TEdit_namE, nullptr)), u"Unknown1");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(ui_->boxes[0].text.find(u"Control names not initialized"), std::u16string::npos);

    TEdit_namE = u"EditBox5";
    // Puts the current names aside and starts counting afresh, so the next name is EditBox1 and
    // not EditBox6; restore_control_names brings EditBox5 back.
    new_control_names();
    EXPECT_EQ(String(create_name(TEdit_namE, nullptr)), u"EditBox1");
    EXPECT_EQ(String(create_name(TEdit_namE, nullptr)), u"EditBox2");
    // A name without a number is used as given and leaves the counter at EditBox2.
    EXPECT_EQ(String(create_name(TEdit_namE, u"pBalloonText")), u"pBalloonText");
    EXPECT_EQ(str(TEdit_namE), u"EditBox2");
    // 7 is above the counter's 2, so the count carries on from it under the new stem: Field8. The
    // 3 of "Other3" is below 8, so that name is passed over and Field9 follows.
    EXPECT_EQ(String(create_name(TEdit_namE, u"Field7")), u"Field8");
    EXPECT_EQ(String(create_name(TEdit_namE, u"Other3")), u"Field9"); // a lower number keeps the counter
    restore_control_names();
    EXPECT_EQ(str(TEdit_namE), u"EditBox5");
    EXPECT_EQ(str(TLabel_namE), u"");
}

TEST_F(TStringResourcesTest, CreatorsPlaceNameAndSizeTheirControls) {
    // Characters are 10 wide here; the expected sizes below mix this with CHAR_W of 12 and OBJ_GAP
    // of 3, which are set by hand.
    TScopedFixedMetrics metrics(10, 15);
    CHAR_W = 12;
    OBJ_GAP = 3;
    new_control_names();
    auto* form = create_form<TTestDialog>(nullptr);
    auto* box = create_TCheckBox(form, u"0123456789", 5, 6, 0, 0, nullptr);
    EXPECT_EQ(box->Name(), u"ChkBox1");
    EXPECT_EQ(box->Width(), 156); // (3 x 12 + 100) x 23 / 20
    EXPECT_EQ(box->Height(), 18);
    EXPECT_EQ(box->Left(), 5);
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Parent(), form);
    EXPECT_EQ(box->Owner(), form);

    auto* label = create_TLabel(form, u"A&B", 1, 2, 0, 0, u"pBalloonText", false);
    EXPECT_EQ(label->Name(), u"pBalloonText");
    // The '&' has to show as a character and not mark a shortcut key.
    EXPECT_FALSE(label->ShowAccelChar());
    EXPECT_TRUE(label->AutoSize());
    EXPECT_FALSE(label->Visible());

    // Passed by reference: the control is made with the 50 that goes in, and the variable comes
    // back with 66, which is 3 x 12 + 3 x 10.
    int width = 50;
    auto* radio = create_TRadioButton2(form, u"abc", 0, 0, width, 0, nullptr);
    EXPECT_EQ(radio->Width(), 50);
    EXPECT_EQ(width, 66); // the automatic width comes back
    EXPECT_EQ(radio->Height(), 15);

    auto* button = create_TButton(form, u"G", 0, 0, 0, 30, nullptr);
    EXPECT_EQ(button->Name(), u"PushButton1");
    EXPECT_EQ(button->Width(), 15 + 15); // the caption's width clamped up to its height, plus the border
    EXPECT_EQ(button->Height(), 30);

    // The colours and tab_stoP are globals that the creators read, so they must be set before the
    // combo box is made; its background is the second colour.
    set_colors(rgb_color(9, 9, 9), rgb_color(1, 1, 1));
    tab_stoP = 0;
    auto* combo = create_TComboBox(form, 0, 0, 100, 21, 8, nullptr);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->DropDownCount(), 8);
    EXPECT_EQ(combo->Color(), rgb_color(1, 1, 1));
    EXPECT_FALSE(combo->TabStop());
    restore_control_names();
}

TEST_F(TStringResourcesTest, SwapExchangesPlacesAndTabOrders) {
    new_control_names();
    auto* form = create_form<TTestDialog>(nullptr);
    form->SetClientWidth(200);
    auto* a = create_TEdit(form, 10, 10, 50, 20, nullptr, u"", true);
    // At b's left edge of 170 the 50 wide a would end at 220, beyond the client width of 200,
    // which brings on the correction checked below.
    auto* b = create_TEdit(form, 170, 40, 20, 20, nullptr, u"", true);
    // Read before the swap, since afterwards each control has the other's order.
    const int a_order = a->TabOrder();
    const int b_order = b->TabOrder();
    swap(a, b);
    EXPECT_EQ(a->Top(), 40);
    EXPECT_EQ(b->Left(), 10);
    // a's right edge would pass the parent's width: it is pulled back inside.
    EXPECT_EQ(a->Left(), form->Width() - 50 - OBJ_GAP);
    EXPECT_EQ(a->TabOrder(), b_order);
    EXPECT_EQ(b->TabOrder(), a_order);
    restore_control_names();
}

TEST_F(TStringResourcesTest, TheMessageTableHoldsEveryListedTextWithTheSellerFilledIn) {
    // The seller's details must be in place before the table is loaded, because loading is what
    // puts them into the texts.
    product_NAME = u"Data Zelvane";
    reseller_TEL = u"555-0100";
    reseller_EMAIL = u"help@example.org";
    load_string_table();
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(emsG.Lower(), 274);
    EXPECT_EQ(emsG.Upper(), 394);
    EXPECT_EQ(problem_msG, 301);
    // Seven ids from 301 on reach up to 307, the text that debug_msg adds only in some cases.
    EXPECT_EQ(num_problem_msG, 7);
    // Each listed id needs both a resource and a loaded text; the loop after this one checks the
    // reverse, that ids within the bounds but not on the list stay empty.
    for (short id : message_ids()) {
        EXPECT_TRUE(has_resource_string(static_cast<unsigned>(id))) << id;
        EXPECT_FALSE(emsG[id].IsEmpty()) << id;
    }
    for (short id = 274; id <= 394; ++id) {
        if (std::find(message_ids().begin(), message_ids().end(), id) == message_ids().end()) {
            EXPECT_TRUE(emsG[id].IsEmpty()) << id;
        }
    }
    EXPECT_EQ(str(emsG[364]), u"Don't use the folder where Data Zelvane is");
    EXPECT_EQ(str(emsG[317]), u"This password is too similar to your previous master\npassword - try a different "
                              u"one. (# chararacter difference)");
    EXPECT_EQ(str(emsG[325]), u"No private keys were found. Please\ngive a creatio key to create one.");
    EXPECT_NE(str(emsG[304]).find(u"this \"Debug\" window appeared.\n2. Report the problem to Tech Support by\n"
                                  u"    calling 555-0100\n"),
              std::u16string::npos);
    EXPECT_EQ(str(emsG[305]), u"    or sending an email to help@example.org\n    and attaching the file: Debug.txt "
                              u"which\n    you will find in the software's folder,\n");
    // The blank at the end must survive the loading.
    EXPECT_EQ(str(emsG[384]), u"Backup completed to ");

    // The problem report is composed from the block, 307 only when the user may end.
    ui_->boxes.clear();
    debug_msg(u"boom", 0);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    // Refers into the list of boxes and is gone with the next clear(), so checks on it have to
    // come before that.
    const std::u16string& shown = ui_->boxes[0].text;
    EXPECT_EQ(shown.rfind(u"             CONGRATULATIONS!", 0), 0u);
    EXPECT_NE(shown.find(u"   boom\n"), std::u16string::npos);
    EXPECT_EQ(shown.find(u"Click 'OK' to continue"), std::u16string::npos);
    ui_->boxes.clear();
    debug_msg(u"boom", 1);
    EXPECT_NE(ui_->boxes[0].text.find(u"Click 'OK' to continue"), std::u16string::npos);

    // The table and its block numbers are globals; they are taken down so that later tests do not
    // find this seller's texts.
    emsG.Destroy();
    problem_msG = 0;
    num_problem_msG = 0;
    product_NAME = u"";
    reseller_TEL = u"";
    reseller_EMAIL = u"";
}

} // namespace

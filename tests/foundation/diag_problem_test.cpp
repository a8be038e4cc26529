/*
 * Checks problem() and the debug_msg overloads that format values for it. A report's text is set
 * into a block of entries from the message table, or shown alone if the block is not available.
 * The box is a plain one until a main form exists and the program's own form after that. Both the
 * text and the answer go to Debug.txt, and in mode 1 a Cancel makes problem() return false and
 * ends the program.
 */
#include "foundation/diag/debug_msg.h"

#include <gtest/gtest.h>

#include "foundation/diag/reseller.h"
#include "tests/foundation/diag_test_support.h"
#include "tests/support/text_printers.h"

namespace {

// The main program's problem block as its message table holds it.
const char16_t* const BLOCK[7] = {
    u"             CONGRATULATIONS!\nYou have found a problem with this software. By\nreporting it to us ",
    u"(entry 2 is not shown)",
    u"we will be able to fix it,\nand make your software better.",
    u"\n\nThe details of the problem are:\n\n   %s\n\nPlease:\n1. Make a note ...\n",
    u"[    or sending an email to support@zelvane.example ...]\n",
    u"    or sending your files by right-clicking on the\n    main window ...\n",
    u"\nClick 'OK' to continue or 'Cancel' to end the software.",
};

class Problem : public DiagWorld {
protected:
    void fill_main_block() {
        // The block takes seven entries from 301 on, so the last one is 307, the smallest size
        // that holds it.
        emsG.Stretch(307);
        for (int k = 0; k < 7; ++k)
            emsG[301 + k] = BLOCK[k];
        problem_msG = 301;
        num_problem_msG = 7;
    }
    // Builds the text the dialog should show: the second entry is left out, the details replace %s
    // in the fourth, and the closing question is added only if a Cancel button exists.
    std::u16string main_dialog(const char16_t* details, bool with_end) {
        std::u16string fourth(BLOCK[3]);
        fourth.replace(fourth.find(u"%s"), 2, details);
        return std::u16string(BLOCK[0]) + BLOCK[2] + fourth + BLOCK[4] + BLOCK[5] + (with_end ? BLOCK[6] : u"");
    }
    // One report leaves two log entries. The text stands on its own line under the time, while the
    // one- or two-character answer follows the time directly.
    std::string entries(const char* text, const char* answer) {
        return std::string("Mar 10, 2026  02:07pm\n   ") + text + "\nMar 10, 2026  02:07pm   " + answer + "\n";
    }
    int form_ = 0;
    TBaseForm* fake_form() { return reinterpret_cast<TBaseForm*>(&form_); }
};

// The fixture starts with an empty message table and no main form, which leads to the plain box.
// The mode is passed on as the box type, so mode 0 offers no Cancel.
TEST_F(Problem, BeforeTheMainFormAPlainBoxOfTheModeIsShown) {
    struct Case {
        unsigned mode;
        int answer;
        bool result;
        const char* logged;
        int quits;
    };
    const Case cases[] = {
        {1, mb::IDOK, true, "OK", 0},
        {1, mb::IDCANCEL, false, "X", 1}, // Cancel ends the program
        {0, mb::IDOK, true, "OK", 0},
        {0, mb::IDCANCEL, true, "X", 0}, // closed by its frame: logged, but the work goes on
    };
    std::string want;
    for (const Case& c : cases) {
        ui_->boxes.clear();
        ui_->quits = 0;
        // Cleared in every round, so the later check proves that this very report set the flag.
        probleM = false;
        ui_->answers = {c.answer};
        EXPECT_EQ(problem(u"List keys[9] out of range", c.mode), c.result);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].title, u"Debug:");
        EXPECT_EQ(ui_->boxes[0].type, c.mode);
        EXPECT_FALSE(ui_->boxes[0].own_form);
        EXPECT_EQ(ui_->boxes[0].text, u"List keys[9] out of range"); // no message table yet
        EXPECT_EQ(ui_->quits, c.quits);
        EXPECT_TRUE(probleM);
        // The log is not cleared between the cases, so the expected text grows along with it.
        want += entries("List keys[9] out of range", c.logged);
        EXPECT_EQ(log(), want);
    }
}

TEST_F(Problem, OnceTheMainFormExistsItsOwnBoxShowsTheBlock) {
    fill_main_block();
    main_forM = fake_form();
    ui_->foreground = reinterpret_cast<HWND>(&form_);
    struct Case {
        unsigned mode;
        int answer;
        bool result;
        const char* logged;
        int quits;
    };
    // The own form answers with button numbers: 3 for the first button and 5 for the third, with 2
    // for a closed frame. The second button has no caption. In mode 0 an answer other than OK is
    // logged as X but does not stop the work.
    const Case cases[] = {
        {1, 3, true, "OK", 0}, {1, 5, false, "X", 1}, // Cancel
        {1, 2, false, "X", 1},                        // closed by its frame counts as Cancel
        {0, 3, true, "OK", 0}, {0, 2, true, "X", 0},  // mode 0: logged "X", carries on
    };
    std::string want;
    for (const Case& c : cases) {
        ui_->boxes.clear();
        ui_->beeps.clear();
        ui_->quits = 0;
        ui_->answers = {c.answer};
        EXPECT_EQ(problem(u"Field: NAME is 3 bytes", c.mode), c.result);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        const TShownBox& box = ui_->boxes[0];
        EXPECT_TRUE(box.own_form);
        EXPECT_EQ(box.title, u"Debug:");
        EXPECT_EQ(box.owner, ui_->foreground); // the corner window
        EXPECT_EQ(box.buttons[0], u"OK");
        EXPECT_EQ(box.buttons[1], u"");
        EXPECT_EQ(box.buttons[2], c.mode == 1 ? u"Cancel" : u"");
        // The closing line speaks of Cancel, so it may appear only in mode 1, where that button is
        // shown.
        EXPECT_EQ(box.text, main_dialog(u"Field: NAME is 3 bytes", c.mode == 1));
        EXPECT_EQ(ui_->beeps, std::vector<unsigned>{16});
        EXPECT_EQ(ui_->quits, c.quits);
        want += entries("Field: NAME is 3 bytes", c.logged);
        EXPECT_EQ(log(), want);
    }
}

// The test fills no message table: the first report in the installer creates the three entries
// itself and sets the two block variables.
TEST_F(Problem, InstallerBuildsItsOwnThreeEntryBlock) {
    set_build_variant(TBuildVariant::installer);
    for (const unsigned mode : {0u, 1u}) {
        ui_->boxes.clear();
        ui_->answers = {mb::IDOK};
        EXPECT_TRUE(problem(u"Cannot copy zelvane", mode));
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].type, mode);
        const std::u16string want =
            u"The software has encountered a problem:\n\n   Cannot copy zelvane\n\nTo help resolve this please:\n"
            u"1. Write down the above error message.\n2. Make a note of what you were doing before\n"
            u"      this \"Debug\" window appeared.\n3. Report the problem to Tech Support at\n      " +
            str(reseller_TEL) + u" so they\n      can begin to resolve it.\n\nTry to continue?";
        EXPECT_EQ(ui_->boxes[0].text, want);
    }
    EXPECT_EQ(problem_msG, 1);
    EXPECT_EQ(num_problem_msG, 3);
    // Still three after two reports, so the second one used the existing block instead of adding
    // to it.
    EXPECT_EQ(emsG.Num_ele(), 3);
    // Installer entries carry no time, which leaves the bare text and the answer.
    EXPECT_EQ(log(), "Cannot copy zelvane\nOK\nCannot copy zelvane\nOK\n");
    ui_->answers = {mb::IDCANCEL};
    EXPECT_FALSE(problem(u"again", 1));
    EXPECT_EQ(ui_->quits, 1);
}

// The block would start at 301 while the table ends at 5. The report has to notice this before
// reading an entry, as a problem inside the report would hide the first one.
TEST_F(Problem, BlockOutsideTheTableFallsBackToTheText) {
    emsG.Stretch(5);
    problem_msG = 301;
    num_problem_msG = 7;
    EXPECT_TRUE(problem(u"plain", 0));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"plain");
}

TEST_F(Problem, OverloadsFormatTheirValues) {
    // Entry 392 is used as a format and 393 as a finished text. The table starts empty, so it is
    // stretched past both.
    emsG.Stretch(400);
    emsG[392] = u"Bad size %d of %d";
    // One answer for each of the seven reports.
    ui_->answers = {mb::IDOK, mb::IDOK, mb::IDOK, mb::IDOK, mb::IDOK, mb::IDOK, mb::IDOK};
    EXPECT_TRUE(debug_msg(u"direct", 1));
    EXPECT_TRUE(debug_msg(u"Cannot open %s", u"Profile.phf", 1));
    EXPECT_TRUE(debug_msg(u"n=%d m=%d", -3, 70000, 1));
    // A short as first argument is the number of a table entry, and the last argument is the mode
    // in all these calls.
    EXPECT_TRUE(debug_msg(static_cast<short>(392), 4, 8, 1));
    EXPECT_TRUE(debug_msg(u"x=%.2f y=%g", 1.5, 0.25, 1));
    // 4294967295 is the largest unsigned 32-bit value; passing through a signed int on the way
    // would show it as -1.
    EXPECT_TRUE(debug_msg(u"code %lu/%lu", 5ul, 4294967295ul, 1));
    emsG[393] = u"Message 393";
    debug_msg(static_cast<short>(393), 1);
    const std::vector<std::u16string> want = {u"direct",          u"Cannot open Profile.phf", u"n=-3 m=70000",
                                              u"Bad size 4 of 8", u"x=1.50 y=0.25",           u"code 5/4294967295",
                                              u"Message 393"};
    EXPECT_EQ(ui_->texts(), want);
}

TEST_F(Problem, ReportsRaisedInsideTheDialogAreCompleteInThemselves) {
    // A report whose own text is over-long raises a second report first.
    const std::u16string big(73001, u'b');
    ui_->answers = {mb::IDOK, mb::IDOK};
    EXPECT_TRUE(problem(big.c_str(), 1));
    // The inner report is finished, box and answer included, before the outer box opens, so it
    // comes first and its text is not overwritten. The exact number of boxes is left open.
    ASSERT_GE(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[0].text, u"Max string length in str_len()");
}

} // namespace

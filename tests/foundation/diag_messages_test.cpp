/*
 * Checks the message boxes, hourglass, trace markers, dumps, beeps and key history, using a UI
 * double that records what would reach the user. Much of the tested state lives in globals such as
 * num_callS, current_tracE and historY, which outlive a test, so the fixture resets them. Several
 * tests are sequences in which a step depends on what the previous ones left behind, so their
 * order matters. Test mode, off at the start, decides whether the debugging boxes appear.
 */
#include "foundation/diag/messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/diag/event_history.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"
#include "tests/foundation/diag_test_support.h"
#include "tests/support/text_printers.h"

namespace {

// Turns the address of an int into a handle that is non-null and different for each int. There is
// no window behind it, so it serves for comparing only.
HWND window(int& id) { return reinterpret_cast<HWND>(&id); }

class Messages : public DiagWorld {
protected:
    void SetUp() override {
        DiagWorld::SetUp();
        num_callS = 0;
        enable_tracE = false;
        current_tracE = u"";
        // Clears the time of the last beep, so that the first beep of a test is not silenced by an
        // earlier test.
        beep_timE = 0;
        clear_history();
    }
    void TearDown() override {
        num_callS = 0;
        enable_tracE = false;
        plat::os::set_test_tick_count(std::nullopt);
        DiagWorld::TearDown();
    }
    int a_ = 0, b_ = 0;
};

// Notes the cursor that is up while a box is shown.
class TCursorWatch : public TUiDouble {
public:
    std::vector<short> cursors_at_box;
    short message_box(HWND owner, const char16_t* text, const char16_t* title, unsigned type) override {
        // The cursor is noted before the base class handles the box, so the entry shows the state
        // at the moment of the call.
        cursors_at_box.push_back(cursor);
        return TUiDouble::message_box(owner, text, title, type);
    }
};

// num_callS counts the nested shows. The first show saves the cursor in prev_cursoR and the
// matching last remove restores it, while a surplus remove leaves the count at 0.
TEST_F(Messages, HourglassNestsAndBoxesLiftIt) {
    auto owned = std::make_unique<TCursorWatch>();
    // The service takes ownership in the next step, so the test keeps a reference. It may be used
    // only until the previous service is put back at the end.
    TCursorWatch& ui = *owned;
    auto previous = set_ui_service(std::move(owned));
    ui.cursor = 7;      // whatever was up before the work began
    remove_hourglass(); // without a matching show: nothing changes
    EXPECT_EQ(num_callS, 0);
    EXPECT_EQ(ui.cursor, 7);
    show_hourglass();
    show_hourglass();
    EXPECT_EQ(ui.cursor, CURSOR_HOURGLASS);
    EXPECT_EQ(prev_cursoR, 7);
    msg_box(u"halfway", u"Info:", mb::OK);
    // The box saw cursor 7 although two shows were open, and the hourglass returned afterwards
    // without a further show.
    EXPECT_EQ(ui.cursors_at_box, std::vector<short>{7});
    EXPECT_EQ(ui.cursor, CURSOR_HOURGLASS);
    remove_hourglass();
    EXPECT_EQ(ui.cursor, CURSOR_HOURGLASS); // the inner pair changes nothing
    remove_hourglass();
    EXPECT_EQ(ui.cursor, 7);
    remove_hourglass();
    EXPECT_EQ(num_callS, 0);
    set_ui_service(std::move(previous));
}

TEST_F(Messages, PlainBoxChoosesItsOwnerAndGivesTheFocusBack) {
    // The first call names an owner and gets it. The second passes null, so the owner is sought
    // through the focused window. The focus must be the same after both.
    ui_->focus = window(a_);
    EXPECT_EQ(msg_box(window(b_), u"text", u"title", mb::YESNO), mb::IDYES);
    EXPECT_EQ(ui_->boxes.back().owner, window(b_)); // visible: it owns the box
    EXPECT_EQ(ui_->boxes.back().type, mb::YESNO);
    msg_box(nullptr, u"text", u"title", mb::OK);
    EXPECT_EQ(ui_->boxes.back().owner, nullptr); // the focused window has no parent here
    EXPECT_EQ(ui_->focus, window(a_));
}

TEST_F(Messages, InfoBoxes) {
    info_box(u"Saved.", nullptr);
    info_box(u"", nullptr);
    info_box(static_cast<const char16_t*>(nullptr), nullptr);
    // SetUp leaves the message table empty, so it has to be stretched before entry 300 can be set.
    emsG.Stretch(300);
    emsG[300] = u"Entry 300";
    // The cast to short selects the overload that takes a number in the message table.
    info_box(static_cast<short>(300), nullptr);
    const std::vector<std::u16string> want = {u"Saved.", u"Missing message", u"Missing message", u"Entry 300"};
    EXPECT_EQ(ui_->texts(), want);
    for (const auto& box : ui_->boxes) {
        EXPECT_EQ(box.title, u"Info:");
        EXPECT_EQ(box.type, mb::ICONINFORMATION);
    }
}

TEST_F(Messages, TestBoxesOnlyInTestMode) {
    test_box(u"hidden");
    test_box(u'x');
    show_history();
    debugarray(emsG);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_FALSE(test_mode()); // off in an ordinary run

    set_test_mode(true);
    test_box(u"before the main form");
    // A single character is shown in quotes, which keeps a blank visible, whereas an empty string
    // gives the replacement text.
    test_box(u' ');
    test_box(u"");
    EXPECT_EQ(ui_->texts(), (std::vector<std::u16string>{u"before the main form", u"' '", u"Missing message"}));
    EXPECT_EQ(ui_->boxes[0].title, u"Testing:");
    EXPECT_EQ(ui_->boxes[0].owner, nullptr);

    // With a main form present, a test box looks for an owner. The foreground window is the same
    // in both calls and only its title changes, so the title decides between that window and the
    // main one.
    main_forM = reinterpret_cast<TBaseForm*>(&a_);
    main_wiN = window(a_);
    ui_->foreground = window(b_);
    ui_->foreground_title = u"Zelvane - progress of the backup";
    test_box(u"behind a progress window");
    EXPECT_EQ(ui_->boxes.back().owner, main_wiN);
    ui_->foreground_title = u"Encrypt";
    test_box(u"in front");
    EXPECT_EQ(ui_->boxes.back().owner, window(b_));
}

TEST_F(Messages, TraceMarkersStep) {
    trace(u"off");
    EXPECT_TRUE(ui_->boxes.empty());
    enable_tracE = true;
    struct Step {
        const char16_t* in;
        std::u16string shown;
    };
    // An empty or null text shows the next marker and a given text becomes the new starting point.
    // The order is A to Z, a to z, 0 to 9, so Z leads to a and z to 0. After 9 a letter is put in
    // front, giving A9 and then B9.
    const Step steps[] = {{u"", u"A"}, {nullptr, u"B"}, {u"Z", u"Z"}, {u"", u"a"}, {u"z", u"z"},
                          {u"", u"0"}, {u"9", u"9"},    {u"", u"A9"}, {u"", u"B9"}};
    for (const Step& s : steps) {
        trace(s.in);
        EXPECT_EQ(ui_->boxes.back().text, s.shown);
        EXPECT_EQ(ui_->boxes.back().title, u"Info:");
        EXPECT_EQ(ui_->boxes.back().owner, nullptr);
    }
}

TEST_F(Messages, HexDumpGoesToTheClipboardInEveryMode) {
    const unsigned char bytes[] = {0x00, 0xff, 0x1a};
    // Bytes appear as two lower-case hex digits with a blank before each. With no bytes just the
    // name and colon remain, and test mode adds a box to the clipboard copy.
    debug_hex("block", bytes, 3);
    EXPECT_EQ(ui_->clipboard, std::vector<std::u16string>{u"block: 00 ff 1a"});
    EXPECT_TRUE(ui_->boxes.empty());
    set_test_mode(true);
    debug_hex("none", bytes, 0);
    EXPECT_EQ(ui_->texts(), std::vector<std::u16string>{u"none:"});
}

TEST_F(Messages, ListDump) {
    set_test_mode(true);
    TListN<TString> keys("keys");
    debugarray(keys);
    TListN<TString> names("names", 2);
    // The list is indexed from 1, so a list of two has the elements 1 and 2.
    names[1] = u"a";
    names[2] = u"b";
    debugarray(names);
    EXPECT_EQ(ui_->texts(), (std::vector<std::u16string>{u"keys:empty", u"names:\n   a\n   b"}));
}

TEST_F(Messages, Beep1SoundsAtMostOncePerSecond) {
    struct Step {
        uint32_t tick;
        bool sounds;
    };
    // More than 1,000 ms must have passed: 51000 is still silent, 51001 sounds. The silent call at
    // 50999 does not restart the wait, or 51001 would be silent too. Across the wrap, 0x100 ms
    // before zero plus 0x2E0 after it make 992, and 0x2E9 makes 1,001.
    const Step steps[] = {
        {50000, true},       {50999, false},       {51000, false},      {51001, true},
        {0xFFFFFF00u, true}, {0x000002E0u, false}, {0x000002E9u, true}, // 1,001 ms across the wrap
    };
    for (const Step& s : steps) {
        ui_->beeps.clear();
        plat::os::set_test_tick_count(s.tick);
        beep1(48);
        EXPECT_EQ(ui_->beeps.size(), s.sounds ? 1u : 0u) << s.tick;
    }
    // beep has no such limit and sounds straight after beep1.
    beep(64);
    EXPECT_EQ(ui_->beeps.back(), 64u);
}

TEST_F(Messages, HistoryCountsRunsAndKeepsTheLast40) {
    const auto history = [] { return std::u16string(historY); };
    for (int i = 0; i < 3; ++i)
        add_history('B');
    EXPECT_EQ(history(), u"B3");
    add_history('A');
    EXPECT_EQ(history(), u"B3A");
    for (int i = 0; i < 9; ++i)
        add_history('A');
    // The count at the end is rewritten in place as the run grows: one A from before and nine more
    // turn A into A10.
    EXPECT_EQ(history(), u"B3A10");
    add_history(-25);
    add_history('B');
    // The comma separates a number from the character after it.
    EXPECT_EQ(history(), u"B3A10-25,B");

    clear_history();
    EXPECT_EQ(history(), u"");
    // 26 letters and 14 characters from 0 to = fill the 40 places exactly. The next one pushes out
    // the a, and nexT stays at 40.
    for (char c = 'a'; c < 'a' + 26; ++c)
        add_hist_char(c);
    for (char c = '0'; c < '0' + 14; ++c)
        add_hist_char(c);
    EXPECT_EQ(nexT, 40);
    add_hist_char('!');
    EXPECT_EQ(history(), u"bcdefghijklmnopqrstuvwxyz0123456789:;<=!"); // the oldest dropped out
    EXPECT_EQ(nexT, 40);

    set_test_mode(true);
    show_history();
    EXPECT_EQ(ui_->boxes.back().title, u"History:");
    EXPECT_EQ(ui_->boxes.back().text, history());
}

} // namespace

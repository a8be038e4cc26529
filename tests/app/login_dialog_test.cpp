// The password dialog on the real widgets, judged by the program's check function.

#include <gtest/gtest.h>

#include <functional>

#include "app/login/login.h"
#include "forms/balloon/balloon_hints.h"
#include "forms/text/layout_measures.h"
#include "foundation/ui/program_globals.h"
#include "platform/vcl/keyboard_state.h"
#include "platform/vcl/title_bar.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/login_fixture.h"
#include "tests/support/base_form_peer.h"
#include "tests/support/form_control.h"

namespace {

// Ten characters, half of the twenty at which the dialog judges a wrong text without waiting for
// Enter.
constexpr char16_t MASTER[] = u"Kx8$vQ2#nL";

class TAuthorizeTest : public TLoginTest {
protected:
    // Runs the dialog as the login does: created, executed, deleted.
    int run(const char16_t* prompt = u"", int idle_minutes = 0) { return execute(make_dialog(prompt, idle_minutes)); }

    // The height of a shown dialog without a message, and the top of its password box: what a
    // dialog that made room for the Caps Lock balloon is measured against.
    struct TPlainLook {
        int height = 0;
        int box_top = 0;
    };
    // Callers take this before they turn Caps Lock on, or the room for the balloon would already
    // be in the numbers. The dialog is destroyed before the caller makes its own.
    TPlainLook plain_look() {
        TpAuthorize* plain = make_dialog(u"");
        plain->Show();
        const TPlainLook look{plain->ClientHeight(), control<TEdit>(plain, u"pPassword")->Top()};
        destroy_object(plain);
        return look;
    }
};

TEST_F(TAuthorizeTest, ClosesByItselfOnTheRightMasterPassword) {
    choose_master(MASTER);
    // The script runs while the dialog is being executed. It types and does not press Enter, so
    // the dialog has to close on the last character.
    script({type(MASTER)});
    EXPECT_EQ(run(), mrOk);
    EXPECT_EQ(dialogs_seen, 1);
    EXPECT_EQ(str(master_pW), std::u16string(MASTER));
}

TEST_F(TAuthorizeTest, WrongPasswordsGiveFiveTriesAndTheFifthCancels) {
    choose_master(MASTER);
    script({[](TpAuthorize& d) {
        type_text(control<TEdit>(&d, u"pPassword"), u"Kx8$vQ2#nX"); // wrong, and below the live limit: nothing yet
        EXPECT_EQ(message(d), u"");
        const char16_t* const expected[] = {u"Try again - 4 more attempts left", u"Try again - 3 more attempts left",
                                            u"Try again - 2 more attempts left", u"Try again - 1 more attempt left"};
        // The first round judges the text typed above, and each later round judges the "wrong"
        // typed at the end of the round before. Four Enters use up four tries, and the box already
        // holds the text for the fifth.
        for (const char16_t* text : expected) {
            press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
            EXPECT_EQ(message(d), text);
            EXPECT_EQ(typed(d), u"") << "a failed try empties the box";
            EXPECT_EQ(d.ModalResult(), mrNone);
            type_text(control<TEdit>(&d, u"pPassword"), u"wrong");
        }
        // The fifth failed try shows no message any more: it closes the dialog with mrCancel.
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
    }});
    EXPECT_EQ(run(), mrCancel);
    // One beep for each of the four tries after which the dialog stayed open.
    EXPECT_EQ(ui_->beeps.size(), 4u);
}

// The user types, clicks the dialog beside the box (its message, its label, its empty part)
// and types on: the box keeps the keyboard, holds all that was typed, and Enter spends one
// try on all of it. Enter while the box has not the keyboard spends none and gives it back.
TEST_F(TAuthorizeTest, AClickBesideTheBoxLeavesItTheKeyboardAndEnterJudgesAllThatWasTyped) {
    choose_master(MASTER);
    struct TCase {
        const char* what;
        std::function<void(TpAuthorize&)> click;
    };
    const TCase cases[] = {
        {"the message", [](TpAuthorize& d) { click_at(control<TLabel>(&d, u"pMessage")); }},
        {"the label", [](TpAuthorize& d) { click_at(control<TLabel>(&d, u"EditLabel")); }},
        {"the empty part", [](TpAuthorize& d) { click_at(&d, 2, 2); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        script({[&c](TpAuthorize& d) {
            d.SetMessage(u"Please re-enter your master password");
            // The window system may hand over the keyboard some time after the dialog is shown, so
            // the test waits for it before it types.
            ASSERT_TRUE(wait_until([&d] { return control<TEdit>(&d, u"pPassword")->Focused(); }, 30000));
            // The keys go to the dialog and not straight to the box, so the box gets them only
            // while it has the keyboard. Typing into the box itself would hide a click that took
            // the focus away.
            type_text(&d, u"abc");
            c.click(d);
            // Lets everything the click set off run to its end before the focus is looked at.
            Application->ProcessMessages();
            EXPECT_TRUE(control<TEdit>(&d, u"pPassword")->Focused()) << "the click took the keyboard";
            type_text(&d, u"def");
            EXPECT_EQ(typed(d), u"abcdef");
            press_key(&d, VK_RETURN);
            // Four attempts left after both halves were typed shows that the click itself spent
            // none.
            EXPECT_EQ(message(d), u"Try again - 4 more attempts left");
            press_key(&d, VK_ESCAPE);
        }});
        EXPECT_EQ(run(), mrCancel);
    }
    script({[](TpAuthorize& d) {
        ASSERT_TRUE(wait_until([&d] { return control<TEdit>(&d, u"pPassword")->Focused(); }, 30000));
        type_text(&d, u"abc");
        // After this, Enter must neither judge the "abc" in the box nor clear it; all it may do is
        // bring the focus back.
        d.SetFocus(); // the keyboard elsewhere: what comes now does not reach the box
        press_key(&d, VK_RETURN);
        EXPECT_EQ(message(d), u"") << "a try was spent on what the box held";
        EXPECT_EQ(typed(d), u"abc");
        EXPECT_TRUE(wait_until([&d] { return control<TEdit>(&d, u"pPassword")->Focused(); }, 30000))
            << "the box did not get the keyboard back";
        press_key(&d, VK_ESCAPE);
    }});
    EXPECT_EQ(run(), mrCancel);
}

TEST_F(TAuthorizeTest, TwentyWrongCharactersCountAsATryWhileTyping) {
    choose_master(MASTER);
    script({[](TpAuthorize& d) {
        // Nineteen characters: a wrong first half of ten and nine of the right password. The "L"
        // below is the twentieth and completes the right password at the end, yet the text fails,
        // because it is judged as a whole.
        type_text(control<TEdit>(&d, u"pPassword"), u"Zx8$vQ2#nLKx8$vQ2#n");
        EXPECT_EQ(message(d), u"");
        type_text(control<TEdit>(&d, u"pPassword"), u"L");
        EXPECT_EQ(message(d), u"Try again - 4 more attempts left");
        EXPECT_EQ(d.ModalResult(), mrNone);
        // The failed try left the dialog open, so Escape is needed for the run to return.
        press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE);
    }});
    EXPECT_EQ(run(), mrCancel);
}

// A new password (no master password yet), typed without Enter.
struct TNewCase {
    const char16_t* typed;
    TModalResult closes; // mrNone: the dialog waits and shows the message
    const char16_t* message;
};

void PrintTo(const TNewCase& c, std::ostream* os) { *os << to_utf8(c.typed); }

// Takes its dialogs and scripts from the fixture above and its cases from the parameter.
class TNewPasswordTest : public TAuthorizeTest, public ::testing::WithParamInterface<TNewCase> {};

// Looks at the dialog twice: once when the text has been typed, and once after Enter.
TEST_P(TNewPasswordTest, IsJudgedAsItIsTyped) {
    const TNewCase c = GetParam();
    TModalResult before_enter = mrNone;
    String shown;
    script({[&](TpAuthorize& d) {
        type_text(control<TEdit>(&d, u"pPassword"), c.typed);
        // The result and the message are noted here because Enter may change both.
        before_enter = d.ModalResult();
        shown = message(d);
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
        // If Enter did not close the dialog, Escape does; without it the run would go on waiting.
        if (d.ModalResult() == mrNone)
            press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE);
    }});
    const int result = run();
    EXPECT_EQ(before_enter, c.closes);
    if (c.closes == mrNone) {
        EXPECT_EQ(shown, c.message);
        // The message itself tells which outcome to expect. One that starts with "Then press
        // ENTER" belongs to a password that Enter accepts; after any other, the dialog is still
        // open and ends by the Escape, so with mrCancel.
        const bool acceptable = String(c.message).rfind(u"Then press ENTER", 0) == 0;
        EXPECT_EQ(result, acceptable ? mrOk : mrCancel) << "Enter takes only an acceptable password";
    } else {
        EXPECT_EQ(result, mrOk);
    }
}

// The first entry has 20 characters and closes the dialog while it is being typed. The same text
// without its last character has 19 and the full strength of 10/10, but still waits for Enter.
INSTANTIATE_TEST_SUITE_P(Letters, TNewPasswordTest,
                         ::testing::Values(TNewCase{u"Kx8$vQ2#nLp4Rt7&wZ3!", mrOk, u""},
                                           TNewCase{u"Zq7#mK2p!", mrNone,
                                                    u"Then press ENTER.\n(Password strength=8/10 with 9 characters)"},
                                           TNewCase{u"summer2020", mrNone,
                                                    u"Then press ENTER.\n(Password strength=6/10 with 10 characters)"},
                                           TNewCase{u"Kx8$vQ2#nLp4Rt7&wZ3", mrNone,
                                                    u"Then press ENTER.\n(Password strength=10/10 with 19 characters)"},
                                           TNewCase{u"abcdefghij", mrNone, u"Password is too easy to guess"},
                                           TNewCase{u"Zq7#mK2p", mrNone, u"Password is too short"}));

TEST_F(TAuthorizeTest, BlanksAndForbiddenCharactersVanishWithABeep) {
    script({[](TpAuthorize& d) {
        // Of these 18 characters eight must vanish: the blank, both braces, the percent sign, both
        // brackets, the backslash and the equals sign. Ten stay, hence the caret at 10 and the
        // eight beeps at the end.
        type_text(control<TEdit>(&d, u"pPassword"), u"Zq 7{m}K%2(p)!\\W=x");
        EXPECT_EQ(typed(d), u"Zq7mK2p!Wx");
        EXPECT_EQ(control<TEdit>(&d, u"pPassword")->SelStart(), 10) << "the caret stays at the end";
        press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE);
    }});
    run();
    EXPECT_EQ(ui_->beeps.size(), 8u);
}

TEST_F(TAuthorizeTest, MessagesGrowTheDialogAndNeverNarrowIt) {
    TpAuthorize* d = make_dialog(u"");
    d->Show();
    // The label is one line high, so its height serves as the unit for all the growth below.
    const int line = control<TLabel>(d, u"EditLabel")->Height();
    const int height = d->ClientHeight();
    const int width = d->ClientWidth();

    d->SetMessage(u"Two lines\nof text");
    EXPECT_EQ(d->ClientHeight(), height + line);
    EXPECT_EQ(control<TLabel>(d, u"pMessage")->Height(), 2 * line);
    // The same message again must not add a second line: the height is worked out from the message
    // and not added to what is there.
    d->SetMessage(u"Two lines\nof text");
    EXPECT_EQ(d->ClientHeight(), height + line);
    EXPECT_EQ(d->ClientWidth(), width);

    // A single line of 120 wide letters: the height falls back to that of one line, and it is the
    // width that has to grow.
    const String wide(120, u'W');
    d->SetMessage(wide.c_str());
    EXPECT_EQ(d->ClientHeight(), height);
    const int wider = d->ClientWidth();
    EXPECT_GT(wider, width);
    EXPECT_EQ(control<TLabel>(d, u"pMessage")->Width(), wider);
    // Takes 0.51 of the line height as the width of a character. With a line of 20 pixels that is
    // 10.2 each, so 120 characters need 1224 pixels.
    EXPECT_GE(wider / (0.51 * line), 120.0) << "room for the whole line";
    d->SetMessage(wide.c_str());
    // The width does not shrink again for a short text, so the dialog does not jump about between
    // messages.
    d->SetMessage(u"short");
    EXPECT_EQ(d->ClientWidth(), wider);
    destroy_object(d);
}

TEST_F(TAuthorizeTest, ALongFirstLineIsNotWrappedOutOfTheMessage) {
    TpAuthorize* d = make_dialog(u"");
    d->Show();
    // The average line of this text is short enough for the design width; its first line
    // is not.
    const String first(60, u'A');
    d->SetMessage((first + u"\nb").c_str());
    TCanvas* canvas = d->Canvas();
    // The canvas must measure with the label's own font, or the width would be that of other
    // letters.
    canvas->Font()->Assign(*control<TLabel>(d, u"pMessage")->Font());
    EXPECT_GE(control<TLabel>(d, u"pMessage")->Width(), canvas->TextWidth(first));
    EXPECT_EQ(control<TLabel>(d, u"pMessage")->Width(), d->ClientWidth());
    destroy_object(d);
}

// Where the toolkit draws the frame, the caption needs more than the design width: the
// dialog is that wide from the start, and the box and the message fill it.
TEST_F(TAuthorizeTest, ShowLaysOutTheLabelAndTheBoxFromTheLeftMarginAcrossTheWholeWidth) {
    int design_width = 0;
    // The order matters: the first round stores the design width, and the second compares with it.
    for (const bool toolkit_frames : {false, true}) {
        SCOPED_TRACE(toolkit_frames ? "the toolkit's frame" : "the window system's frame");
        // Set before the dialog is made, and gone at the end of the round, after the dialog has
        // been destroyed.
        TScopedToolkitFrames frames(toolkit_frames);
        TpAuthorize* d = make_dialog(u"Pick one\nof 9-20 characters");
        d->Show();
        EXPECT_EQ(control<TLabel>(d, u"EditLabel")->Left(), OBJ_GAP);
        // From the left: one gap, the label, two gaps, the box, two gaps. With a gap of 8, a label
        // 60 wide and a dialog 300 wide, for example, the box starts at 84 and is 200 wide.
        EXPECT_EQ(control<TEdit>(d, u"pPassword")->Left(),
                  control<TLabel>(d, u"EditLabel")->Left() + control<TLabel>(d, u"EditLabel")->Width() + 2 * OBJ_GAP);
        EXPECT_EQ(control<TEdit>(d, u"pPassword")->Left() + control<TEdit>(d, u"pPassword")->Width(),
                  d->ClientWidth() - 2 * OBJ_GAP);
        EXPECT_EQ(control<TLabel>(d, u"pMessage")->Left(), 0);
        EXPECT_EQ(control<TLabel>(d, u"pMessage")->Width(), d->ClientWidth());
        EXPECT_EQ(message(*d), u"Pick one\nof 9-20 characters");
        EXPECT_FALSE(d->BalloonShown());
        if (toolkit_frames) {
            EXPECT_GT(d->ClientWidth(), design_width);
            // The design width is too narrow for the caption here, so the dialog must be at least
            // as wide as the title bar asks for.
            EXPECT_GE(d->ClientWidth(), title_bar_width(d->Caption()));
        } else {
            design_width = d->ClientWidth();
        }
        destroy_object(d);
    }
}

TEST_F(TAuthorizeTest, CapsLockGrowsTheDialogAndPointsABalloonAtTheBox) {
    const auto [height, top] = plain_look();

    // The lock is on before the dialog is made, so the room for the balloon has to be there at the
    // first show.
    set_caps_lock(true);
    TpAuthorize* d = make_dialog(u"");
    d->Show();
    // At least two and a half lines, and as much as the balloon's whole box needs above the box.
    const int grow = d->ClientHeight() - height;
    // For a label 17 pixels high this asks for 42, as the cast cuts 42.5 down. It is a lower
    // limit; a tall balloon may take more.
    EXPECT_GE(grow, static_cast<int>(control<TLabel>(d, u"EditLabel")->Height() * 2.5));
    // All the new height goes above the box, so the box moves down by exactly as much as the
    // dialog grows.
    EXPECT_EQ(control<TEdit>(d, u"pPassword")->Top(), top + grow);
    ASSERT_TRUE(d->BalloonShown());
    EXPECT_EQ(TBaseFormPeer::balloon_label(*d)->Caption().rfind(u"Caps Lock is on", 0), 0u);
    // The label sits inside the balloon by its margin; taking that off gives the top edge of the
    // balloon's own box.
    EXPECT_EQ(TBaseFormPeer::balloon_label(*d)->Top() - BALLOON_MARGIN, OBJ_GAP)
        << "the box's top edge keeps the gap, no more";
    EXPECT_FALSE(d->Overlaps(control<TEdit>(d, u"pPassword"))) << "the balloon leaves the box free to type in";
    destroy_object(d);
}

TEST_F(TAuthorizeTest, CapsLockTurnedOnWhileTypingShowsTheBalloon) {
    script({[](TpAuthorize& d) {
        EXPECT_FALSE(d.BalloonShown());
        // The key goes to the password box, so this is the lock being turned on in the middle of
        // typing, without a new show.
        press_key(control<TEdit>(&d, u"pPassword"), VK_CAPITAL);
        EXPECT_TRUE(d.BalloonShown());
        press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE);
    }});
    run();
}

// Caps Lock that the window system tells of once the dialog has the keyboard (one on before
// the start, where the desktop tells it only then): the balloon shows at once, and the room
// the dialog made for it goes with the balloon, however the balloon goes.
TEST_F(TAuthorizeTest, CapsLockToldOnceShownPointsTheBalloonAndItsRoomGoesWithIt) {
    struct TCase {
        const char* what;
        std::function<void(TpAuthorize&)> close;
    };
    // Four ways for the balloon to go. In the first two the lock is off afterwards, in the last
    // two it is still on, and the room must be given back all the same.
    const TCase cases[] = {
        {"the desktop tells Caps Lock off", [](TpAuthorize&) { tell_caps_lock(false); }},
        {"Caps Lock turned off in the dialog",
         [](TpAuthorize& d) { press_key(control<TEdit>(&d, u"pPassword"), VK_CAPITAL); }},
        {"the balloon's time ran out", [](TpAuthorize& d) { control<TTimer>(&d, u"pDelay")->Tick(); }},
        {"the balloon clicked", [](TpAuthorize& d) { click_at(TBaseFormPeer::balloon_label(d)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A round whose balloon timed out or was clicked away ends with the lock still on, so it
        // is turned off before the next dialog is made.
        set_caps_lock(false);
        TpAuthorize* d = make_dialog(u"");
        d->Show();
        // The places are noted before the lock is told, on this very dialog, so that the end of
        // the round can ask for exactly the same ones.
        const int height = d->ClientHeight();
        const int label_top = control<TLabel>(d, u"EditLabel")->Top();
        const int box_top = control<TEdit>(d, u"pPassword")->Top();
        const int message_top = control<TLabel>(d, u"pMessage")->Top();
        ASSERT_FALSE(d->BalloonShown());
        // The dialog is already shown, so it has to make the room now and not while it lays itself
        // out.
        tell_caps_lock(true);
        ASSERT_TRUE(d->BalloonShown());
        EXPECT_GE(d->ClientHeight() - height, static_cast<int>(control<TLabel>(d, u"EditLabel")->Height() * 2.5));
        // The box moves by the whole growth, and this must still hold after the lock is told a
        // second time.
        EXPECT_EQ(control<TEdit>(d, u"pPassword")->Top() - box_top, d->ClientHeight() - height);
        EXPECT_FALSE(d->Overlaps(control<TEdit>(d, u"pPassword"))) << "the balloon leaves the box free to type in";
        tell_caps_lock(true); // the desktop tells it again at the next focus-in
        EXPECT_EQ(control<TEdit>(d, u"pPassword")->Top() - box_top, d->ClientHeight() - height) << "no second room";
        c.close(*d);
        EXPECT_FALSE(d->BalloonShown());
        // Everything that moved must be back to the pixel; a remainder would add up each time the
        // balloon came and went.
        EXPECT_EQ(d->ClientHeight(), height);
        EXPECT_EQ(control<TLabel>(d, u"EditLabel")->Top(), label_top);
        EXPECT_EQ(control<TEdit>(d, u"pPassword")->Top(), box_top);
        EXPECT_EQ(control<TLabel>(d, u"pMessage")->Top(), message_top);
        destroy_object(d);
    }
}

TEST_F(TAuthorizeTest, CapsLockOnAtTheShowGivesBackItsRoomWhenTurnedOff) {
    const auto [height, top] = plain_look();

    set_caps_lock(true);
    TpAuthorize* d = make_dialog(u"");
    d->Show();
    ASSERT_TRUE(d->BalloonShown());
    // This press turns the lock off again, since it was on at the show.
    press_key(control<TEdit>(d, u"pPassword"), VK_CAPITAL);
    EXPECT_FALSE(caps_lock_on());
    EXPECT_FALSE(d->BalloonShown());
    // This dialog was never seen without the room, so its plain size is compared with that of
    // another one, taken before the lock was on.
    EXPECT_EQ(d->ClientHeight(), height);
    EXPECT_EQ(control<TEdit>(d, u"pPassword")->Top(), top);
    press_key(control<TEdit>(d, u"pPassword"), VK_CAPITAL);
    EXPECT_TRUE(d->BalloonShown()) << "on again: the balloon and its room come back";
    EXPECT_GT(control<TEdit>(d, u"pPassword")->Top(), top);
    destroy_object(d);
}

// The warning's time runs out while Caps Lock stays on: the next key, whatever it is, brings
// it back with the same room; with the lock off a key brings nothing.
TEST_F(TAuthorizeTest, CapsLockWarningComesBackAtTheNextKeyWhileTheLockIsOn) {
    struct TCase {
        const char* what;
        std::function<void(TpAuthorize&)> key;
    };
    const TCase cases[] = {
        {"a letter key", [](TpAuthorize& d) { press_key(control<TEdit>(&d, u"pPassword"), 'A'); }},
        {"a key that types nothing", [](TpAuthorize& d) { press_key(control<TEdit>(&d, u"pPassword"), VK_SHIFT); }},
        {"the caret moved", [](TpAuthorize& d) { press_key(control<TEdit>(&d, u"pPassword"), VK_LEFT); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        set_caps_lock(true);
        TpAuthorize* d = make_dialog(u"");
        d->Show();
        ASSERT_TRUE(d->BalloonShown());
        // The size with the balloon up is the measure here, as the balloon must come back to
        // exactly the same room.
        const int grown = d->ClientHeight();
        const int box_top = control<TEdit>(d, u"pPassword")->Top();
        // Twice, so that room which is not fully given back or is added anew shows up in the
        // second round.
        for (int round = 0; round < 2; ++round) {
            // Runs the timer's action at once instead of waiting for its time. The lock is not
            // touched and stays on.
            control<TTimer>(d, u"pDelay")->Tick();
            ASSERT_FALSE(d->BalloonShown());
            c.key(*d);
            ASSERT_TRUE(d->BalloonShown()) << "round " << round;
            EXPECT_EQ(d->ClientHeight(), grown);
            EXPECT_EQ(control<TEdit>(d, u"pPassword")->Top(), box_top);
            EXPECT_FALSE(d->Overlaps(control<TEdit>(d, u"pPassword")));
        }
        destroy_object(d);

        // The counterpart: the same key on a new dialog with the lock off, to show that it is the
        // lock and not the key that brings the balloon.
        set_caps_lock(false);
        d = make_dialog(u"");
        d->Show();
        c.key(*d);
        EXPECT_FALSE(d->BalloonShown()) << "no warning without the lock";
        destroy_object(d);
    }
}

// Every key and every move of the pointer over the dialog starts the idle minutes afresh.
TEST_F(TAuthorizeTest, KeysAndThePointerRestartTheIdleLimit) {
    // The one idle minute given to the run below, in milliseconds.
    constexpr int LIMIT_MS = 60000;
    struct TCase {
        const char* what;
        std::function<void(TpAuthorize&)> act;
    };
    const TCase cases[] = {
        {"a letter typed", [](TpAuthorize& d) { type_text(control<TEdit>(&d, u"pPassword"), u"a"); }},
        {"a key that types nothing", [](TpAuthorize& d) { press_key(control<TEdit>(&d, u"pPassword"), VK_SHIFT); }},
        {"the pointer moved over the dialog", [](TpAuthorize& d) { move_pointer_over(&d, 3, 3); }},
    };
    script({[&cases](TpAuthorize& d) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.what);
            // Waits until more than 40 ms are gone, so fewer than 59960 are left. The check after
            // the action asks for at least 59980, which a timer that was not started afresh cannot
            // have; the 20 ms between the two limits keep the cases apart.
            ASSERT_TRUE(wait_until([&] { return control<TTimer>(&d, u"Idle")->RemainingMs() < LIMIT_MS - 40; }, 20000));
            c.act(d);
            EXPECT_GE(control<TTimer>(&d, u"Idle")->RemainingMs(), LIMIT_MS - 20);
        }
        press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE);
    }});
    EXPECT_EQ(run(u"", 1), mrCancel);
}

TEST_F(TAuthorizeTest, TheIdleLimitAndEscapeCancel) {
    script({[](TpAuthorize& d) {
        EXPECT_TRUE(control<TTimer>(&d, u"Idle")->Enabled());
        // The minutes are turned into milliseconds: 3 minutes are 180000.
        EXPECT_EQ(control<TTimer>(&d, u"Idle")->Interval(), 3u * 60000u);
        control<TTimer>(&d, u"Idle")->Tick(); // the minutes ran out
    }});
    EXPECT_EQ(run(u"", 3), mrCancel);

    script({[](TpAuthorize& d) {
        // An idle limit of 0 means none: the timer is off, and the dialog waits until the user
        // closes it.
        EXPECT_FALSE(control<TTimer>(&d, u"Idle")->Enabled()) << "no idle limit";
        press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE);
    }});
    EXPECT_EQ(run(u"", 0), mrCancel);
}

// What the dialog does with each letter of a check function, while typing and on Enter.
char scripted_letter = 'F';
// The dialog also asks about the empty text, and an accepting answer there would skip the dialog,
// as a test below shows. So the empty text gets 'F' and any other text the letter of the case. The
// letter is a global because the dialog takes a plain function, which can carry no state of its
// own.
char letter_check(TString& typed) { return typed.IsEmpty() ? 'F' : scripted_letter; }

struct TLetterCase {
    char letter;
    TModalResult live;  // result once a text is typed (mrNone: still open)
    TModalResult enter; // result after Enter
    const char16_t* message;
};

void PrintTo(const TLetterCase& c, std::ostream* os) { *os << "letter " << c.letter; }

class TLetterTest : public TLoginTest, public ::testing::WithParamInterface<TLetterCase> {};

TEST_P(TLetterTest, ActsOnTheLetter) {
    const TLetterCase c = GetParam();
    scripted_letter = c.letter;
    TModalResult live = mrNone, enter = mrNone;
    String shown;
    script({[&](TpAuthorize& d) {
        type_text(control<TEdit>(&d, u"pPassword"), u"Abc");
        live = d.ModalResult();
        // Enter is pressed only if typing has not closed the dialog, so for a letter that closes
        // it at once the enter result stays mrNone and is not compared below.
        if (live == mrNone) {
            press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
            enter = d.ModalResult();
            shown = message(d);
            if (enter == mrNone)
                press_key(control<TEdit>(&d, u"pPassword"), VK_ESCAPE);
        }
    }});
    // The false leaves live checking on, so the check function judges the text while it is typed;
    // the 0 means no idle limit.
    execute(create_form<TpAuthorize>(nullptr, &letter_check, u"", false, 0));
    EXPECT_EQ(live, c.live);
    if (c.live == mrNone) {
        EXPECT_EQ(enter, c.enter);
        if (c.enter == mrNone) {
            EXPECT_EQ(shown, c.message);
        }
    }
}

// 'Y', 'M' and 'Q' act while the text is typed, and a digit waits for Enter. 'F' is silent while
// the text is this short and costs a try on Enter; four attempts left shows that typing spent
// none. A letter the dialog does not know, such as 'x', counts as 'F'.
INSTANTIATE_TEST_SUITE_P(Table, TLetterTest,
                         ::testing::Values(TLetterCase{'Y', mrOk, mrOk, u""}, TLetterCase{'M', mrOk, mrOk, u""},
                                           TLetterCase{'7', mrNone, mrOk, u""}, TLetterCase{'0', mrNone, mrOk, u""},
                                           TLetterCase{'S', mrNone, mrNone, u"Password is too short"},
                                           TLetterCase{'B', mrNone, mrNone, u"Don't use any spaces in the password"},
                                           TLetterCase{'E', mrNone, mrNone, u"Password is too easy to guess"},
                                           TLetterCase{'I', mrNone, mrNone,
                                                       u"Change the last character to something else"},
                                           TLetterCase{'Q', mrCancel, mrCancel, u""},
                                           TLetterCase{'F', mrNone, mrNone, u"Try again - 4 more attempts left"},
                                           TLetterCase{'x', mrNone, mrNone, u"Try again - 4 more attempts left"}));

TEST_F(TLoginTest, AnAnswerToTheEmptyTextSkipsTheDialog) {
    // It captures nothing, so the plus sign below can turn it into the plain function pointer that
    // the dialog takes.
    auto always = [](TString&) { return 'Y'; };
    EXPECT_EQ(execute(create_form<TpAuthorize>(nullptr, +always, u"", false, 0)), mrOk);
    // The result is mrOk although no dialog was seen, so the answer came before anything was
    // shown.
    EXPECT_EQ(dialogs_seen, 0);
}

// The true in the last line turns live checking off. The right password, which closes the dialog
// by itself in the first test, now leaves it open until Enter is pressed.
TEST_F(TLoginTest, WithoutLiveCheckingOnlyEnterJudges) {
    choose_master(MASTER);
    script({[](TpAuthorize& d) {
        type_text(control<TEdit>(&d, u"pPassword"), MASTER);
        EXPECT_EQ(d.ModalResult(), mrNone);
        press_key(control<TEdit>(&d, u"pPassword"), VK_RETURN);
    }});
    EXPECT_EQ(execute(create_form<TpAuthorize>(nullptr, &login_ok, u"", true, 0)), mrOk);
}

} // namespace

// The settings dialog on the real widgets: what it shows, what Save accepts and refuses.

#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/perm_dialog_fixture.h"
#include "tests/forms/shown_texts.h"
#include "tests/support/balloon_room_check.h"
#include "tests/support/form_control.h"
#include "tests/support/layout_check.h"

namespace {

using TPermDialogTest = TPermTest;

// Drives the settings dialog through its own controls and checks both what it shows and what ends
// up in the global settings and the profile. A test sets globals such as IDLE_time, FILE_idle and
// profile_namE before show_dialog, because the dialog takes its starting values from them. It then
// fills boxes by control name, calls pOkClick or pCancelClick directly, and reads the outcome from
// ModalResult, the balloon text and the globals. Refusals are compared by message number through
// the message table, so a reworded message needs no change there. Tests that show several dialogs
// destroy the previous one and put the name back before the next.
std::u16string message_text(int id) { return str(emsG[id]); }

// Fills the four time boxes in the order idle hour, idle minute, file hour, file minute. The texts
// go in as they stand, so an empty string leaves a box empty, which is not the same input as "0".
// Setting a caption also runs the dialog's reaction to a changed box, so the check box and the
// unit labels may change along the way.
void set_times(TPermDialog* d, const char16_t* h, const char16_t* m, const char16_t* fh, const char16_t* fm) {
    control<TEdit>(d, u"pHour")->SetCaption(h);
    control<TEdit>(d, u"pMinute")->SetCaption(m);
    control<TEdit>(d, u"pFileHour")->SetCaption(fh);
    control<TEdit>(d, u"pFileMinute")->SetCaption(fm);
}

TEST_F(TPermDialogTest, ShowsTheSettingsAndTheTimeRowsInOrder) {
    // Times are held in minutes and shown split: 90 becomes 1 and 30, giving "hour" and "minutes",
    // while 61 becomes 1 and 1, so the file row reads "minute". The two values together cover the
    // singular and the plural labels.
    IDLE_time = 90;
    FILE_idle = 61;
    ERASE_passes = 3;
    EXTRA_folder = u"/data/copies";
    TPermDialog* d = show_dialog();
    EXPECT_EQ(d->Caption(), u"Settings:");
    EXPECT_EQ(control<TButton>(d, u"pOk")->Caption(), u"Save");
    EXPECT_TRUE(control<TCheckBox>(d, u"CloseProgIdle")->Checked());
    EXPECT_EQ(control<TEdit>(d, u"pHour")->Caption(), u"1");
    EXPECT_EQ(control<TEdit>(d, u"pMinute")->Caption(), u"30");
    EXPECT_EQ(control<TLabel>(d, u"Hour")->Caption(), u"hour");
    EXPECT_EQ(control<TLabel>(d, u"Minute")->Caption(), u"minutes");
    EXPECT_EQ(control<TLabel>(d, u"FileMinute")->Caption(), u"minute");
    EXPECT_EQ(control<TEdit>(d, u"pNumPasses")->Caption(), u"3");
    EXPECT_EQ(control<TEdit>(d, u"pExtraFolder")->Caption(), u"/data/copies");
    EXPECT_EQ(control<TEdit>(d, u"pName")->Caption(), u"John Smith");
    EXPECT_TRUE(control<TButton>(d, u"pMasterPw")->Visible());
    EXPECT_FALSE(d->BalloonShown());
    // Each row runs left to right with the gaps of the layout.
    EXPECT_EQ(control<TEdit>(d, u"pHour")->Left(), control<TCheckBox>(d, u"CloseProgIdle")->Left() +
                                                       control<TCheckBox>(d, u"CloseProgIdle")->Width() + 2 * OBJ_GAP);
    // The minute box stands one character width further off than the usual two gaps, which sets
    // the second number apart from the word before it.
    EXPECT_EQ(control<TEdit>(d, u"pMinute")->Left(),
              control<TLabel>(d, u"Hour")->Left() + control<TLabel>(d, u"Hour")->Width() + 2 * OBJ_GAP + CHAR_W);
    EXPECT_EQ(control<TEdit>(d, u"pFileHour")->Left(),
              control<TLabel>(d, u"FileHeading")->Left() + control<TLabel>(d, u"FileHeading")->Width() + 2 * OBJ_GAP);
    EXPECT_EQ(control<TLabel>(d, u"FileMinute")->Left(),
              control<TEdit>(d, u"pFileMinute")->Left() + control<TEdit>(d, u"pFileMinute")->Width() + 2 * OBJ_GAP);
}

TEST_F(TPermDialogTest, NoIdleCloseLeavesTheBoxesEmpty) {
    // Zero means no idle close. It is shown as an unchecked box with two empty edits, not as 0 and
    // 0.
    IDLE_time = 0;
    TPermDialog* d = show_dialog();
    EXPECT_FALSE(control<TCheckBox>(d, u"CloseProgIdle")->Checked());
    EXPECT_EQ(control<TEdit>(d, u"pHour")->Caption(), u"");
    EXPECT_EQ(control<TEdit>(d, u"pMinute")->Caption(), u"");
}

TEST_F(TPermDialogTest, TypingSetsTheCheckAndTheLabelsAndUncheckingEmptiesTheBoxes) {
    IDLE_time = 0;
    TPermDialog* d = show_dialog();
    // Starting from no idle close, a number in the hour box alone is enough to set the check.
    type_text(control<TEdit>(d, u"pHour"), u"1");
    EXPECT_TRUE(control<TCheckBox>(d, u"CloseProgIdle")->Checked());
    EXPECT_EQ(control<TLabel>(d, u"Hour")->Caption(), u"hour");
    type_text(control<TEdit>(d, u"pHour"), u"2");
    EXPECT_EQ(control<TLabel>(d, u"Hour")->Caption(), u"hours");
    // A caption set by the program has the same effect on the labels as typing: "minutes" turns to
    // "minute" for 1.
    control<TEdit>(d, u"pMinute")->SetCaption(u"1");
    EXPECT_EQ(control<TLabel>(d, u"Minute")->Caption(), u"minute");
    control<TEdit>(d, u"pFileHour")->SetCaption(u"1");
    EXPECT_EQ(control<TLabel>(d, u"FileHour")->Caption(), u"hour");
    // Unchecking empties both boxes, and emptying them must not set the check again. The last line
    // of the test guards against that loop between the handlers.
    control<TCheckBox>(d, u"CloseProgIdle")->SetChecked(false);
    EXPECT_EQ(control<TEdit>(d, u"pHour")->Caption(), u"");
    EXPECT_EQ(control<TEdit>(d, u"pMinute")->Caption(), u"");
    EXPECT_FALSE(control<TCheckBox>(d, u"CloseProgIdle")->Checked());
}

// The user empties the minute box to type another number: the hour box keeps its 0, and only
// the user's own uncheck empties both.
TEST_F(TPermDialogTest, EmptyingTheMinutesLeavesTheHoursAsTheyAre) {
    IDLE_time = 30;
    TPermDialog* d = show_dialog();
    // 30 minutes are shown as 0 and 30. The rest of the test needs this 0 in the hour box, since
    // an empty box there could not show whether it had been kept.
    ASSERT_EQ(control<TEdit>(d, u"pHour")->Caption(), u"0");
    // With 0 hours and no minutes there is no time left, so the dialog clears the check itself.
    // That change must not be handled like the user's uncheck, which would wipe the hour box too.
    control<TEdit>(d, u"pMinute")->SetCaption(u"");
    EXPECT_FALSE(control<TCheckBox>(d, u"CloseProgIdle")->Checked());
    EXPECT_EQ(control<TEdit>(d, u"pHour")->Caption(), u"0");
    // 0 hours and 1 minute is a time again, so the check returns without the user touching it.
    type_text(control<TEdit>(d, u"pMinute"), u"1");
    EXPECT_TRUE(control<TCheckBox>(d, u"CloseProgIdle")->Checked());
    EXPECT_EQ(control<TEdit>(d, u"pHour")->Caption(), u"0");
    EXPECT_EQ(control<TEdit>(d, u"pMinute")->Caption(), u"1");
    // Here the check box itself is changed, and now both boxes are emptied, the 0 included.
    control<TCheckBox>(d, u"CloseProgIdle")->SetChecked(false);
    EXPECT_EQ(control<TEdit>(d, u"pHour")->Caption(), u"");
    EXPECT_EQ(control<TEdit>(d, u"pMinute")->Caption(), u"");
}

// Every balloon of a refused Save takes the band the dialog keeps above Save from its first
// show: Save stands where it stood before the balloon, while it shows and after it.
TEST_F(TPermDialogTest, SaveStandsStillTheFirstTimeARefusedSaveShowsItsBalloon) {
    // One row for each refusal: the four times and the name to enter, and the number of the
    // message expected. The times in the name rows are valid, so that the name is what Save
    // refuses.
    struct TCase {
        const char* what;
        const char16_t *hours, *minutes, *file_hours, *file_minutes, *name;
        int balloon;
    } const cases[] = {
        {"idle time too long", u"12", u"1", u"0", u"0", u"John Smith", 313},
        {"file time too long", u"0", u"30", u"12", u"1", u"John Smith", 313},
        {"file time not below the idle time", u"0", u"30", u"0", u"30", u"John Smith", 391},
        {"no name", u"0", u"30", u"0", u"0", u"", 318},
        {"one word", u"0", u"30", u"0", u"0", u"John", 345},
        {"the pattern in the name", u"0", u"30", u"0", u"0", u"John Ntru", 388},
    };
    // The settings and the name are set afresh for each case and a new dialog is shown, so each
    // balloon is the first one of its dialog. A reused dialog might already have made room for an
    // earlier balloon and would hide a jump.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        IDLE_time = 5;
        FILE_idle = 0;
        profile_namE = u"John Smith";
        TPermDialog* d = show_dialog();
        set_times(d, c.hours, c.minutes, c.file_hours, c.file_minutes);
        control<TEdit>(d, u"pName")->SetCaption(c.name);
        auto* save = control<TButton>(d, u"pOk");
        // The position and height are taken after the boxes are filled but before the click, so
        // any difference later comes from the balloon alone.
        const int top = save->Top(), height = d->ClientHeight();
        const TFormLook before = look_of(*d);
        d->pOkClick(save);
        // An assertion, not an expectation: without the right balloon on the form the layout
        // checks below would prove nothing.
        ASSERT_EQ(balloon(d), message_text(c.balloon));
        expect_nothing_covered(*d, before);
        EXPECT_EQ(save->Top(), top);
        EXPECT_EQ(d->ClientHeight(), height);
        // Ticking the delay timer by hand ends the balloon at once, so the test need not wait for
        // the real delay.
        control<TTimer>(d, u"pDelay")->Tick();
        EXPECT_EQ(save->Top(), top);
        destroy_object(d);
    }
    profile_namE = u"John Smith";
}

// Every balloon of the dialog leaves all its rows in view: the first run's, which asks for the
// name, and those of a refused Save; once it goes, the room it made stays, so Save does not move.
TEST_F(TPermDialogTest, ItsBalloonsCoverNoControlAndKeepTheirRoom) {
    struct TCase {
        const char* what;
        const char16_t *hours, *minutes, *file_hours, *file_minutes, *name;
        int balloon;
    };
    // The second row leaves the idle time at 0 and 0, so the 12 hour limit on the file time is
    // tested with no idle close set. The other rows carry an idle time of 30 minutes, or of 12
    // hours and 1 minute for the first refusal.
    const TCase cases[] = {
        {"idle time too long", u"12", u"1", u"0", u"0", u"John Smith", 313},
        {"file time too long", u"0", u"0", u"12", u"1", u"John Smith", 313},
        {"file time not below the idle time", u"0", u"30", u"0", u"30", u"John Smith", 391},
        {"no name", u"0", u"30", u"0", u"0", u"", 318},
        {"one word", u"0", u"30", u"0", u"0", u"John", 345},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        IDLE_time = 5;
        FILE_idle = 0;
        TPermDialog* d = show_dialog();
        set_times(d, c.hours, c.minutes, c.file_hours, c.file_minutes);
        control<TEdit>(d, u"pName")->SetCaption(c.name);
        // Two looks are compared: this one, without a balloon, shows what must stay in view, and
        // the one taken with the balloon up gives the room that must remain after the timer ticks.
        const TFormLook before = look_of(*d);
        d->pOkClick(control<TButton>(d, u"pOk"));
        ASSERT_EQ(balloon(d), message_text(c.balloon));
        expect_nothing_covered(*d, before);
        const TFormLook with_balloon = look_of(*d);
        control<TTimer>(d, u"pDelay")->Tick();
        // Save stays where the user aims, for the click after the balloon.
        expect_room_kept(*d, with_balloon);
        destroy_object(d);
        profile_namE = u"John Smith";
    }

    // The loop has put the name back, so this dialog opens without a balloon. Its height is the
    // measure for the first run's dialog below.
    TPermDialog* plain = show_dialog();
    const int height = plain->ClientHeight();
    destroy_object(plain);
    // With no name in the profile, the first run shows its balloon as soon as the dialog opens,
    // without a click on Save.
    profile_namE = u"";
    TPermDialog* d = show_dialog(true, false);
    ASSERT_EQ(balloon(d), message_text(318));
    for (int i = 0; i < d->ControlCount(); ++i) {
        TControl* c = d->Controls(i);
        // The balloon would overlap itself, and the master password button is hidden at the first
        // run, so neither can meet the two expectations below.
        if (c == TBaseFormPeer::balloon_label(*d) || c == control<TButton>(d, u"pMasterPw"))
            continue;
        EXPECT_TRUE(c->Visible()) << to_utf8(c->Name());
        EXPECT_FALSE(d->Overlaps(c)) << to_utf8(c->Name());
    }
    // The dialog is laid out with its balloons' room from the first show: the first run's, with
    // its balloon, is as high as any other.
    const int with_balloon = d->ClientHeight();
    // If room were made only when a balloon appears, the first run's dialog would be higher than
    // the plain one.
    EXPECT_EQ(with_balloon, height);
    control<TTimer>(d, u"pDelay")->Tick();
    EXPECT_EQ(d->ClientHeight(), with_balloon) << "the room stays for the next balloon of its row";
}

TEST_F(TPermDialogTest, SaveChecksTheTimes) {
    struct TCase {
        const char16_t *hours, *minutes, *file_hours, *file_minutes;
        int balloon; // 0: accepted
        bool at_file_row;
    };
    // The rows stand on both sides of each limit. 12:00 is accepted and 12:01 refused, so the
    // limit is 720 minutes inclusive. A file time of 0:29 passes against an idle time of 0:30, but
    // 0:30 does not, so it must be strictly less. With the idle boxes empty, 11:59 is accepted,
    // because there is no idle time to compare it with.
    const TCase cases[] = {
        {u"12", u"0", u"0", u"0", 0, false},  {u"12", u"1", u"0", u"0", 313, false},
        {u"0", u"0", u"12", u"1", 313, true}, {u"0", u"30", u"0", u"30", 391, true},
        {u"0", u"30", u"0", u"29", 0, false}, {u"", u"", u"11", u"59", 0, false},
        {u"0", u"45", u"0", u"0", 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(
            to_utf8(std::u16string(c.hours) + u":" + c.minutes + u" / " + c.file_hours + u":" + c.file_minutes));
        IDLE_time = 5;
        FILE_idle = 0;
        TPermDialog* d = show_dialog();
        set_times(d, c.hours, c.minutes, c.file_hours, c.file_minutes);
        d->pOkClick(control<TButton>(d, u"pOk"));
        // An accepted Save closes with mrOk and shows no balloon. A refused one must leave the
        // result at mrNone, which keeps the dialog open for a correction.
        if (c.balloon == 0) {
            EXPECT_EQ(d->ModalResult(), mrOk);
            EXPECT_EQ(balloon(d), u"");
        } else {
            EXPECT_EQ(d->ModalResult(), mrNone);
            EXPECT_EQ(balloon(d), message_text(c.balloon));
        }
        destroy_object(d);
    }
}

TEST_F(TPermDialogTest, SavedSettingsAreReadAgainAndARefusedFileTimeSavesNothing) {
    IDLE_time = 5;
    // Puts an idle time of 5 into the settings file first, so that the later reading can tell an
    // untouched file from one that took the refused 30.
    ASSERT_TRUE(save_zelvane_perm());
    TPermDialog* d = show_dialog();
    // The idle time of 30 is valid by itself, but the file time equals it, and the refusal of one
    // must hold back the other as well.
    set_times(d, u"0", u"30", u"0", u"30");
    control<TEdit>(d, u"pNumPasses")->SetCaption(u"9");
    d->pOkClick(control<TButton>(d, u"pOk"));
    EXPECT_EQ(IDLE_time, 5) << "the idle close keeps the time that was saved";
    // Closing the file and resetting the variables makes sure that the 5 found next comes from the
    // file and not from memory.
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(IDLE_time, 5) << "but is not written";

    // The same dialog is still open and its boxes keep their text, so only the file time needs
    // correcting: 20 is below 30. The 9 passes typed earlier are saved by this second click.
    control<TEdit>(d, u"pFileMinute")->SetCaption(u"20");
    // The blanks around the folder are there to be trimmed; the value read back has none.
    control<TEdit>(d, u"pExtraFolder")->SetCaption(u"  /data/copies  ");
    d->pOkClick(control<TButton>(d, u"pOk"));
    ASSERT_EQ(d->ModalResult(), mrOk);
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(IDLE_time, 30);
    EXPECT_EQ(FILE_idle, 20);
    EXPECT_EQ(ERASE_passes, 5) << "passes are kept to 1..5";
    EXPECT_EQ(str(EXTRA_folder), u"/data/copies");
}

TEST_F(TPermDialogTest, SaveChecksTheName) {
    // The pattern is found inside a longer word ("Ntruman") and in any mix of case ("ntRu"). The
    // accepted name stands last because the check after the loop expects it in the file.
    const std::pair<const char16_t*, int> cases[] = {
        {u"", 318}, {u"John", 345}, {u"John Ntruman", 388}, {u"Jo ntRu", 388}, {u"Mary Ann", 0}};
    for (const auto& [name, id] : cases) {
        SCOPED_TRACE(to_utf8(name));
        TPermDialog* d = show_dialog();
        control<TEdit>(d, u"pName")->SetCaption(name);
        d->pOkClick(control<TButton>(d, u"pOk"));
        EXPECT_EQ(balloon(d), id ? message_text(id) : u"");
        EXPECT_EQ(d->ModalResult(), id ? mrNone : mrOk);
        if (id) {
            EXPECT_EQ(str(profile_namE), u"John Smith") << "a refused name is not the profile's";
        }
        destroy_object(d);
        // Resets only the name in memory; what an accepted Save wrote to the file stays.
        profile_namE = u"John Smith";
    }
    // The variable holds "John Smith" again at this point, so "Mary Ann" can only come from
    // reading the profile anew.
    close_profile();
    ASSERT_TRUE(read_profile());
    EXPECT_EQ(str(profile_namE), u"Mary Ann") << "an accepted name is written to the profile";
}

TEST_F(TPermDialogTest, FirstRunAsksForTheNameAndHidesTheMasterPassword) {
    profile_namE = u"";
    TPermDialog* d = show_dialog(true, false);
    EXPECT_EQ(balloon(d), message_text(318));
    EXPECT_FALSE(control<TButton>(d, u"pMasterPw")->Visible());
    destroy_object(d);
    profile_namE = u"John Smith";
    // The second argument alone also hides the button, even when a name is set and it is not the
    // first run.
    d = show_dialog(false, true);
    EXPECT_FALSE(control<TButton>(d, u"pMasterPw")->Visible());
}

// The name box has the focus once the dialog is on the screen, so what the user types goes
// there: at the first run, whose balloon asks for the name, and from the gear, where it is the
// first box to type into (not the frame around the form); the same after a refused Save.
TEST_F(TPermDialogTest, TheNameBoxHasTheFocusAtTheFirstRunAndFromTheGear) {
    struct TCase {
        const char* what;
        bool first_run;
        bool sample_keys;
    };
    // The second row differs from the first only in the sample pair, which must not change where
    // the focus goes.
    const TCase cases[] = {{"first run", true, false}, {"first run, sample pair", true, true}, {"gear", false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        profile_namE = c.first_run ? u"" : u"John Smith";
        TPermDialog* d = show_dialog(c.first_run, c.sample_keys);
        EXPECT_EQ(d->BalloonShown(), c.first_run);
        // The window system may deliver the focus some time after the dialog is shown, so the test
        // waits for it instead of looking once.
        EXPECT_TRUE(wait_until([d] { return control<TEdit>(d, u"pName")->Focused(); }, 30000))
            << "the name box has no focus";
        // The focus elsewhere (on a box the balloon leaves in view), then a refused Save.
        TWinControl* elsewhere = control<TEdit>(d, u"pExtraFolder")->CanFocus()
                                     ? static_cast<TWinControl*>(control<TEdit>(d, u"pExtraFolder"))
                                     : static_cast<TWinControl*>(control<TEdit>(d, u"pNumPasses"));
        ASSERT_TRUE(elsewhere->CanFocus());
        // The focus has to leave the name box first; otherwise the last check would pass even if a
        // refused Save never moved it.
        elsewhere->SetFocus();
        ASSERT_TRUE(wait_until([elsewhere] { return elsewhere->Focused(); }, 30000));
        // An empty name makes Save fail with the same message in all the cases, including the one
        // opened with a valid name.
        control<TEdit>(d, u"pName")->SetCaption(u"");
        d->pOkClick(control<TButton>(d, u"pOk"));
        EXPECT_EQ(balloon(d), message_text(318));
        EXPECT_TRUE(wait_until([d] { return control<TEdit>(d, u"pName")->Focused(); }, 30000)) << "a refused Save";
        destroy_object(d);
    }
}

TEST_F(TPermDialogTest, CancelPutsTheNameBack) {
    TPermDialog* d = show_dialog();
    // The new name is typed but never saved, so the profile must still hold the old one after
    // Cancel.
    control<TEdit>(d, u"pName")->SetCaption(u"Jane Doe");
    d->pCancelClick(control<TButton>(d, u"pCancel"));
    EXPECT_EQ(d->ModalResult(), mrCancel);
    EXPECT_EQ(str(profile_namE), u"John Smith");
}

TEST_F(TPermDialogTest, Screenshots) {
    // The pictures are taken with real text metrics, so captions have the widths a user would see.
    use_real_metrics();
    IDLE_time = 60;
    FILE_idle = 30;
    TPermDialog* d = show_dialog();
    EXPECT_TRUE(shows(d, {u"Settings:", u"Close if idle for:", u"# of Passes to Erase a File:", u"John Smith",
                          u"When viewing/editing an encrypted file:"}));
    // Above Save the dialog keeps the band its balloons take.
    EXPECT_GT(TBaseFormPeer::floor_band(*d), 0);
    // Without a balloon the band above Save is blank, so its height is added to the 40 passed to
    // the look check.
    expect_finished_look(d, "perm_dialog", (build_folder / "perm_dialog.png").string(), {},
                         40 + TBaseFormPeer::floor_band(*d));
    destroy_object(d);
    profile_namE = u"";
    d = show_dialog(true, true);
    EXPECT_TRUE(shows(d, {u"Settings:", u"Type your full name."}));
    expect_finished_look(d, "perm_dialog_first_run", (build_folder / "perm_dialog_first_run.png").string());
    destroy_object(d);

    // A file time not below the idle time: the balloon at the file row keeps the rows
    // beside it in view.
    IDLE_time = 5;
    FILE_idle = 0;
    d = show_dialog();
    // Equal times of 30 minutes bring up the balloon at the file row, the one that comes close to
    // the edits and the button checked below.
    set_times(d, u"0", u"30", u"0", u"30");
    d->pOkClick(control<TButton>(d, u"pOk"));
    ASSERT_TRUE(d->BalloonShown());
    EXPECT_TRUE(shows(d, {u"Set this to be < the idle time"}));
    // What the balloon reaches goes whole, no half of its caption beside the balloon; what it
    // does not reach stays.
    for (TControl* c : {static_cast<TControl*>(control<TButton>(d, u"pMasterPw")),
                        static_cast<TControl*>(control<TEdit>(d, u"pFileMinute")),
                        static_cast<TControl*>(control<TEdit>(d, u"pFileHour"))})
        EXPECT_EQ(c->Visible(), !d->Overlaps(c)) << to_utf8(c->Name());
    expect_finished_look(d, "perm_dialog_file_time", (build_folder / "perm_dialog_file_time.png").string());
}

} // namespace

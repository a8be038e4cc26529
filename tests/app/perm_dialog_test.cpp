// The settings dialog on the real widgets: what it shows, what Save accepts and refuses.

#include "forms/text/layout_measures.h"
#include "foundation/diag/message_table.h"
#include "platform/vcl/vcl_testing.h"
#include "tests/app/perm_dialog_fixture.h"
#include "tests/forms/shown_texts.h"
#include "tests/support/layout_check.h"

namespace {

using TPermDialogTest = TPermTest;

std::u16string message_text(int id) { return str(emsG[id]); }

void set_times(TPermDialog* d, const char16_t* h, const char16_t* m, const char16_t* fh, const char16_t* fm) {
    d->pHour->SetCaption(h);
    d->pMinute->SetCaption(m);
    d->pFileHour->SetCaption(fh);
    d->pFileMinute->SetCaption(fm);
}

TEST_F(TPermDialogTest, ShowsTheSettingsAndTheTimeRowsInOrder) {
    IDLE_time = 90;
    FILE_idle = 61;
    ERASE_passes = 3;
    EXTRA_folder = u"/data/copies";
    TPermDialog* d = show_dialog();
    EXPECT_EQ(d->Caption(), u"Settings:");
    EXPECT_EQ(d->pOk->Caption(), u"Save");
    EXPECT_TRUE(d->CloseProgIdle->Checked());
    EXPECT_EQ(d->pHour->Caption(), u"1");
    EXPECT_EQ(d->pMinute->Caption(), u"30");
    EXPECT_EQ(d->Hour->Caption(), u"hour");
    EXPECT_EQ(d->Minute->Caption(), u"minutes");
    EXPECT_EQ(d->FileMinute->Caption(), u"minute");
    EXPECT_EQ(d->pNumPasses->Caption(), u"3");
    EXPECT_EQ(d->pExtraFolder->Caption(), u"/data/copies");
    EXPECT_EQ(d->pName->Caption(), u"John Smith");
    EXPECT_TRUE(d->pMasterPw->Visible());
    EXPECT_FALSE(d->BalloonShown());
    // Each row runs left to right with the gaps of the layout.
    EXPECT_EQ(d->pHour->Left(), d->CloseProgIdle->Left() + d->CloseProgIdle->Width() + 2 * OBJ_GAP);
    EXPECT_EQ(d->pMinute->Left(), d->Hour->Left() + d->Hour->Width() + 2 * OBJ_GAP + CHAR_W);
    EXPECT_EQ(d->pFileHour->Left(), d->FileHeading->Left() + d->FileHeading->Width() + 2 * OBJ_GAP);
    EXPECT_EQ(d->FileMinute->Left(), d->pFileMinute->Left() + d->pFileMinute->Width() + 2 * OBJ_GAP);
}

TEST_F(TPermDialogTest, NoIdleCloseLeavesTheBoxesEmpty) {
    IDLE_time = 0;
    TPermDialog* d = show_dialog();
    EXPECT_FALSE(d->CloseProgIdle->Checked());
    EXPECT_EQ(d->pHour->Caption(), u"");
    EXPECT_EQ(d->pMinute->Caption(), u"");
}

TEST_F(TPermDialogTest, TypingSetsTheCheckAndTheLabelsAndUncheckingEmptiesTheBoxes) {
    IDLE_time = 0;
    TPermDialog* d = show_dialog();
    type_text(d->pHour, u"1");
    EXPECT_TRUE(d->CloseProgIdle->Checked());
    EXPECT_EQ(d->Hour->Caption(), u"hour");
    type_text(d->pHour, u"2");
    EXPECT_EQ(d->Hour->Caption(), u"hours");
    d->pMinute->SetCaption(u"1");
    EXPECT_EQ(d->Minute->Caption(), u"minute");
    d->pFileHour->SetCaption(u"1");
    EXPECT_EQ(d->FileHour->Caption(), u"hour");
    d->CloseProgIdle->SetChecked(false);
    EXPECT_EQ(d->pHour->Caption(), u"");
    EXPECT_EQ(d->pMinute->Caption(), u"");
    EXPECT_FALSE(d->CloseProgIdle->Checked());
}

TEST_F(TPermDialogTest, SaveChecksTheTimes) {
    struct TCase {
        const char16_t *hours, *minutes, *file_hours, *file_minutes;
        int balloon; // 0: accepted
        bool at_file_row;
    };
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
        d->pOkClick(d->pOk);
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
    ASSERT_TRUE(save_zelvane_perm());
    TPermDialog* d = show_dialog();
    set_times(d, u"0", u"30", u"0", u"30");
    d->pNumPasses->SetCaption(u"9");
    d->pOkClick(d->pOk);
    EXPECT_EQ(IDLE_time, 30) << "the new idle time stays in memory";
    zelvane_perM.file.Close();
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    EXPECT_EQ(IDLE_time, 5) << "but is not written";

    d->pFileMinute->SetCaption(u"20");
    d->pExtraFolder->SetCaption(u"  /data/copies  ");
    d->pOkClick(d->pOk);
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
    const std::pair<const char16_t*, int> cases[] = {
        {u"", 318}, {u"John", 345}, {u"John Ntruman", 388}, {u"Jo ntRu", 388}, {u"Mary Ann", 0}};
    for (const auto& [name, id] : cases) {
        SCOPED_TRACE(to_utf8(name));
        TPermDialog* d = show_dialog();
        d->pName->SetCaption(name);
        d->pOkClick(d->pOk);
        EXPECT_EQ(balloon(d), id ? message_text(id) : u"");
        EXPECT_EQ(d->ModalResult(), id ? mrNone : mrOk);
        destroy_object(d);
        profile_namE = u"John Smith";
    }
    close_profile();
    ASSERT_TRUE(read_profile());
    EXPECT_EQ(str(profile_namE), u"Mary Ann") << "an accepted name is written to the profile";
}

TEST_F(TPermDialogTest, FirstRunAsksForTheNameAndHidesTheMasterPassword) {
    profile_namE = u"";
    TPermDialog* d = show_dialog(true, false);
    EXPECT_EQ(balloon(d), message_text(318));
    EXPECT_FALSE(d->pMasterPw->Visible());
    destroy_object(d);
    profile_namE = u"John Smith";
    d = show_dialog(false, true);
    EXPECT_FALSE(d->pMasterPw->Visible());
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
    const TCase cases[] = {{"first run", true, false}, {"first run, sample pair", true, true}, {"gear", false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        profile_namE = c.first_run ? u"" : u"John Smith";
        TPermDialog* d = show_dialog(c.first_run, c.sample_keys);
        EXPECT_EQ(d->BalloonShown(), c.first_run);
        EXPECT_TRUE(wait_until([d] { return d->pName->Focused(); }, 30000)) << "the name box has no focus";
        // The focus elsewhere (on a box the balloon leaves in view), then a refused Save.
        TWinControl* elsewhere = d->pExtraFolder->CanFocus() ? static_cast<TWinControl*>(d->pExtraFolder)
                                                             : static_cast<TWinControl*>(d->pNumPasses);
        ASSERT_TRUE(elsewhere->CanFocus());
        elsewhere->SetFocus();
        ASSERT_TRUE(wait_until([elsewhere] { return elsewhere->Focused(); }, 30000));
        d->pName->SetCaption(u"");
        d->pOkClick(d->pOk);
        EXPECT_EQ(balloon(d), message_text(318));
        EXPECT_TRUE(wait_until([d] { return d->pName->Focused(); }, 30000)) << "a refused Save";
        destroy_object(d);
    }
}

TEST_F(TPermDialogTest, CancelPutsTheNameBack) {
    TPermDialog* d = show_dialog();
    d->pName->SetCaption(u"Jane Doe");
    d->pCancelClick(d->pCancel);
    EXPECT_EQ(d->ModalResult(), mrCancel);
    EXPECT_EQ(str(profile_namE), u"John Smith");
}

TEST_F(TPermDialogTest, Screenshots) {
    use_real_metrics();
    IDLE_time = 60;
    FILE_idle = 30;
    TPermDialog* d = show_dialog();
    EXPECT_TRUE(shows(d, {u"Settings:", u"Close if idle for:", u"# of Passes to Erase a File:", u"John Smith",
                          u"When viewing/editing an encrypted file:"}));
    expect_finished_look(d, "perm_dialog", (build_folder / "perm_dialog.png").string());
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
    set_times(d, u"0", u"30", u"0", u"30");
    d->pOkClick(d->pOk);
    ASSERT_TRUE(d->BalloonShown());
    EXPECT_TRUE(shows(d, {u"Set this to be < the idle time"}));
    // What the balloon reaches goes whole, no half of its caption beside the balloon; what it
    // does not reach stays.
    for (TControl* c : {static_cast<TControl*>(d->pMasterPw), static_cast<TControl*>(d->pFileMinute),
                        static_cast<TControl*>(d->pFileHour)})
        EXPECT_EQ(c->Visible(), !d->Overlaps(c)) << to_utf8(c->Name());
    expect_finished_look(d, "perm_dialog_file_time", (build_folder / "perm_dialog_file_time.png").string());
}

} // namespace

#include "app/settings_dialog/perm_dialog.h"

#include <algorithm>
#include <cmath>

#include "app/login/login.h"
#include "forms/base/handler_table.h"
#include "forms/controls/control_values.h"
#include "forms/dialogs/file_dialogs.h"
#include "forms/text/layout_measures.h"
#include "foundation/diag/messages.h"
#include "foundation/numeric/numeric.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tform.h"
#include "records/program/profile.h"
#include "records/program/settings_record.h"

namespace {

// Longest time the two time rows accept, in minutes.
constexpr int MAX_MINUTES = 12 * 60;

constexpr char16_t NEW_MASTER_NOT_SAVED_TEXT[] = u"The new master password cannot be written to the settings file.\n"
                                                 u"Your private keys are now under the new master password:\n"
                                                 u"keep it, and set it again once the settings file can be written.";

void place_right_of(TControl* control, TControl* left, int gap) {
    control->SetLeft(left->Left() + left->Width() + gap);
}

// Lays out one time row: hour box, "hours", minute box, "minutes".
// A caption beside its box keeps twice the layout gap, so the two do not read as one.
void place_time_row(TControl* head, TControl* hours, TControl* hour_label, TControl* minutes, TControl* minute_label) {
    place_right_of(hours, head, 2 * OBJ_GAP);
    place_right_of(hour_label, hours, 2 * OBJ_GAP);
    place_right_of(minutes, hour_label, 2 * OBJ_GAP + CHAR_W);
    place_right_of(minute_label, minutes, 2 * OBJ_GAP);
}

void show_count(TEdit* box, TLabel* label, const char16_t* one, const char16_t* many) {
    label->SetCaption(std::trunc(get_item(box)) == 1 ? one : many);
}

// A box of a time row: empty for 0 when asked, else the number.
void set_time_box(TEdit* box, int value, bool empty_for_zero) {
    if (empty_for_zero)
        box->SetCaption(u"");
    else
        set_item(box, value);
}

} // namespace

TKeyRewrite rewrite_private_key = rewrite_private_key_file;
[[maybe_unused]] const bool rewrite_reset = plat::os::keep_initial(rewrite_private_key);

TPermDialog::TPermDialog(TComponent* owner, bool firstRun, bool sampleKeys)
    : TBlinkMsgDialog(owner), first_run(firstRun), sample_keys(sampleKeys) {}

void TPermDialog::PublishHandlers() {
    TBlinkMsgDialog::PublishHandlers();
    static const THandlerRow<TPermDialog> rows[] = {
        {u"CloseProgIdleClick", &TPermDialog::CloseProgIdleClick},
        {u"pHourChange", &TPermDialog::pHourChange},
        {u"pFileHourChange", &TPermDialog::pFileHourChange},
        {u"pBrowseClick", &TPermDialog::pBrowseClick},
        {u"pMasterPwClick", &TPermDialog::pMasterPwClick},
        {u"pOkClick", &TPermDialog::pOkClick},
        {u"pCancelClick", &TPermDialog::pCancelClick},
    };
    publish_handlers<TPermDialog>(*this, rows);
}

void TPermDialog::Create() {
    TBlinkMsgDialog::Create();
    // Its Save button lies below the rows its balloons make room under: it stays put when a
    // balloon goes, so a second click lands on it.
    keep_balloon_room = true;
    CloseProgIdle = find_component<TCheckBox>(this, u"CloseProgIdle");
    pHour = find_component<TEdit>(this, u"pHour");
    Minute = find_component<TLabel>(this, u"Minute");
    pMasterPw = find_component<TButton>(this, u"pMasterPw");
    Label1 = find_component<TLabel>(this, u"Label1");
    pNumPasses = find_component<TEdit>(this, u"pNumPasses");
    Label2 = find_component<TLabel>(this, u"Label2");
    pName = find_component<TEdit>(this, u"pName");
    Hour = find_component<TLabel>(this, u"Hour");
    pMinute = find_component<TEdit>(this, u"pMinute");
    Label4 = find_component<TLabel>(this, u"Label4");
    pFileHour = find_component<TEdit>(this, u"pFileHour");
    FileHour = find_component<TLabel>(this, u"FileHour");
    pFileMinute = find_component<TEdit>(this, u"pFileMinute");
    FileMinute = find_component<TLabel>(this, u"FileMinute");
    FileHeading = find_component<TLabel>(this, u"FileHeading");
    Label3 = find_component<TLabel>(this, u"Label3");
    pBrowse = find_component<TButton>(this, u"pBrowse");
    pExtraFolder = find_component<TEdit>(this, u"pExtraFolder");
}

void TPermDialog::FormShow(TObject* sender) {
    TBlinkMsgDialog::FormShow(sender);
    // Filling the boxes fires their change handlers, which set the check box and the
    // labels from what the boxes then hold.
    set_time_box(pHour, IDLE_time / 60, IDLE_time <= 0);
    set_time_box(pMinute, IDLE_time % 60, IDLE_time <= 0);
    CloseProgIdle->SetChecked(IDLE_time > 0);
    set_item(pFileHour, FILE_idle / 60);
    set_item(pFileMinute, FILE_idle % 60);
    pHourChange(this);
    pFileHourChange(this);

    CloseProgIdle->Font()->SetSize(Hour->Font()->Size());
    // The labels ahead of the boxes take the width their font gives them; the boxes follow.
    place_right_of(FileHeading, Label4, 2 * OBJ_GAP);
    const int name_right = pName->Left() + pName->Width();
    place_right_of(pNumPasses, Label1, 2 * OBJ_GAP);
    place_right_of(Label2, pNumPasses, 4 * OBJ_GAP);
    place_right_of(pName, Label2, 2 * OBJ_GAP);
    pName->SetWidth(std::max(name_right - pName->Left(), 10 * CHAR_W));
    place_time_row(CloseProgIdle, pHour, Hour, pMinute, Minute);
    place_time_row(FileHeading, pFileHour, FileHour, pFileMinute, FileMinute);

    set_item(pNumPasses, ERASE_passes);
    pExtraFolder->SetCaption(EXTRA_folder.Str_ptr());
    prev_user_name = profile_namE;
    pName->SetCaption(profile_namE.Str_ptr());
    // The name is what the user comes to type: the first run's balloon asks for it, and from
    // the gear the name box is the first box to type into.
    // The balloons of a refused Save, and the first run's: Save stands where they leave it
    // from the start.
    for (const auto& [id, box] : {std::pair<int, TControl*>{313, pHour},
                                  {313, pFileHour},
                                  {391, pFileHour},
                                  {318, pName},
                                  {345, pName},
                                  {388, pName}})
        ReserveBalloonRoom(id, box, pOk);
    if (first_run)
        ShowBalloonFocusInRoom(318, pName);
    else
        SetActiveControl(pName);
    pMasterPw->SetVisible(!first_run && !sample_keys);
}

int TPermDialog::minutes_of(TEdit* hours, TEdit* minutes) {
    return static_cast<int>(std::trunc(get_item(hours) * 60 + get_item(minutes)));
}

void TPermDialog::CloseProgIdleClick(TObject*) {
    // Only the user's uncheck empties the boxes: the check that follows what they hold (a
    // minute box emptied to type another number) leaves the other box as it is.
    if (Ignoring() || CloseProgIdle->Checked())
        return;
    pHour->SetCaption(u"");
    pMinute->SetCaption(u"");
}

void TPermDialog::pHourChange(TObject*) {
    const bool idle = minutes_of(pHour, pMinute) > 0;
    if (CloseProgIdle->Checked() != idle) {
        ++ignore_count;
        CloseProgIdle->SetChecked(idle);
        --ignore_count;
    }
    show_count(pHour, Hour, u"hour", u"hours");
    show_count(pMinute, Minute, u"minute", u"minutes");
}

void TPermDialog::pFileHourChange(TObject*) {
    show_count(pFileHour, FileHour, u"hour", u"hours");
    show_count(pFileMinute, FileMinute, u"minute", u"minutes");
}

void TPermDialog::pBrowseClick(TObject*) {
    TString folder;
    get_string_item(folder, pExtraFolder, false);
    if (choose_folder(folder, u"Pick a folder:", Handle(), false))
        pExtraFolder->SetCaption(folder.Str_ptr());
}

void TPermDialog::pOkClick(TObject*) {
    const int idle = minutes_of(pHour, pMinute);
    if (idle > MAX_MINUTES) {
        ShowBalloonInRoom(313, pHour);
        return;
    }
    const int file = minutes_of(pFileHour, pFileMinute);
    if (file > MAX_MINUTES) {
        ShowBalloonInRoom(313, pFileHour);
        return;
    }
    // A refused time changes nothing: the idle close runs on the time that was saved.
    const int idle_time = idle < 0 ? 0 : idle;
    if (idle_time > 0 && idle_time <= file) {
        ShowBalloonInRoom(391, pFileHour);
        return;
    }
    IDLE_time = idle_time;
    FILE_idle = file < 0 ? 0 : file;
    ERASE_passes = inrange(static_cast<int>(get_item(pNumPasses)), 1, 5);
    get_string_item(EXTRA_folder, pExtraFolder, false);
    (void)save_zelvane_perm(); // the store reports a failed write itself; the choices hold for this run

    // The name, too, is taken only once it passes: a refused one is not the profile's.
    TString name;
    get_string_item(name, pName, false);
    if (name.IsEmpty()) {
        ShowBalloonFocusInRoom(318, pName);
        return;
    }
    if (!name.Contains(u" ")) {
        ShowBalloonFocusInRoom(345, pName);
        return;
    }
    if (name.Contains(u"Ntru", 1)) {
        ShowBalloonFocusInRoom(388, pName);
        return;
    }
    profile_namE = name;
    // The first run's balloon asking for the name has been answered; the key reports that
    // follow would otherwise stand over it.
    BalloonClicked(nullptr);
    save_profile();
    if (sample_keys)
        UpdateKeys();
    else if (profile_namE != prev_user_name)
        RenameKeys();
    SetModalResult(mrOk);
}

void TPermDialog::pCancelClick(TObject* sender) {
    profile_namE = prev_user_name;
    if (sample_keys)
        UpdateKeys();
    TBlinkMsgDialog::pCancelClick(sender);
}

void TPermDialog::pMasterPwClick(TObject*) {
    prev_master_pw = master_pW;
    prev_en_master_pw = EN_master_pw;
    HWND window = nullptr;
    if (!run_login(this, 'P', window)) {
        master_pW = prev_master_pw;
        EN_master_pw = prev_en_master_pw;
        prev_master_pw = u"";
        return;
    }
    UpdateKeys();
    // The private keys are under the new password now: the user must know when the
    // settings still hold the old one.
    if (!save_zelvane_perm())
        info_box(NEW_MASTER_NOT_SAVED_TEXT, this);
}

void TPermDialog::restore_master_pw() {
    master_pW = prev_master_pw;
    EN_master_pw = prev_en_master_pw;
    (void)save_zelvane_perm(); // the store reports a failed write itself; nothing was changed
}

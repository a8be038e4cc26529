/*
 * Lets the user confirm or change one of two stored backup targets, each a drive letter or a
 * folder. The constructor picks the target from num_backupS, FormShow loads the controls from the
 * settings, and the timer handler keeps the drive list current while the form is open. On OK,
 * get_backup_info judges the choice; only its result 0 lets pOkClick store the target, save the
 * settings and close with mrOk. do_backup then finds the target through num_backupS, so that
 * number has to be set before the dialog ends.
 */
#include "app/backup/backup_dialog.h"

#include <algorithm>

#include "app/backup/backup.h"
#include "forms/base/handler_table.h"
#include "forms/controls/control_values.h"
#include "forms/dialogs/file_dialogs.h"
#include "foundation/dates/date_text.h"
#include "foundation/dates/date_time.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"
#include "platform/vcl/text_metrics.h"
#include "records/program/record_layouts.h"
#include "records/program/settings_record.h"

namespace {

TString message(int id) {
    TString text(emsG[id]);
    text.ReplaceAll(u"*PROD", product_NAME.Str_ptr());
    return text;
}

// Changes only a to z, so the '-' that marks a missing drive passes through unchanged.
char upper(char16_t c) { return static_cast<char>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c); }

// The drive letter of a target, '-' for none.
char drive_of(int target) { return BACKUP_drive.Length() >= target ? upper(BACKUP_drive.Str_ptr()[target - 1]) : '-'; }

// BACKUP_drive holds one character for each target, at target - 1. It is padded with '-' first so
// that the index exists: storing F for target 2 in an empty text gives "-F".
void set_drive(int target, char drive) {
    while (BACKUP_drive.Length() < 2)
        BACKUP_drive << u'-';
    BACKUP_drive[target - 1] = static_cast<char16_t>(drive);
}

// Counts drives and folders separately, so a target that has both adds 2.
int targets_set() {
    int n = 0;
    for (int t = 1; t <= 2; ++t)
        n += (drive_of(t) != '-' ? 1 : 0) + (BACKUP_folder[t].IsEmpty() ? 0 : 1);
    return n;
}

// The 0 for a folder without a volume equals no drive letter, so comparing it with the program's
// drive simply fails.
char volume_letter_of(const TString& folder) {
    const auto volume = plat::os::volume_of_path(native_path(folder));
    return volume ? volume->letter : 0;
}

} // namespace

TBackupDialogRun run_backup_dialog = [](TBackupDialog* dialog) { return execute(dialog, true); };
[[maybe_unused]] const bool run_reset = plat::os::keep_initial(run_backup_dialog);

void get_drive_list(TListN<TString>& list, int& index, char current) {
    list.Destroy();
    index = 1;
    const char own = program_drive();
    for (const plat::os::TVolume& volume : plat::os::volume_table()) {
        // check_drive filters volumes by the same two conditions, so the box offers the drives
        // that the backup itself will consider.
        if (volume.letter == own || volume.drive_type <= plat::os::DRIVE_NO_ROOT_DIR)
            continue;
        TString entry(static_cast<char16_t>(volume.letter));
        entry << u": ";
        append_native(entry, volume.label.empty() ? volume.mount_point : volume.label);
        list.Add(entry);
        // Tested after the entry was added, so the count is its 1-based place: with D, E and F
        // listed, 'e' gives 2.
        if (volume.letter == upper(static_cast<char16_t>(current)))
            index = list.Num_ele();
    }
}

void setup_drive_list(TListN<TString>& list, TComboBox* box, char current) {
    TListN<TString> fresh("DriveList");
    int index = 1;
    get_drive_list(fresh, index, current);
    // Equal counts leave the box alone, so the repeated calls from the timer do not disturb the
    // user's selection. The list is compared as well as the box because get_backup_info uses a box
    // row to index the list.
    if (fresh.Num_ele() == box->Items()->Count() && list.Num_ele() == fresh.Num_ele())
        return;
    const bool had = box->Items()->Count() > 0;
    if (had)
        box->SetDroppedDown(false);
    list = fresh;
    box->Items()->Clear();
    for (int i = 1; i <= list.Num_ele(); ++i)
        box->Items()->Add(list[i].Str_ptr());
    // The place is 1-based and the box counts from 0; -1 selects nothing when no drive is left.
    box->SetItemIndex(list.Num_ele() > 0 ? index - 1 : -1);
    if (had && box->Focused())
        box->SetDroppedDown(true);
}

// The typed text is checked first, then the drive it or the box names. The caller's drive and
// folder are written only after the last check, so they keep their values on every result but 0.
int get_backup_info(char& drive, TString& folder, TListN<TString>& drives, TComboBox* box, TEdit* edit) {
    TString text;
    get_string_item(text, edit, false);
    const char own = program_drive();
    // "E:" or "E:/" names a drive.
    const bool drive_text = text.Length() >= 2 && text.Length() <= 3 && text.Str_ptr()[1] == u':' &&
                            (text.Length() == 2 || text.Str_ptr()[2] == u'/');
    if (drive_text) {
        const char letter = upper(text.Str_ptr()[0]);
        // The program's own drive is missing from the list but may still be typed. With C as its
        // own drive and E and F listed, "c:" passes here and "G:" returns 362.
        bool known = letter == own;
        for (int i = 1; i <= drives.Num_ele(); ++i)
            known = known || upper(drives[i].Str_ptr()[0]) == letter;
        if (!known) {
            edit->SetFocus();
            return 362;
        }
    }
    if (!text.IsEmpty() && !drive_text && !is_a_folder(text.Str_ptr()))
        return 363;
    // The backup copies its files out of the current folder, so that folder cannot also be the
    // destination.
    if (!text.IsEmpty() && !drive_text && plat::os::same_file(native_path(text), plat::os::current_folder())) {
        edit->SetFocus();
        return 364;
    }
    // The shortened path goes back into the edit and the dialog stays open, so the user sees what
    // is left of it and has to press OK again.
    if (text.Length() > PATH_WIDTH) {
        info_box(emsG[365].Str_ptr(), nullptr);
        text.Truncate(PATH_WIDTH);
        edit->SetCaption(text.Str_ptr());
        return -1;
    }
    char chosen = '-';
    if (box->ItemIndex() >= 0 && box->ItemIndex() < drives.Num_ele())
        chosen = upper(drives[box->ItemIndex() + 1].Str_ptr()[0]);
    // A typed drive wins over the selected row. The folder is emptied because check_backup looks
    // at the drive only when there is no folder: "e:/" with D selected gives drive E and no
    // folder.
    if (drive_text) {
        chosen = upper(text.Str_ptr()[0]);
        text = u"";
    }
    const bool own_drive = chosen == own || (!text.IsEmpty() && volume_letter_of(text) == own);
    // The flag is set along with the warning, so the first OK only warns and a second OK with the
    // same choice goes through. The targets counted are the stored ones, not the choice being
    // checked.
    if (own_drive && !external_showN && targets_set() < 2) {
        external_showN = true;
        info_box(emsG[366].Str_ptr(), nullptr);
        return -1;
    }
    drive = chosen;
    folder = text;
    return 0;
}

TBackupDialog::TBackupDialog(TComponent* owner, TString& changed) : TBlinkMsgDialog(owner), changed_what(changed) {
    // 0 leads to target 1, 1 to target 2, and 2 back to target 1.
    target = num_backupS == 2 ? 1 : num_backupS + 1;
}

void TBackupDialog::PublishHandlers() {
    TBlinkMsgDialog::PublishHandlers();
    static const THandlerRow<TBackupDialog> rows[] = {
        {u"pFolderDateClick", &TBackupDialog::pFolderDateClick},
        {u"pBackupDriveDXChange", &TBackupDialog::pBackupDriveDXChange},
        {u"pFolderChange", &TBackupDialog::pFolderChange},
        {u"pFolderClick", &TBackupDialog::pFolderClick},
        {u"pDriveTimerTimer", &TBackupDialog::pDriveTimerTimer},
        {u"pOkClick", &TBackupDialog::pOkClick},
    };
    publish_handlers<TBackupDialog>(*this, rows);
}

void TBackupDialog::Create() {
    TBlinkMsgDialog::Create();
    pBackupMsg = find_component<TLabel>(this, u"pBackupMsg");
    DriveLabel = find_component<TLabel>(this, u"DriveLabel");
    pBackupDriveDX = find_component<TComboBox>(this, u"pBackupDriveDX");
    pFolderDate = find_component<TCheckBox>(this, u"pFolderDate");
    pFolderDateCont = find_component<TLabel>(this, u"pFolderDateCont");
    FolderLabel = find_component<TLabel>(this, u"FolderLabel");
    pFolder = find_component<TEdit>(this, u"pFolder");
    pBrowse = find_component<TButton>(this, u"pBrowse");
    pDontExit = find_component<TButton>(this, u"pDontExit");
    pDriveTimer = find_component<TTimer>(this, u"pDriveTimer");
}

void TBackupDialog::FormShow(TObject* sender) {
    TBlinkMsgDialog::FormShow(sender);
    SetCaption(emsG[367].Str_ptr());
    // The text is empty when do_backup did not look for changed files: the backup was asked for,
    // none was made before, or this is the second target.
    if (changed_what.IsEmpty()) {
        pOk->SetCaption(u"Backup data files");
        pDontExit->SetVisible(false);
        pCancel->SetCaption(u"Don't backup");
        // Two short captions: the buttons are one size, the second keeping its right edge.
        pCancel->SetBounds(pCancel->Left() + pCancel->Width() - pOk->Width(), pCancel->Top(), pOk->Width(),
                           pOk->Height());
    }
    // The check box's caption runs on in the label under it, in the same font.
    pFolderDateCont->Font()->Assign(*pFolderDate->Font());
    setup_drive_list(drive_list, pBackupDriveDX, drive_of(target));
    // setup_drive_list falls back to the first row when it does not find the letter. Without a
    // stored drive that row is deselected, or OK would take a drive nobody chose.
    if (drive_of(target) == '-')
        pBackupDriveDX->SetItemIndex(-1);
    ShowDriveState();
    pFolder->SetCaption(BACKUP_folder[target].Str_ptr());
    pFolderDate->SetChecked(FOLDER_date);
    pFolderDateClick(this);
    FitToExplanation();
}

TString TBackupDialog::Explanation(bool dated) const {
    TString text;
    if (!changed_what.IsEmpty()) {
        TString what(emsG[372]);
        what.Replace(u"*WHAT", changed_what.Str_ptr());
        text << what;
    }
    if (LAST_backup > 0) {
        const int32_t today = TDateNTime().GetYmd();
        // Dates are single numbers such as 20240305, so one comparison tells whether the last
        // backup was made today; 0 means there is no backup to mention.
        if (static_cast<int32_t>(LAST_backup) == today) {
            text << emsG[368] << emsG[dated ? 374 : 373];
        } else {
            text << emsG[369];
            int32_t last = LAST_backup;
            append_date(text, last, true, false, false, false);
        }
    }
    // The question's blank lines part it from what goes before; with nothing before, they
    // would only push it down.
    const char16_t* question = emsG[370].Str_ptr();
    while (text.IsEmpty() && *question == u'\n')
        ++question;
    text << question;
    return text;
}

namespace {

// The height a word-wrapped label needs for a text.
int wrapped_height(TLabel* label, const TString& text) {
    // At least 1, because the width is divided by below.
    const int room = std::max(1, label->Width());
    int lines = 0;
    std::u16string_view rest(text.Str_ptr());
    while (true) {
        const size_t end = rest.find(u'\n');
        const int wide = text_metrics().TextExtent(*label->Font(), rest.substr(0, end)).cx;
        // Rounds up to whole lines: a text 250 wide in a room of 100 takes (250 + 99) / 100 = 3.
        // An empty line would come to 0 and is counted as 1.
        lines += std::max(1, (wide + room - 1) / room);
        if (end == std::u16string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return lines * text_metrics().LineSpacing(*label->Font()) + 2;
}

} // namespace

void TBackupDialog::FitToExplanation() {
    // As tall as the longer of its texts, so a click on the box moves nothing.
    pBackupMsg->SetHeight(
        std::max(wrapped_height(pBackupMsg, Explanation(false)), wrapped_height(pBackupMsg, Explanation(true))));
    // Leaves the same gap below the label as above it: a top of 8 and a height of 60 put the first
    // choice at 76.
    const int begin = pBackupMsg->Top() * 2 + pBackupMsg->Height();
    const int first = std::min(DriveLabel->Top(), pBackupDriveDX->Top());
    // Positive moves the choices up, negative moves them down. Once they are in place the shift is
    // 0, so calling this again with the same texts changes nothing.
    const int shift = first - begin;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c != pBackupMsg && c->Top() >= first)
            c->SetTop(c->Top() - shift);
    }
    // Comes after the loop because it relies on the button's new position.
    SetClientHeight(pOk->Top() + pOk->Height() + pOk->Height() / 3);
}

void TBackupDialog::ShowDriveState() {
    const bool none = pBackupDriveDX->Items()->Count() == 0;
    pBackupDriveDX->SetTextHint(none ? u"No other drive: plug in a memory stick" : u"");
}

void TBackupDialog::pFolderDateClick(TObject*) {
    pBackupMsg->SetCaption(Explanation(pFolderDate->Checked()).Str_ptr());
}

void TBackupDialog::pBackupDriveDXChange(TObject*) {
    pFolder->SetCaption(u"");
    BlinkMsg(u"");
}

void TBackupDialog::pFolderChange(TObject*) {
    // Only a folder with text clears the drive. Choosing a drive empties the folder, and without
    // this test that change could wipe out the selection just made.
    if (!pFolder->Caption().empty())
        pBackupDriveDX->SetItemIndex(-1);
    BlinkMsg(u"");
}

void TBackupDialog::pFolderClick(TObject* sender) {
    BlinkMsg(u"");
    // Raised only while the folder chooser is open and lowered again whether or not a folder was
    // chosen, so the two steps must stay paired.
    ++ignore_count;
    TString folder;
    get_string_item(folder, pFolder, false);
    if (choose_folder(folder, u"Choose a folder to backup to:", Handle(), false))
        pFolder->SetCaption(folder.Str_ptr());
    --ignore_count;
    if (sender == pFolder)
        pFolder->SetFocus();
}

void TBackupDialog::pDriveTimerTimer(TObject*) {
    if (Ignoring())
        return;
    // Stopped during the refill so that no further tick arrives in the middle of it.
    pDriveTimer->SetEnabled(false);
    setup_drive_list(drive_list, pBackupDriveDX, drive_of(target));
    ShowDriveState();
    pDriveTimer->SetEnabled(true);
}

void TBackupDialog::pOkClick(TObject*) {
    char drive = '-';
    TString folder;
    const int r = get_backup_info(drive, folder, drive_list, pBackupDriveDX, pFolder);
    if (r > 0)
        BlinkMsg(message(r).Str_ptr());
    // -1 ends here too, without a blinking message, since get_backup_info has already shown a box.
    if (r != 0)
        return;
    FOLDER_date = pFolderDate->Checked();
    set_drive(target, drive);
    BACKUP_folder[target] = folder;
    // The choice is stored before this comparison, which reads both targets from the settings. If
    // both are drive E without a folder, the second is cleared, BACKUP_drive becomes "E-" and the
    // backup runs as target 1.
    if (target == 2) {
        const bool same_drive = drive_of(1) == drive_of(2);
        const bool same_folder = BACKUP_folder[1] == BACKUP_folder[2] ||
                                 (!folder.IsEmpty() && !BACKUP_folder[1].IsEmpty() &&
                                  plat::os::same_file(native_path(BACKUP_folder[1]), native_path(folder)));
        if (same_drive && same_folder) {
            target = 1;
            set_drive(2, '-');
            BACKUP_folder[2] = u"";
        }
    }
    num_backupS = target;
    (void)save_zelvane_perm(); // the store reports a failed write itself; the choice holds for this run
    SetModalResult(mrOk);
}

#include "app/backup/backup.h"

#include <vector>

#include "app/backup/backup_dialog.h"
#include "app/backup/create_folder.h"
#include "forms/progress/progress_window.h"
#include "foundation/dates/date_time.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/file_ops.h"
#include "platform/os/last_error.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"
#include "platform/vcl/tapplication.h"
#include "records/copy/file_copy.h"
#include "records/program/profile.h"
#include "records/program/settings_record.h"

int num_backupS = 0;
bool external_showN = false;
[[maybe_unused]] const bool counters_reset = plat::os::keep_initial(num_backupS, external_showN);

namespace {

void cannot_create(const TString& path, const std::string& why) {
    TString text(emsG[381]);
    text << path;
    append_reason(text, why);
    info_box(text.Str_ptr(), nullptr);
}

void two_digits(TString& text, int n) { text << (n < 10 ? u"0" : u"") << n; }

// The dated folder's suffix for the try: "", a .. z, z2, z3, ...
TString suffix(int attempt) {
    TString s;
    if (attempt == 0)
        return s;
    if (attempt <= 26)
        return TString(static_cast<char16_t>(u'a' + attempt - 1));
    s << u"z" << (attempt - 25);
    return s;
}

void drop_trailing_slash(TString& path) {
    while (path.Length() > 1 && path.Str_ptr()[path.Length() - 1] == u'/')
        path.Truncate(path.Length() - 1);
}

// The drive's status line for the boxes of check_drive.
void status_lines(TString& text, const std::vector<char>& drives, const std::vector<TString>& status) {
    text << u"\n\nThe status of all drives is:";
    for (size_t i = 0; i < drives.size(); ++i)
        text << u"\n" << static_cast<char16_t>(drives[i]) << u":    " << status[i];
}

bool backup_name(const TString& name) {
    TString copy(name);
    return name.Contains(u".PHF", 1) || name.Contains(u".BKEY", 1) || name.Contains(u"_VKEY.ZVE", 1) || is_setup(copy);
}

} // namespace

char program_drive() {
    const auto volume = plat::os::volume_of_path(plat::os::current_folder());
    return volume ? volume->letter : 'C';
}

bool is_removable(const char16_t* path) {
    const auto volume = plat::os::volume_of_path(native_path(path));
    return volume && (volume->drive_type == plat::os::DRIVE_REMOVABLE || volume->drive_type == plat::os::DRIVE_CDROM);
}

char check_drive(char drive, TBaseForm* main) {
    std::vector<char> drives;
    const char own = program_drive();
    for (const plat::os::TVolume& volume : plat::os::volume_table())
        if (volume.letter != own && volume.drive_type > plat::os::DRIVE_NO_ROOT_DIR)
            drives.push_back(volume.letter);
    // A stick that is not plugged in has no volume: its letter is still the one asked for.
    size_t start = 0;
    bool listed = false;
    for (size_t i = 0; i < drives.size(); ++i)
        if (drives[i] == drive) {
            start = i;
            listed = true;
        }
    if (!listed && drive >= 'A') {
        drives.insert(drives.begin(), drive);
        start = 0;
    }
    for (;;) {
        std::vector<TString> status(drives.size());
        for (size_t k = 0; k < drives.size(); ++k) {
            const size_t i = (start + k) % drives.size();
            const int sn = volume_sn(drives[i], nullptr);
            if (sn < 0) {
                status[i] = sn == -2                                      ? u"Unformatted"
                            : sn == -1 || (!listed && drives[i] == drive) ? u"No Disk"
                                                                          : u"Unknown";
                continue;
            }
            if (drives[i] == drive)
                return drive;
            status[i] = u"OK";
            TString text(emsG[375]);
            text.Replace(u"(*:)",
                         (TString(u"(") << static_cast<char16_t>(drive < 'A' ? '?' : drive) << u":)").Str_ptr());
            text << static_cast<char16_t>(drives[i]) << u": ?";
            status_lines(text, drives, status);
            const short answer = msg_box(main ? main->Handle() : nullptr, text.Str_ptr(), emsG[376].Str_ptr(),
                                         mb::YESNOCANCEL | mb::ICONSTOP);
            if (answer == mb::IDYES)
                return drives[i];
            if (answer != mb::IDNO)
                return ' ';
        }
        const bool no_disk = !drives.empty() && status[start] == u"No Disk";
        TString text(emsG[no_disk ? 377 : 386]);
        if (drive < 'A')
            text << u"A: or B:";
        else
            text << static_cast<char16_t>(drive) << u":";
        status_lines(text, drives, status);
        if (msg_box(main ? main->Handle() : nullptr, text.Str_ptr(), emsG[379].Str_ptr(),
                    mb::OKCANCEL | mb::ICONSTOP) != mb::IDOK)
            return ' ';
    }
}

bool check_backup(TString& dest, char drive, TString& folder, TBaseForm* main) {
    if (!folder.IsEmpty()) {
        std::string why;
        const char made = create_folder(folder.Str_ptr(), &why);
        if (made == '?') {
            cannot_create(folder, why);
            return false;
        }
        if (made == 'E' && path_wp(folder.Str_ptr())) {
            TString text(emsG[382]);
            text << folder << emsG[383];
            info_box(text.Str_ptr(), nullptr);
            return false;
        }
        dest = folder;
    } else {
        const char letter = check_drive(drive, main);
        if (letter < 'A')
            return false;
        const auto volume = plat::os::volume_of_letter(letter);
        if (!volume)
            return false;
        dest = u"";
        append_native(dest, volume->root);
    }
    drop_trailing_slash(dest);
    if (FOLDER_date) {
        const TDateNTime now;
        const int32_t ymd = now.GetYmd();
        TString base(dest);
        base << u"/" << (dest.Contains(product_NAME.Str_ptr(), 1) ? TString(u"Data") : product_NAME) << u"-"
             << ymd / 10000 << u"-";
        two_digits(base, ymd / 100 % 100);
        base << u"-";
        two_digits(base, ymd % 100);
        for (int attempt = 0;; ++attempt) {
            TString dated(base);
            dated << suffix(attempt);
            std::string why;
            const char made = create_folder(dated.Str_ptr(), &why);
            if (made == 'Y') {
                dest = dated;
                break;
            }
            if (made == '?') {
                cannot_create(dated, why);
                return false;
            }
        }
    }
    dest << u"/";
    return true;
}

bool backup_file(const char16_t* dest, const char16_t* name, TBaseForm* main) {
    TString text(u"Backing up:\n");
    text << name;
    show_progress_msg(text.Str_ptr(), MIN_VISIBLE, true, main);
    TString to(dest);
    to << name;
    // The copy holds keys or records: it is the user's alone, whatever the creation mask.
    if (!copy_file(to.Str_ptr(), name, nullptr, nullptr, 0600))
        return false;
    did_archive(name, false);
    return true;
}

namespace {

// Which kind of file changed since the last backup, as the dialog names it; false when none did.
bool what_changed(TString& changed) {
    if (file_archive(u"*.bkey"))
        changed = u"public key";
    else if (file_archive(u"*_vkey.zve"))
        changed = u"private key";
    else if (file_archive(u"*.phf"))
        changed = u"setting";
    else
        return false;
    return true;
}

// The target in use, checked and made ready; false when the user gave up.
bool backup_destination(TString& dest, TBaseForm* main) {
    const int t = num_backupS;
    TString folder(BACKUP_folder[t]);
    const char drive = BACKUP_drive.Length() >= t ? static_cast<char>(BACKUP_drive.Str_ptr()[t - 1]) : '-';
    return check_backup(dest, drive, folder, main);
}

struct TBackupMarks {
    TLong last_backup;
    bool keys_backed_up;
};

// The settings go into the backup saying it was made; the records are closed for the copy.
TBackupMarks mark_backed_up() {
    const TBackupMarks previous{LAST_backup, KEYS_backed_up};
    LAST_backup = TDateNTime().GetYmd();
    KEYS_backed_up = true;
    // The store reports a failed write itself; the backup below copies the file as it is.
    (void)save_zelvane_perm();
    zelvane_perM.file.Close();
    profilE.Close();
    return previous;
}

// The backup did not happen: neither its date nor the permission it grants stand.
void unmark_backed_up(const TBackupMarks& previous) {
    LAST_backup = previous.last_backup;
    KEYS_backed_up = previous.keys_backed_up;
    (void)save_zelvane_perm(); // the store reports a failed write itself
}

// Every key and record file of the working folder, and the installer packages but onto a
// floppy; false at the first copy that fails, and when the folder could not be read: a backup
// without the files it did not see would pass for a whole one.
bool copy_backup_files(const TString& dest, TBaseForm* main) {
    std::vector<TString> names;
    TString found;
    while (file_search(found, u"*.*", false))
        names.push_back(found);
    if (!file_search_failure().IsEmpty()) {
        TString text(u"Nothing was backed up: the program's folder could not be read.\n   ");
        text << file_search_failure();
        info_box(text.Str_ptr(), main);
        return false;
    }
    const bool floppy = dest.Str_ptr()[0] == u'A' || dest.Str_ptr()[0] == u'B';
    for (const TString& name : names) {
        TString copy(name);
        if (!backup_name(name) || (is_setup(copy) && floppy && !name.Contains(u".PHF", 1)))
            continue;
        if (!backup_file(dest.Str_ptr(), name.Str_ptr(), main))
            return false;
    }
    return true;
}

void report_backup(const TString& dest, TBaseForm* main) {
    TString text(emsG[384]);
    text << dest;
    if (is_removable(dest.Str_ptr()))
        text << emsG[385];
    info_box(text.Str_ptr(), main);
}

} // namespace

char do_backup(TBaseForm* main, int which) {
    TString changed;
    if (which == 0 && LAST_backup != 0 && num_backupS == 0 && !what_changed(changed))
        return 'N';
    const int result = run_backup_dialog(create_form<TBackupDialog>(main, changed));
    if (result == mrCancel)
        return 'N';
    if (result != mrOk)
        return 'E';

    Application->ProcessMessages();
    show_hourglass();
    TString dest;
    if (!backup_destination(dest, main)) {
        remove_hourglass();
        return 'E';
    }
    const TBackupMarks previous = mark_backed_up();
    const bool copied = copy_backup_files(dest, main);
    // Read again however the copy went: the program never goes on with them closed.
    read_perm();
    read_profile();
    end_progress_msg();
    remove_hourglass();
    if (!copied) {
        unmark_backed_up(previous);
        return 'E';
    }
    report_backup(dest, main);
    return 'Y';
}

bool backup_on_close(TBaseForm* main) {
    num_backupS = 0;
    const char first = do_backup(main, 0);
    if (first == 'E')
        return false;
    if (first != 'Y')
        return true;
    const bool second =
        (BACKUP_drive.Length() >= 2 && BACKUP_drive.Str_ptr()[1] != u'-') || !BACKUP_folder[2].IsEmpty();
    if (!second)
        return true;
    if (num_backupS != 1) {
        TString text(u"num_backupS != ");
        text << num_backupS << u" but should = 1";
        debug_msg(text.Str_ptr(), 1);
        num_backupS = 1;
    }
    const char again = do_backup(main, 0);
    if (again == 'N') {
        while (BACKUP_drive.Length() < 2)
            BACKUP_drive << u'-';
        BACKUP_drive[1] = u'-';
        BACKUP_folder[2] = u"";
        // The store reports a failed write itself; the target is asked for again next time.
        (void)save_zelvane_perm();
        (void)no_perm_backup();
    }
    return again != 'E';
}

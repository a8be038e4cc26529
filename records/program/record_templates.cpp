// The start records of a new program folder.

#include "records/program/record_templates.h"
#include "records/program/folder_path.h"

#include "foundation/dates/date_time.h"
#include "foundation/diag/failure.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "records/physical_file.h"
#include "records/program/settings_record.h"

namespace {

// A shrunk list keeps its old values for the next stretch: clear them first.
template <class T> void empty_list(TListN<T>& list, const T& blank) {
    for (int i = 1; i <= list.Num_ele(); ++i)
        list[i] = blank;
    list.Stretch(0, 1);
}

} // namespace

void reset_settings_vars() {
    empty_list(VERSE_order, 0);
    EN_master_pw = u"";
    ENCRYPT_type = 0;
    OVER_write = OVER_write_zve = RANDOM_fname = RANDOM_dir_name = false;
    IDLE_time = FILE_idle = ERASE_passes = 0;
    LAST_backup = 0;
    BACKUP_drive = u"";
    empty_list(BACKUP_folder, TString());
    FOLDER_date = KEYS_backed_up = false;
    OPEN_file = ORIGINAL_path = PW_bkey = TEMP_file = EXTRA_folder = u"";
    START_view = 0;
    RE_type = 0;
}

bool write_settings_record(TString& path, std::span<const TFieldSpec> layout, const char* version) {
    Tzelvane_perM maker;
    if (!create_record_file(maker.file, path, layout))
        return false;
    maker.VERSION_NUM = static_cast<float>(TString(version).Get_num());
    // The layout was made just above from the same field list, so every binding finds its
    // field; a missing one would be reported by the record layer itself.
    (void)maker.file.LinkVar(maker.VERSION_NUM, "VERSION_NUM", NO_SCREEN_FIELD);
    (void)maker.LinkVars(0);
    // The bindings sized the lists; clear everything they and the others hold.
    reset_settings_vars();
    VERSE_order.Stretch(VERSE_ORDER_ELEMENTS, 1);
    BACKUP_folder.Stretch(2, 1);
    // No master password yet: the first login chooses it. The verse cursor 0 asks for a
    // new order at the first start; neither backup target is assumed.
    ENCRYPT_type = 'S';
    IDLE_time = DEFAULT_IDLE_TIME;
    FILE_idle = DEFAULT_FILE_IDLE;
    ERASE_passes = DEFAULT_ERASE_PASSES;
    BACKUP_drive = u"--";
    RE_type = ' ';
    const bool ok = maker.file.Write();
    maker.file.Close();
    return ok;
}

bool write_profile_record(TString& path) {
    TPhysicalFile file;
    if (!create_record_file(file, path, profile_layout()))
        return false;
    const bool ok = file.Write();
    file.Close();
    return ok;
}

bool write_history_record(TString& path) {
    TPhysicalFile file;
    if (!create_record_file(file, path, history_layout()))
        return false;
    // The entry of the key pair carries the day it was written, as every later entry does.
    const TDateNTime now;
    TLong date = now.GetYmd();
    int time = now.GetHM();
    TString action(u"KA");
    TString where(u"Ntru");
    TString key(u"Ntru");
    const bool bound = file.LinkVar(date, "DATE", NO_SCREEN_FIELD) && file.LinkVar(time, "TIME", NO_SCREEN_FIELD) &&
                       file.LinkVar(action, "ACTION", NO_SCREEN_FIELD, nullptr, nullptr) &&
                       file.LinkVar(where, "PATH", NO_SCREEN_FIELD, nullptr, nullptr) &&
                       file.LinkVar(key, "KEY", NO_SCREEN_FIELD, nullptr, nullptr);
    const bool ok = bound && file.Write();
    file.Close();
    return ok;
}

namespace {

// 'Y' written, 'N' already there, 'X' failed.
char write_absent(const TString& folder, const char16_t* name, bool (*writer)(TString&), TString& error) {
    TString target = in_folder(folder, name);
    TString found(target), why;
    const char there = find_case_blind(found, &why);
    // Not known to be absent: a second record beside one of another letter case would be read
    // in its place.
    if (there == 'E') {
        error = u"Cannot look for the record file: ";
        error << target << u"\n   " << why;
        return 'X';
    }
    if (there != 'N')
        return 'N';
    TString fresh(target);
    fresh << u".new";
    const std::string native_fresh = native_path(fresh);
    (void)plat::os::remove_file(native_fresh); // a leftover of a failed run, usually absent
    // Made private under its work name, so that the record is never readable by others.
    plat::os::TOsResult made = plat::os::make_private_file(native_fresh);
    const bool written = made && writer(fresh);
    // Moved in only when complete, and never over a file that appeared meanwhile.
    plat::os::TOsResult moved;
    if (written) {
        moved = plat::os::rename_no_replace(native_fresh, native_path(target));
        if (moved)
            return 'Y';
    }
    (void)plat::os::remove_file(native_fresh); // never the target itself; the error says what failed
    error = u"Cannot write the record file: ";
    error << target;
    append_reason(error, !made ? made.message : moved.message);
    return 'X';
}

bool write_settings_template(TString& path) { return write_settings_record(path, settings_layout(), "1.05"); }

} // namespace

int write_record_templates(const TString& folder, TString& error) {
    struct TTemplate {
        const char16_t* name;
        bool (*writer)(TString&);
    };
    const TTemplate templates[] = {
        {u"Zelvane.phf", write_settings_template},
        {u"Profile.phf", write_profile_record},
        {u"History.phf", write_history_record},
    };
    int written = 0;
    for (const TTemplate& t : templates) {
        const char r = write_absent(folder, t.name, t.writer, error);
        if (r == 'X')
            return -1;
        written += r == 'Y' ? 1 : 0;
    }
    return written;
}

// The settings record: binding, reading, writing and the stored password form.

#include "records/program/settings_record.h"

#include "crypto/scrambler/settings_scrambler.h"
#include "foundation/build_variant.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "platform/os/state_resets.h"

Tzelvane_perM zelvane_perM;
[[maybe_unused]] const bool file_reset = plat::os::add_state_reset([] { zelvane_perM.file.Close(); });

Tzelvane_perM::Tzelvane_perM() {
    expected_version = PROG_version();
    strict = true;
    server_folder = &dummy_serveR;
}

bool Tzelvane_perM::LinkVars(TLinkAction /*action*/) {
    TPhysicalFile& f = file;
    TControl* const none = NO_SCREEN_FIELD;
    // The order is the record's field order; the first failure ends the binding, so the
    // store can tell which field was missing.
    return f.LinkVar(VERSE_order, "VERSE_ORDER", none) &&
           f.LinkVar(EN_master_pw, "EN_MASTER_PW", none, nullptr, nullptr) &&
           f.LinkVar(ENCRYPT_type, "ENCRYPT_TYPE", none, nullptr) && f.LinkVar(OVER_write, "OVER_WRITE", none) &&
           f.LinkVar(OVER_write_zve, "O_W_ZVE", none) && f.LinkVar(RANDOM_fname, "ENCRYPT_FNAM", none) &&
           f.LinkVar(RANDOM_dir_name, "ENCRYPT_DNAM", none) && f.LinkVar(IDLE_time, "IDLE_TIME", none) &&
           f.LinkVar(FILE_idle, "FILE_IDLE", none) && f.LinkVar(ERASE_passes, "ERASE_PASSES", none) &&
           f.LinkVar(LAST_backup, "LAST_BACKUP", none) &&
           f.LinkVar(BACKUP_drive, "BACKUP_DRIVE", none, nullptr, nullptr) &&
           f.LinkVar(BACKUP_folder, "BACKUP_FOLDR", none) && f.LinkVar(FOLDER_date, "FOLDER_DATE", none) &&
           f.LinkVar(KEYS_backed_up, "KEYSBACKEDUP", none) &&
           f.LinkVar(OPEN_file, "OPEN_FILE", none, nullptr, nullptr) &&
           f.LinkVar(ORIGINAL_path, "ORIGINALPATH", none, nullptr, nullptr) &&
           f.LinkVar(START_view, "START_VIEW", none) && f.LinkVar(RE_type, "RE_TYPE", none, nullptr) &&
           f.LinkVar(PW_bkey, "PW_BKEY", none, nullptr, nullptr) &&
           f.LinkVar(TEMP_file, "TEMP_FILE", none, nullptr, nullptr) &&
           f.LinkVar(EXTRA_folder, "EXTRA_FOLDER", none, nullptr, nullptr);
}

const char* PROG_version() { return is_installer_build() ? "1.04" : "1.05"; }

bool read_perm() {
    // The build variant is chosen at start, after this object was built.
    zelvane_perM.expected_version = PROG_version();
    if (!zelvane_perM.Read(exe_namE.Str_ptr(), 0, true))
        return false;
    setup_perm(exe_namE.Str_ptr());
    return true;
}

namespace {

// Whether the user has been told this run that the settings cannot be kept here.
bool told_read_onlY = false;
[[maybe_unused]] const bool told_reset = plat::os::keep_initial(told_read_onlY);

// A program started from temporary space keeps its settings there read-only: they would go
// with the folder whenever the desktop clears it. The user learns that once, in words, with
// where to start the program instead, and the writes that follow fail without a word more;
// a write whose failure ends what the user does says so again, with what it ends (ENDS).
bool read_only_in_temp_space(const char16_t* ends) {
    if (zelvane_perM.file.FileMode() != input_modE || !in_temp_folder(zelvane_perM.file.Name()))
        return false;
    if (told_read_onlY && !ends)
        return true;
    told_read_onlY = true;
    TString folder;
    get_dir(folder, zelvane_perM.file.Name().Str_ptr());
    TString text(u"Data Zelvane was started from a folder in temporary space:\n   ");
    text << folder
         << u"\nIts settings there are read-only: a new master password, the idle time and the other"
            u" settings are not saved.\nCopy the program's folder to a folder outside temporary space"
            u" (in your home folder, say) and start it from there.";
    if (ends)
        text << u"\n" << ends;
    info_box(text.Str_ptr(), nullptr);
    return true;
}

} // namespace

bool save_zelvane_perm(const char16_t* ends) {
    if (read_only_in_temp_space(ends))
        return false;
    return zelvane_perM.Save();
}

bool no_perm_backup() {
    TString name(zelvane_perM.file.Name());
    zelvane_perM.file.Close();
    did_archive(name.Str_ptr(), true);
    return read_perm();
}

void setup_perm(const char16_t* programPath) { setup_perm(perm_namE, programPath, PERM_NAME_CAPACITY); }

void encode_pw(TString& out, TString& plain) {
    TString scrambled(plain);
    if (scrambled.Str_ptr())
        encode(scrambled.Str_ptr(), 0);
    out = u"(";
    out << scrambled << u")";
}

void decode_pw(TString& out, TString& stored) {
    out = u"";
    if (stored.Length() < 2)
        return;
    out.Copy(stored.Str_ptr() + 1, stored.Length() - 2);
    if (out.Str_ptr())
        decode(out.Str_ptr(), 0);
}

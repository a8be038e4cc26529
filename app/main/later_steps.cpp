#include "app/main/later_steps.h"

#include "app/about/about_dialog.h"
#include "app/backup/backup.h"
#include "app/decrypt/decrypt_dialog.h"
#include "app/encrypt/create_keys_dialog.h"
#include "app/encrypt/encrypt_dialog.h"
#include "app/main/main_form.h"
#include "app/settings_dialog/perm_dialog.h"
#include "app/view_edit/view_edit.h"
#include "foundation/files/file_utils.h"
#include "platform/vcl/tform.h"
#include "records/program/sample_pair.h"

void run_encrypt_dialog(TZVMainForm* owner, char kind) { execute(create_form<TEncryptDialog>(owner, kind), true); }
void run_decrypt_dialog(TZVMainForm* owner, char kind) { execute(create_form<TDecryptDialog>(owner, kind), true); }
void run_key_pair_dialog(TZVMainForm* owner) { execute(create_form<TCreateKeysDialog>(owner), true); }
void run_about_dialog(TZVMainForm* owner, const char16_t* title, const char16_t* first_year) {
    execute(create_form<TAboutDialog>(owner, title, first_year), true);
}
void run_settings_dialog(TZVMainForm* owner, bool first_run, bool sample_key) {
    // Once the sample pair became the user's, its files are gone: a second Save in the same
    // run must not look for them again.
    const bool sample_left = sample_key && (file_exists(SAMPLE_BKEY) || file_exists(SAMPLE_VKEY));
    execute(create_form<TPermDialog>(owner, first_run, sample_left), true);
}
void run_sample_key_update(TZVMainForm* owner) {
    // Never shown: the dialog only gives the sample pair the user's key names.
    auto* dialog = create_form<TPermDialog>(owner, false, true);
    dialog->UpdateKeys();
    dialog->Free();
}
void run_backup_link(TZVMainForm* owner) {
    // Each use moves on to the next target: 1, 2, 1, ...
    (void)do_backup(owner, 1); // the backup tells the user of its own outcome
}
bool offer_backup_on_close(TZVMainForm* owner) { return backup_on_close(owner); }
void finish_interrupted_view() { re_encrypt(true); }

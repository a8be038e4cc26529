#include "app/main/later_steps.h"

#include "app/perm_dialog/perm_dialog.h"
#include "app/main/main_form.h"
#include "platform/vcl/tform.h"

void run_encrypt_dialog(TZVMainForm*, char) {}
void run_decrypt_dialog(TZVMainForm*, char) {}
void run_settings_dialog(TZVMainForm* owner, bool first_run, bool sample_key) {
    execute(create_form<TPermDialog>(owner, first_run, sample_key), true);
}
void run_key_pair_dialog(TZVMainForm*) {}
void run_about_dialog(TZVMainForm*, const char16_t*, const char16_t*) {}
void run_backup_link(TZVMainForm*) {}
bool offer_backup_on_close(TZVMainForm*) { return true; }
void finish_interrupted_view() {}

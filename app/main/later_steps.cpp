#include "app/main/later_steps.h"

void run_encrypt_dialog(TZVMainForm*, char) {}
void run_decrypt_dialog(TZVMainForm*, char) {}
void run_settings_dialog(TZVMainForm*, bool, bool) {}
void run_sample_key_update(TZVMainForm*) {}
void run_key_pair_dialog(TZVMainForm*) {}
void run_backup_link(TZVMainForm*) {}
bool offer_backup_on_close(TZVMainForm*) { return true; }
void finish_interrupted_view() {}

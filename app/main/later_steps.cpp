#include "app/main/later_steps.h"

void run_decrypt_dialog(TZVMainForm*, char) {}
void run_settings_dialog(TZVMainForm*, bool, bool) {}
void run_about_dialog(TZVMainForm*, const char16_t*, const char16_t*) {}
void run_backup_link(TZVMainForm*) {}
bool offer_backup_on_close(TZVMainForm*) { return true; }
void finish_interrupted_view() {}

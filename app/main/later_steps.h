#pragma once

// What the main window hands to the program's dialogs and jobs, which live in the folders
// below it. Each one is a single call here, so the window's own order reads as the steps it
// runs, and tests run a dialog as the window would.

class TZVMainForm;

// The encrypt dialog for a kind ('f' file, 'F' folder, 'T' text), modal, deleted afterwards.
void run_encrypt_dialog(TZVMainForm* owner, char kind);
// The decrypt dialog for a kind, likewise.
void run_decrypt_dialog(TZVMainForm* owner, char kind);
// The settings dialog; first_run when the profile has no user name yet.
void run_settings_dialog(TZVMainForm* owner, bool first_run, bool sample_key);
// The sample key pair takes the user's key names: a settings dialog that is never shown
// runs its key update.
void run_sample_key_update(TZVMainForm* owner);
// The key-pair dialog.
void run_key_pair_dialog(TZVMainForm* owner);
// The About dialog with its title and first year.
void run_about_dialog(TZVMainForm* owner, const char16_t* title, const char16_t* first_year);
// The backup of the key and record files, from the Backup link.
void run_backup_link(TZVMainForm* owner);
// The backup offered when the user closes the window (one or two targets); false keeps
// the window open.
bool offer_backup_on_close(TZVMainForm* owner);
// Completes what a killed or crashed run left of viewing or editing an encrypted file.
void finish_interrupted_view();

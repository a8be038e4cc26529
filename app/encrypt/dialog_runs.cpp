// The main window's encrypt and key-pair buttons.

#include "app/encrypt/create_keys_dialog.h"
#include "app/encrypt/encrypt_dialog.h"
#include "app/main/later_steps.h"
#include "app/main/main_form.h"

// Each function creates a new dialog owned by the main form and runs it; kind chooses file, text
// or folder.
void run_encrypt_dialog(TZVMainForm* owner, char kind) { execute(create_form<TEncryptDialog>(owner, kind), true); }

void run_key_pair_dialog(TZVMainForm* owner) { execute(create_form<TCreateKeysDialog>(owner), true); }

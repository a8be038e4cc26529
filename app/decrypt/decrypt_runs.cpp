// The main window's decrypt buttons, and the pending start file that the start timer
// hands over as a file.

#include "app/decrypt/decrypt_dialog.h"
#include "app/main/later_steps.h"
#include "app/main/main_form.h"

void run_decrypt_dialog(TZVMainForm* owner, char kind) { execute(create_form<TDecryptDialog>(owner, kind), true); }

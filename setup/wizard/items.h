#pragma once

// The installer's desktop entries and the uninstall, which the wizard calls at fixed
// points. Each takes the wizard whose fields it reads and sets (setup/wizard/setup_form.h) and
// hands them to the shortcuts (setup/shortcuts/) or the uninstaller (setup/uninstall/):
// the install folder, the uninstaller's path, the program to start and its folder, the
// folders the install-type step chose, the status line pMessage, the host name.

class TpSetupForm;

// Sets the form's install folder from the desktop entry of an earlier installation; true
// when one was read.
bool FindItems(TpSetupForm& form);
// Makes the program's desktop entries and the encrypted-file association, and stores the
// program to start and its folder; true when every entry was saved (only then does the
// install show its closing box).
bool CreateItems(TpSetupForm& form);
// The whole uninstall, run from the wizard's first show in uninstall mode; the form closes
// afterwards. The form's install folder becomes the folder it uninstalled.
void Uninstall(TpSetupForm& form);

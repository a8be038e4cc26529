#pragma once

// The installer's desktop entries and the uninstall, which the wizard calls at fixed
// points. Each takes the wizard whose fields it reads and sets (setup/setup_form.h):
// the install folder, the uninstaller's path, the program to start and its folder, the
// status line pMessage, the host name.

class TpSetupForm;

// Sets the form's install folder from the desktop entry of an earlier installation; true
// when one was read. Answers false while no entries are made on this host.
bool FindItems(TpSetupForm& form);
// Makes the program's desktop entries and stores the program to start; true when all were
// made. False while none are made (the install then shows no closing box).
bool CreateItems(TpSetupForm& form);
// The whole uninstall, run from the wizard's first show in uninstall mode; the form closes
// afterwards. Does nothing until the uninstaller is built.
void Uninstall(TpSetupForm& form);

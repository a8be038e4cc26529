#pragma once

// The installer's desktop entries and the uninstall, which the wizard calls at fixed
// points. Each takes the wizard's run (setup/wizard/setup_run.h), whose folders it reads and
// sets, and hands them to the shortcuts (setup/shortcuts/) or the uninstaller
// (setup/uninstall/): the install folder, the uninstaller's path, the program to start and
// its folder, the folders the install-type step chose, the host name.

#include <functional>

#include "foundation/text/tstring.h"

struct TSetupRun;
class TForm;

// Sets the run's install folder from the desktop entry of an earlier installation; true
// when one was read.
bool FindItems(TSetupRun& run);
// Makes the program's desktop entries and the encrypted-file association, and stores the
// program to start and its folder; true when every entry was saved (only then does the
// install show its closing box). `status` shows each step on the wizard's status line.
bool CreateItems(TSetupRun& run, const std::function<void(const TString&)>& status);
// The whole uninstall, run from the wizard's first show in uninstall mode with the wizard
// as the owner of its boxes; the form closes afterwards. The run's install folder becomes
// the folder it uninstalled. True only when the whole removal was done.
bool Uninstall(TSetupRun& run, TForm* owner);

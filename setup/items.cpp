// Until the desktop entries and the uninstaller exist: no entry is found or made, and an
// uninstall removes nothing.

#include "setup/items.h"

bool FindItems(TpSetupForm&) { return false; }

bool CreateItems(TpSetupForm&) { return false; }

void Uninstall(TpSetupForm&) {}

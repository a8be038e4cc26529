#pragma once

// The install and uninstall wizard, which the start hands over to once it has the go-ahead.
// Runs the wizard as the main form until it closes; true when it did its whole job (an
// install completed with every file and entry in place, or the whole uninstall done).
bool run_setup_wizard();

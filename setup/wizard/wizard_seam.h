#pragma once

// The install and uninstall wizard, which the start hands over to once it has the go-ahead.
// Runs the wizard as the main form until it closes.
void run_setup_wizard();

#pragma once

// The install and uninstall wizard, which the start hands over to once it has the go-ahead.
// Until the wizard exists the run simply ends here.
void run_setup_wizard();

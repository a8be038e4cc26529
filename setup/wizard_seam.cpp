/*
 * Returns at once without opening a window or reporting an outcome.
 */
#include "setup/wizard_seam.h"

void run_setup_wizard() {}

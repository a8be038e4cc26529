/*
 * Defines the wait flag and passes it to keep_initial.
 */
#include "app/view_edit/view_edit_wait.h"

#include "platform/os/state_resets.h"

bool view_edit_waitinG = false;
[[maybe_unused]] const bool waiting_reset = plat::os::keep_initial(view_edit_waitinG);

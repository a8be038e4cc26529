/*
 * Closes the settings record's file and the profile, then resets the settings variables.
 */
#include "app/settings/settings_state.h"

#include "app/settings/profile.h"
#include "app/settings/record_templates.h"
#include "app/settings/settings_record.h"

void reset_settings_state() {
    zelvane_perM.file.Close();
    close_profile();
    reset_settings_vars();
}

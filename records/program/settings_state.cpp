/*
 * Closes the settings file and the profile before it empties the settings variables.
 */
#include "records/program/settings_state.h"

#include "records/program/profile.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"

void reset_settings_state() {
    zelvane_perM.file.Close();
    close_profile();
    reset_settings_vars();
}

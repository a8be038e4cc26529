/*
 * Defines the storage behind the settings fields and the table of record file names, and registers
 * the function that empties the variables with the platform's state resets.
 */
#include "records/program/settings_vars.h"

#include "platform/os/state_resets.h"
#include "records/program/record_templates.h"

TListN<int> VERSE_order("VERSE_order");
char ENCRYPT_type = 0;
bool OVER_write = false;
bool OVER_write_zve = false;
bool RANDOM_fname = false;
bool RANDOM_dir_name = false;
int IDLE_time = 0;
int FILE_idle = 0;
TLong LAST_backup = 0;
TString BACKUP_drive;
TListN<TString> BACKUP_folder("BACKUP_folder");
bool FOLDER_date = false;
bool KEYS_backed_up = false;
TString OPEN_file;
TString ORIGINAL_path;
long long START_view = 0;
char RE_type = 0;
TString PW_bkey;
TString TEMP_file;
TString EXTRA_folder;
// The lists among them are emptied, not put back to a copy.
[[maybe_unused]] const bool settings_reset = plat::os::add_state_reset(reset_settings_vars);

// The start text has 17 characters, so with its terminator it fills the buffer exactly.
char16_t perm_namE[PERM_NAME_CAPACITY] = u"EXE_FILE_NAME.PHF";
const char16_t* const filE[4] = {perm_namE, u"Profile.phf", u"History.phf", u"*"};

#pragma once

// The main program's settings variables, each bound to one field of the settings record
// (settings_record.h reads and writes them). Every one starts as 0, false or empty; the
// values come from the settings file installed with the program.
//
// ERASE_passes, EN_master_pw, master_pW, profile_namE and PASSWORD_LEN are shared with the
// library below and live there (foundation/ui/program_globals.h, included here).

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "records/program/sample_pair.h"
#include "records/sys_long.h"

// VERSE_ORDER: element 1 the count of verses of the current order already shown (0: a new
// order is needed), then the verse numbers in their random order.
extern TListN<int> VERSE_order;
// ENCRYPT_TYPE: the encrypt dialog's last method, 'S' secret key, 'A' public key, 'C'
// public key from a creation key.
extern char ENCRYPT_type;
extern bool OVER_write;      // OVER_WRITE: erase the source after encrypting
extern bool OVER_write_zve;  // O_W_ZVE: erase the .zve file after decrypting
extern bool RANDOM_fname;    // ENCRYPT_FNAM: random names for encrypted files
extern bool RANDOM_dir_name; // ENCRYPT_DNAM: random names for encrypted folders
// IDLE_TIME: minutes without use before the program closes itself; 0 = never.
extern int IDLE_time;
// FILE_IDLE: minutes before a file opened for viewing or editing is closed; 0 = the idle
// time.
extern int FILE_idle;
// LAST_BACKUP: the date of the last backup (yyyymmdd).
extern TLong LAST_backup;
// BACKUP_DRIVE: one character per backup target, its drive letter or '-' (a folder, or no
// target).
extern TString BACKUP_drive;
// BACKUP_FOLDR: the folders of backup targets 1 and 2.
extern TListN<TString> BACKUP_folder;
extern bool FOLDER_date;    // FOLDER_DATE: back up into a new dated folder each time
extern bool KEYS_backed_up; // KEYSBACKEDUP: the key files have been backed up
// The view or edit under way, kept so that a crash can be finished at the next start:
extern TString OPEN_file;     // OPEN_FILE: the encrypted file
extern TString ORIGINAL_path; // ORIGINALPATH: its original path
extern long long START_view;  // START_VIEW: when the view began
extern char RE_type;          // RE_TYPE: how it is encrypted again
extern TString PW_bkey;       // PW_BKEY: the key (enciphered) or public key for that
extern TString TEMP_file;     // TEMP_FILE: the decrypted temporary file
// EXTRA_FOLDER: where a second copy of each encrypted result goes; empty for no copy.
extern TString EXTRA_folder;

// The program's record files: [0] the settings file's name (a buffer of 17 characters and
// its terminator, filled when the settings are read), [1] "Profile.phf", [2]
// "History.phf", [3] "*", which ends the list.
inline constexpr int PERM_NAME_CAPACITY = 18;
extern char16_t perm_namE[PERM_NAME_CAPACITY];
extern const char16_t* const filE[4];

#pragma once

// The backup of the key and record files to a drive (a memory stick, say) or a folder. Up
// to two targets are kept in the settings; the main window offers the backup on closing
// when a key or record file changed since the last one, and runs it from its Backup link.

#include "foundation/text/tstring.h"

class TBaseForm;

// The target the current backup uses (1 or 2); the closing offer starts it at 0.
extern int num_backupS;
// The warning against a backup on the program's own drive was shown in this run.
extern bool external_showN;

// which 0: offered on closing, 1: asked for. 'Y' backed up, 'N' no backup (nothing
// changed, or the user chose none), 'E' the user stays in the program or the backup failed.
char do_backup(TBaseForm* main, int which);
// The destination for a drive or folder, created, with a trailing "/"; false after telling.
bool check_backup(TString& dest, char drive, TString& folder, TBaseForm* main);
// A drive letter with a ready volume, or ' ' when the user gave up.
char check_drive(char drive, TBaseForm* main);
// Copies one file of the working folder into dest and clears its archive mark.
bool backup_file(const char16_t* dest, const char16_t* name, TBaseForm* main);
// Whether the path lies on a removable or CD drive.
bool is_removable(const char16_t* path);
// The drive letter of the working folder's volume ('C' for the home folder's).
char program_drive();

// The closing window's offer, target 1 and then target 2; false keeps the window open.
bool backup_on_close(TBaseForm* main);

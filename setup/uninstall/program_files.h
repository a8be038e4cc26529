#pragma once

// The names of what an installation consists of in its folder: what the package installs,
// what the install and the program write there by name, and the program icon's files.
// The uninstaller removes these and nothing else, in OldVersion and the help folder too.

#include "foundation/text/tstring.h"

// The program icon's file at one size ("zelvane-16.png"); the largest is also
// "zelvane.png", which the desktop entries name.
TString icon_file_name(int size);

// A file the package installs or the install or the program writes by name (its record
// files, key files, package copies, logo and icons, its reports), letter case aside.
bool made_for_the_program(const TString& name);
// A key file of the program's, whatever its pair is called: a public key (".bkey") or a
// private one (".vkey", or "_vkey.zve" under the master password), letter case aside.
bool is_key_file_name(const TString& name);
// "OldVersion" and "Help", exactly as the install names them: the install puts files into
// them, and the user may put more. Only the install's go, and each folder with them once it
// is empty. A folder of another letter case is the user's.
bool is_inner_folder(const TString& name);
// A name under which the backup of an earlier installation's data keeps a copy in
// OldVersion: a record file (".phf") or a key file (".bkey", "_vkey.zve"), the name ending
// so, letter case aside.
bool is_backup_copy_name(const TString& name);
// One of the help pages the package brings, exactly as named: the pages of the help this
// installer was built with, which the package's help folder holds.
bool is_installed_help_page(const TString& name);
// Whether the install put a file of that name into the inner folder folder_name; the
// program's key files count so in OldVersion, whatever their kind.
bool made_in_inner_folder(const TString& folder_name, const TString& name);

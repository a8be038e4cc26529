#pragma once

// The names of what an installation consists of in its folder: what the package installs,
// what the install and the program write there by name, and the program icon's files.
// The uninstaller removes these and nothing else.

#include "foundation/text/tstring.h"

// The program icon's file at one size ("zelvane-16.png"); the largest is also
// "zelvane.png", which the desktop entries name.
TString icon_file_name(int size);

// A file the package installs or the install or the program writes by name (its record
// files, key files, package copies, logo and icons, its reports), letter case aside.
bool made_for_the_program(const TString& name);
// "OldVersion" and the help folder, which go with everything in them.
bool removed_whole(const TString& name);

#pragma once

// Which entries of a program or data folder an uninstall removes: only what the install put
// there or the program writes there by name. Everything else is the user's and stays, with
// the folder that holds it; the uninstaller names it before it removes anything.

#include <vector>

#include "foundation/text/tstring.h"

// For an entry of the current folder: 'Y' made by the install or the program, deleted;
// 'N' the user's (a file, a link or a folder of their own), kept and named; 'F' left to
// the later steps ("OldVersion" and the help folder, which go whole) or to nobody (".").
// A link is judged by its name and only the link itself is ever deleted.
char CanDelete(const TString& name);
// The entries of `folder` that an uninstall keeps, in name order, a folder with a
// trailing '/'.
std::vector<TString> kept_entries(const TString& folder);
// The one question before anything is removed, naming every kept entry; true to go on.
bool keep_and_continue(const std::vector<TString>& kept);
// Deletes the current folder's entries that CanDelete gives 'Y'; `ok` is cleared for
// each one that cannot be deleted.
void RemoveFiles(bool& ok);

#pragma once

// Which entries of a program or data folder an uninstall removes: only what the install put
// there or the program writes there by name. Everything else is the user's and stays, with
// the folder that holds it; the uninstaller names it before it removes anything.

#include <vector>

#include "foundation/text/tstring.h"

// For an entry of the current folder: 'Y' made by the install or the program, deleted;
// 'N' the user's (a file, a link or a folder of their own), kept and named; 'F' looked into
// by RemoveInnerFolders ("OldVersion" and the help folder) or left to nobody (".").
// A link is judged by its name and only the link itself is ever deleted.
char CanDelete(const TString& name);
// The entries of `folder` that an uninstall keeps, in name order, a folder with a
// trailing '/'; then those of its OldVersion and help folders, as "Help/notes.txt". It
// reads the folder where it is; the working folder stays as it was. A missing folder keeps
// nothing; one that cannot be read gives false, its name and the reason added to `failure`.
bool kept_entries(const TString& folder, std::vector<TString>& kept, TString& failure);
// The one question before anything is removed, naming the kept entries (whole paths, a
// folder with a trailing '/') under the folder each lies in, a list longer than a screen
// holds cut with a count for each folder; true to go on. No is its default.
bool keep_and_continue(const std::vector<TString>& kept);
// The key files of `folder` that an uninstall deletes, in name order: its own, then the
// backup's copies in its OldVersion as "OldVersion/Ada.bkey". Failures as for kept_entries.
bool deleted_key_files(const TString& folder, std::vector<TString>& keys, TString& failure);
// Deletes the current folder's entries that CanDelete gives 'Y'; `ok` is cleared for
// each one that cannot be deleted, and for a folder that cannot be read (the user is told).
void RemoveFiles(bool& ok);
// In the current folder's OldVersion and help folders: deletes what the install put there
// (the backup's copies, the package's help pages) and each folder once it is empty. `ok`
// is cleared for what cannot be deleted; a folder kept for the user's files is no failure.
void RemoveInnerFolders(bool& ok);

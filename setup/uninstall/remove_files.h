#pragma once

// Which files of a program or data folder an uninstall deletes, and the visit of one folder
// that deletes them, asking before each file that may hold the user's other data.

#include "foundation/text/tstring.h"

// For an entry of the current folder: 'Y' delete, 'N' may hold other data (keep and ask),
// 'F' leave alone without asking. A sub-folder and anything but a file or a link is 'F';
// a link is judged by its name and only the link itself is ever deleted.
char CanDelete(const TString& name);
// Deletes the current folder's entries by CanDelete. `ok` is cleared for every entry kept
// or not deleted; the user's No to a data file ends the visit of the folder.
void RemoveFiles(bool& ok);

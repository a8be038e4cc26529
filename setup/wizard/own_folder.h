#pragma once

// The install folder is a folder of the program's own. The uninstaller removes what the
// install put there and nothing else, and it removes the folder itself: so the home folder,
// a folder above it, the top of a disk, temporary space, a folder of the system and a folder
// the desktop keeps its own files in are refused, and a folder that already holds the user's
// files is taken only when the user says so.

#include <vector>

#include "foundation/text/tstring.h"

class TForm;

// Why no installation can live in `folder` (an absolute path, which need not exist yet),
// naming the folder; empty when one can.
TString install_folder_refusal(const TString& folder);

// The entries of `folder` that the install did not put there, as the uninstall would keep
// them; none for a missing folder and for one that already holds an installation (the user
// chose to keep files there then). False, with the reason in `failure`, when the folder
// cannot be read.
bool users_entries(const TString& folder, std::vector<TString>& names, TString& failure);

// The question before an install among the user's files, naming the folder and them; true
// to install there. No is its default.
bool install_among_users_files(const TString& folder, const std::vector<TString>& names);

#pragma once

// What the wizard's steps call through a pointer, so that a test can put a double in its
// place, and the copies' progress callback. The steps need no form for any of them.

#include <cstdint>

#include "foundation/text/tstring.h"

class TComponent;

// The copies' progress callback: the living wizard's show_progress; true without one.
bool install_progress(int32_t bytes);

// ---- seams for tests
// The folder picker (title, folder in and out); true when one was chosen.
using TPickFolder = bool (*)(TString& folder, TComponent* owner, const char16_t* title);
extern TPickFolder pick_folderP;
// The picker the wizard uses: it starts at the folder (or its nearest existing parent, with
// the folder's name typed in) and lists hidden folders.
bool pick_install_folder(TString& folder, TComponent* owner, const char16_t* title);
// Makes a folder with its missing parents, mode 0700; false on failure.
using TMakeFolder = bool (*)(const TString& folder);
extern TMakeFolder make_private_foldersP;
// The size of a package file; -1 when it cannot be read.
using TFileSize = int64_t (*)(const TString& path);
extern TFileSize package_sizeP;
// How long the platform probe may run before it is ended, in milliseconds.
extern int probe_limit_mS;

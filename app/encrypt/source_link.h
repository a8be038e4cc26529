#pragma once

// A file or folder to encrypt given as a symbolic link: the program packs only what it finds
// in place, never what a link leads to, so the user is asked for the item itself instead.

#include "foundation/text/tstring.h"

// Whether the path (a trailing "/" aside) is a symbolic link.
bool source_is_link(const TString& path);
// What the user is told of it: "file" or "folder" as the dialog encrypts.
TString link_source_text(bool is_file);

#pragma once

// Whether the install can write into its folder, found by trying before the folder is taken:
// a folder on a read-only disk, one the user may not write into, or a link to a folder that
// is gone would otherwise pass the folder page and fail half-way through the copy.

#include "foundation/text/tstring.h"

// Why the install cannot write into `folder` (an absolute path), naming it and giving the
// system's reason; empty when it can. An existing folder gets a nameless file made in it and
// dropped (or, where the disk makes none, a file of the program's own name, removed at once);
// a missing one is judged at the nearest folder above it that exists, where it would be made.
TString folder_write_refusal(const TString& folder);

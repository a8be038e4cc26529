#pragma once

// A network folder (sshfs) numbers what it shows by path, not by file: another user of the
// share can put a file of theirs in place of one the program just wrote, and no check of
// "still the file written" sees it. A decrypt into such a folder says so before it writes, so
// that a swapped result is never taken on trust.

#include "foundation/text/tstring.h"

// Tells the user, in one box, when the disk of `folder` cannot show such a swap: true when
// the box was shown.
bool tell_swaps_undetectable(const TString& folder);

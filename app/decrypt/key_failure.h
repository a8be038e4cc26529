#pragma once

// Whether a decryption failed for its key: only then does the dialog point at the key. A
// folder that cannot be written, a full disk or a read-only file is another cause, which
// the user reads as it is.

#include "foundation/text/tstring.h"

bool failed_for_key(const TString& error);

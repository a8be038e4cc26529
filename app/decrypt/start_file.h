#pragma once

// The file the program was started with, which the decrypt dialog takes; the start-up and
// the hand-over from a second copy set it.

#include "foundation/text/tstring.h"

// The file waiting to be decrypted: from the command line or handed over by a second copy;
// emptied once the decrypt dialog has run for it.
extern TString file_to_opeN;

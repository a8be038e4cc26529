#pragma once

// The main program's message table: entry n holds message n. The main program fills it once
// at start and names its problem block (301, 7 entries); the installer leaves it empty.

#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"

extern TListN<TString> emsG;
// First entry of the problem block (0: no block) and its number of entries.
extern short problem_msG;
extern short num_problem_msG;

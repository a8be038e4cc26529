#pragma once

// Where the search for an inverse polynomial stands, for the self-tests that watch it: the
// step reached (0: no search under way) and the polynomial being inverted, as text.

#include "foundation/text/tstring.h"

extern int fi_steP;
extern TString fi_polY;

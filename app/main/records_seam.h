#pragma once

#include "foundation/text/tstring.h"

// Until the program's records arrive: reading the settings record and the profile.

bool read_perm();
bool read_profile();
void save_perm_record();
extern int fi_steP;
extern TString fi_polY;

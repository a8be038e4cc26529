#include "foundation/ui/program_globals.h"

int ERASE_passes = 0;
TString master_pW;
TString EN_master_pw;
TString profile_namE;
short PASSWORD_LEN = 10;

#include "foundation/ui/program_globals.h"

int ERASE_passes = 0;
bool is_linuX = false;
TString master_pW;
TString EN_master_pw;
TString profile_namE;
short PASSWORD_LEN = 10;

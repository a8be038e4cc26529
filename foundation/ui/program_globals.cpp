#include "foundation/ui/program_globals.h"

#include "platform/os/state_resets.h"

int ERASE_passes = 0;
bool is_linuX = false;
TString master_pW;
TString EN_master_pw;
TString profile_namE;
short PASSWORD_LEN = 10;
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(ERASE_passes, is_linuX, master_pW, EN_master_pw, profile_namE, PASSWORD_LEN);

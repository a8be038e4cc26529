#include "app/decrypt/start_file.h"

#include "platform/os/state_resets.h"

TString file_to_opeN;

[[maybe_unused]] const bool start_file_reset = plat::os::keep_initial(file_to_opeN);

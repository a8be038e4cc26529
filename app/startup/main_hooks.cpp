#include "app/startup/main_hooks.h"

#include <memory>

#include "app/main/records_seam.h"
#include "forms/base/base_form.h"

void TMainProgramHooks::tdelay(int ms) { main_tdelay(ms); }
void TMainProgramHooks::save_perm() { save_perm_record(); }

void install_main_program_hooks() { set_program_hooks(std::make_unique<TMainProgramHooks>()); }

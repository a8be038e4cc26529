#include "app/startup/main_hooks.h"

#include <memory>

#include "app/main/main_timers.h"
#include "crypto/pubkey/keypair/inverse_search.h"
#include "forms/base/base_form.h"
#include "records/program/profile.h"
#include "records/program/settings_record.h"

void TMainProgramHooks::tdelay(int ms) { main_tdelay(ms); }
void TMainProgramHooks::add_idle(int ms) { add_idle_time(ms); }
// The store reports a failed write itself, and the library's callers go on either way.
void TMainProgramHooks::save_perm() { (void)save_zelvane_perm(); }

void install_main_program_hooks() { set_program_hooks(std::make_unique<TMainProgramHooks>()); }

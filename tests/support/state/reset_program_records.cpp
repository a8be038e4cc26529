/*
 * Registers the settings state's reset during static initialization, before main() runs.
 */
#include "records/program/settings_state.h"
#include "tests/support/state/fresh_state.h"

namespace {

[[maybe_unused]] const bool registered = add_state_reset(reset_settings_state);

} // namespace

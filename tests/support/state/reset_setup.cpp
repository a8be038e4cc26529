/*
 * Registers the setup state's reset during static initialization, before main() runs.
 */
#include "setup/startup/setup_state.h"
#include "tests/support/state/fresh_state.h"

namespace {

[[maybe_unused]] const bool registered = add_state_reset(reset_setup_state);

} // namespace

/*
 * Keeps the flag that tells the two builds apart; until it is set, the main program is assumed.
 */
#include "foundation/build_variant.h"

#include "platform/os/state_resets.h"

namespace {
TBuildVariant current_variant = TBuildVariant::main_program;
[[maybe_unused]] const bool variant_reset = plat::os::keep_initial(current_variant);
} // namespace

TBuildVariant build_variant() { return current_variant; }
void set_build_variant(TBuildVariant variant) { current_variant = variant; }

#include "foundation/build_variant.h"

namespace {
TBuildVariant current_variant = TBuildVariant::main_program;
}

TBuildVariant build_variant() { return current_variant; }
void set_build_variant(TBuildVariant variant) { current_variant = variant; }

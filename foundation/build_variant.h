#pragma once

// The installer is built from the same shared code as the main program; where the two
// builds behave differently, this flag, set first thing at start, chooses.
enum class TBuildVariant { main_program, installer };

TBuildVariant build_variant();
void set_build_variant(TBuildVariant variant);
inline bool is_installer_build() { return build_variant() == TBuildVariant::installer; }

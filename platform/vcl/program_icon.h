#pragma once

// The programs' own icon, drawn rather than loaded so that every size is sharp and no file
// has to be found at run time: every window carries it, and the build writes it as PNG
// files for the desktop entries and the packages.

#include <string>

namespace plat::vcl {

// The sizes desktops ask for, in pixels.
inline constexpr int PROGRAM_ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

// Writes the icon of size × size pixels as a PNG file; false when it cannot be written.
bool save_program_icon(const std::string& path, int size);
// Makes the icon, at every size, the icon of every window of this program.
void use_program_icon();

} // namespace plat::vcl

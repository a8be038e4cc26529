#pragma once
// Whether a folder is temporary space: the system's temporary folder ($TMPDIR, else /tmp),
// /tmp itself, or anything below a folder named "temp" in any letter case. A working folder
// must not be temporary space, and settings found there are opened read-only.
#include <string>

// `folder` is an absolute native path.
bool in_temp_space(const std::string& folder);

// True when `folder` has a component equal to `word` (ASCII letters compared case-blind).
bool has_folder_named(const std::string& folder, const char* word);

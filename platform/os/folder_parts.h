#pragma once

#include <string_view>

#include "platform/os/owned_fd.h"

// A folder reached one part of its path at a time, each part opened from the folder above it
// and never through a link: a name on the way that another user who may write there swaps for a
// link leads nowhere, and nothing is reached above the folder it starts from.
namespace plat::os {

// The folder `relative` (parts joined with '/') below the folder open as `from`; invalid, with
// errno set, when a part is missing, is no folder, is a link or cannot be opened.
[[nodiscard]] TOwnedFd open_folder_parts(int from, std::string_view relative);

} // namespace plat::os

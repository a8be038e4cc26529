#pragma once

#include <string>
#include <vector>

#include "platform/os/last_error.h"

// The one listing of a folder's names. A read that fails part way (a failing disk, a network
// file system that goes away) fails the listing and names the folder: it is never taken for the
// end of the folder, so that nothing that walks a tree works on part of it without knowing.
// '.' and '..' are left out; the names come in the file system's order.
namespace plat::os {

// The names in the folder open as folder_fd, read through a descriptor of its own, so that
// the caller's stays where it is; `shown` names the folder in the message.
[[nodiscard]] TOsResult list_names_at(int folder_fd, const std::string& shown, std::vector<std::string>& names);
// The names in the folder at path (followed through links, as any path the caller chose).
[[nodiscard]] TOsResult list_names(const std::string& folder, std::vector<std::string>& names);
// Whether the folder `name` of the folder open as parent_fd (never through a link) has nothing
// in it; a failure, with the system's reason and `shown` for its path, when it cannot be opened
// or read whole (empty is then false).
[[nodiscard]] TOsResult folder_empty_at(int parent_fd, const std::string& name, const std::string& shown, bool& empty);
// The same where only "empty for sure" matters: false when it cannot be opened or read whole.
bool empty_folder_at(int parent_fd, const std::string& name);

} // namespace plat::os

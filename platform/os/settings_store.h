#pragma once

#include <string>

#include "platform/os/last_error.h"

// The per-user store of named strings that stands in for the registry's current-user
// branch: one text file, $XDG_CONFIG_HOME/zelvane/registry.conf, mode 0600, rewritten whole
// and atomically on every change (under a lock, so two processes never lose each other's
// writes). Keys are paths with '\' between their parts and, like value names, ignore ASCII
// case; an empty value name is the key's default value.
namespace plat::os {

std::string settings_store_path();

// A key that does not exist gives key_found = false and success; a missing value of an
// existing key reads as "" with success.
TOsResult read_setting(const std::string& key, const std::string& name, std::string& value, bool& key_found);
// Creates the key (and its parents) when missing.
TOsResult write_setting(const std::string& key, const std::string& name, const std::string& value);

} // namespace plat::os

#pragma once

#include <string>
#include <vector>

namespace plat::zip {

// Splits a stored entry name into the parts of a path below the extraction folder. '/' separates
// parts; so does '\' unless backslash_separates is false: archives made on other systems may
// use either, while on Unix '\' is a byte a file name may hold like any other.
// Empty and "." parts are dropped. Fails, with the reason in why, for a name that would reach
// outside the folder (an absolute name or a ".." part) or that names nothing.
bool confined_parts(const std::string& name, std::vector<std::string>& parts, std::string& why,
                    bool backslash_separates = true);

// The parts joined with '/'.
std::string join_parts(const std::vector<std::string>& parts, size_t count);

} // namespace plat::zip

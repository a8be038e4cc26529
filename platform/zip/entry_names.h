#pragma once

#include <string>
#include <vector>

namespace plat::zip {

// Splits a stored entry name into the parts of a path below the extraction folder. Both '/' and
// '\' separate parts, because archives made by other programs may use either;
// empty and "." parts are dropped. Fails, with the reason in why, for a name that would reach
// outside the folder (an absolute name or a ".." part) or that names nothing.
bool confined_parts(const std::string& name, std::vector<std::string>& parts, std::string& why);

// The parts joined with '/'.
std::string join_parts(const std::vector<std::string>& parts, size_t count);

} // namespace plat::zip

#pragma once

// The parts of a native path that the layers above ask for by name. A folder may be given with
// its trailing '/' (or several): it names the same entry as without.

#include <string>

namespace plat::os {

// The path without its trailing '/'s; "/" stays "/".
std::string without_slash(std::string path);
// The entry's own name: what follows the last '/' once the trailing ones are gone ("" for "/").
std::string name_part(const std::string& path);
// The folder that holds the entry: what comes before its name, without the '/' between ("."
// for a bare name, "/" for an entry of the root).
std::string folder_part(const std::string& path);

} // namespace plat::os

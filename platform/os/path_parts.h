#pragma once

// The parts of a native path that the layers above ask for by name. A folder may be given with
// its trailing '/' (or several): it names the same entry as without.

#include <string>

namespace plat::os {

// The path without its trailing '/'s; "/" stays "/".
std::string without_slash(std::string path);
// The entry's own name: what follows the last '/' once the trailing ones are gone ("" for "/").
std::string name_part(const std::string& path);
// The folder that holds the entry the path names, without a trailing '/': "/a/b/" gives "/a",
// "a//b" gives "a", "/name" gives "/", and a path with no folder in front of its name ("name",
// "") gives ".", the current folder, where such a path is looked up. "/" is its own folder.
// A path to open or to compare, never to show in place of the one the user gave.
std::string folder_part(const std::string& path);
// The path of `name` in the folder that holds the entry the path names, written as the path
// writes that folder: "a/b" gives "a/name", "/b" gives "/name" and "b" gives "name" itself.
std::string beside(const std::string& path, const std::string& name);

} // namespace plat::os

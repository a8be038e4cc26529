/*
 * Splits and joins paths as text alone: the file system is not asked, so links, "." and ".." stay
 * as written. The other functions strip trailing slashes through without_slash first.
 */
#include "platform/os/path_parts.h"

namespace plat::os {

std::string without_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string name_part(const std::string& path) {
    const std::string bare = without_slash(path);
    const size_t slash = bare.rfind('/');
    return slash == std::string::npos ? bare : bare.substr(slash + 1);
}

std::string folder_part(const std::string& path) {
    const std::string bare = without_slash(path);
    const size_t slash = bare.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // The '/'s between the folder and the name belong to neither.
    return without_slash(bare.substr(0, slash == 0 ? 1 : slash));
}

std::string beside(const std::string& path, const std::string& name) {
    const std::string bare = without_slash(path);
    if (bare.find('/') == std::string::npos)
        return name;
    const std::string folder = folder_part(bare);
    // The root already ends in its '/'; another would give "//name".
    return folder == "/" ? folder + name : folder + "/" + name;
}

} // namespace plat::os

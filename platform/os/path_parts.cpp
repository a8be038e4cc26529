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
    return slash == 0 ? "/" : without_slash(bare.substr(0, slash));
}

} // namespace plat::os

/*
 * Splits an archive entry's name into path components that cannot climb out of the folder they are
 * joined to, and builds relative paths back from the leading ones.
 */
#include "platform/zip/entry_names.h"

namespace plat::zip {

// On false, `why` is set and `parts` may still hold the components before the bad one; "a//./b/"
// gives "a", "b".
bool confined_parts(const std::string& name, std::vector<std::string>& parts, std::string& why,
                    bool backslash_separates) {
    parts.clear();
    const auto separator = [backslash_separates](char c) { return c == '/' || (backslash_separates && c == '\\'); };
    if (!name.empty() && separator(name.front())) {
        why = "absolute entry name";
        return false;
    }
    std::string part;
    auto finish = [&]() {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
        return true;
    };
    for (const char c : name) {
        if (!separator(c)) {
            part += c;
            continue;
        }
        if (!finish()) {
            why = "entry name with \"..\"";
            return false;
        }
    }
    // The last component has no separator behind it, so it is checked and added here.
    if (!finish()) {
        why = "entry name with \"..\"";
        return false;
    }
    if (parts.empty()) {
        why = "empty entry name";
        return false;
    }
    return true;
}

// A `count` beyond the end gives the whole path, 0 an empty one.
std::string join_parts(const std::vector<std::string>& parts, size_t count) {
    std::string path;
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i > 0)
            path += '/';
        path += parts[i];
    }
    return path;
}

} // namespace plat::zip

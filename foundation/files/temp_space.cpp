/*
 * Judges a folder by the text of its path alone: one test looks for a base folder at its front,
 * the other for a single component by name.
 */
#include "foundation/files/temp_space.h"

#include "platform/os/ascii_case.h"
#include "platform/os/user_dirs.h"

namespace {

bool same_word(const std::string& folder, size_t start, size_t length, const char* word) {
    return plat::os::same_ascii_nocase(std::string_view(folder).substr(start, length), word);
}

// The character after the base must be a slash, so with base "/tmp" the folder "/tmp/x" matches
// and "/tmpfiles" does not.
bool at_or_below(const std::string& folder, std::string base) {
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base.empty())
        return false;
    return folder == base ||
           (folder.size() > base.size() && folder.compare(0, base.size(), base) == 0 && folder[base.size()] == '/');
}

} // namespace

bool has_folder_named(const std::string& folder, const char* word) {
    size_t start = 0;
    // With start equal to the size, the last component is empty, as after a trailing slash; the
    // next step then passes the size and ends the loop.
    while (start <= folder.size()) {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        if (same_word(folder, start, slash - start, word))
            return true;
        start = slash + 1;
    }
    return false;
}

bool in_temp_space(const std::string& folder) {
    return at_or_below(folder, plat::os::temp_folder()) || at_or_below(folder, "/tmp") ||
           has_folder_named(folder, "temp");
}

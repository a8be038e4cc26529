#pragma once

// Showing a page or document with the desktop's URL opener (xdg-open), which picks the
// user's browser or viewer; the opener runs on unwatched.

#include <string>

namespace plat::os {

// "file://" + the absolute path (a relative one taken from the current folder), every byte but the unreserved ones and
// '/' percent-encoded, then "#" + the fragment when one is given (encoded the same way).
std::string file_url(const std::string& path, const std::string& fragment = {});

// Hands the URL to the opener; false when the opener cannot be started.
bool open_url(const std::string& url);

// Tests put a recorder in place of the desktop's opener; null restores it. Returns the
// previous opener.
using TUrlOpener = bool (*)(const std::string& url);
TUrlOpener set_url_opener(TUrlOpener opener);

} // namespace plat::os

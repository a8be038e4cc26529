#pragma once

#include <string>
#include <vector>

#include "platform/os/last_error.h"

// The icon a desktop shows for the files of a MIME type. Desktops look it up by the type's
// name with '-' for '/' ("application/x-zve" shows "application-x-zve") in the icon theme,
// the user's own first: $XDG_DATA_HOME/icons/hicolor/<size>x<size>/mimetypes/.
namespace plat::os {

// "application-x-zve" for "application/x-zve".
std::string type_icon_name(const std::string& mime_type);

// One picture of the icon: a PNG file of size × size pixels.
struct TTypeIconPicture {
    std::string png;
    int size = 0;
};

// Puts each picture into the user's theme at its size as the type's icon (an icon already
// there is replaced, each written as a whole), then marks the theme changed so that desktops
// look again. Fails on the first picture that cannot be read or written.
TOsResult install_type_icon(const std::string& mime_type, const std::vector<TTypeIconPicture>& pictures);

// Removes the type's icon from every size of the user's theme where it is a file of its own;
// nothing else there is touched. No icon is no failure.
TOsResult remove_type_icon(const std::string& mime_type);

} // namespace plat::os

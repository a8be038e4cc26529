/*
 * Keeps a MIME type's icon in the user's own hicolor theme as one PNG per size. Installing and
 * removing build the same file name from the type, so removal finds what installation wrote
 * without any record of it. Both finish by renewing the theme folder's times, after the files have
 * changed.
 */
#include "platform/os/xdg_type_icon.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/user_dirs.h"

namespace plat::os {

namespace {

std::string user_theme() { return data_home() + "/icons/hicolor"; }

bool read_picture(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Desktops keep what they found in a theme until its folder's time changes.
void mark_theme_changed() {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    (void)set_file_times(user_theme(), now, now);
}

} // namespace

std::string type_icon_name(const std::string& mime_type) {
    std::string name = mime_type;
    for (char& c : name)
        if (c == '/')
            c = '-';
    return name;
}

TOsResult install_type_icon(const std::string& mime_type, const std::vector<TTypeIconPicture>& pictures) {
    const std::string file = type_icon_name(mime_type) + ".png";
    for (const TTypeIconPicture& picture : pictures) {
        std::string bytes;
        if (!read_picture(picture.png, bytes))
            return TOsResult::failure(ERROR_FILE_NOT_FOUND, "cannot read the icon " + picture.png);
        // A size of 48 gives the folder "48x48/mimetypes" under the theme. The number comes from
        // the caller and is not compared with the picture's real dimensions.
        const std::string size = std::to_string(picture.size);
        const std::string folder = user_theme() + "/" + size + "x" + size + "/mimetypes";
        if (TOsResult r = make_folders(folder, 0700); !r)
            return r;
        if (TOsResult r = atomic_write(folder + "/" + file, bytes, 0644); !r)
            return r;
    }
    mark_theme_changed();
    return TOsResult::success();
}

TOsResult remove_type_icon(const std::string& mime_type) {
    const std::string file = type_icon_name(mime_type) + ".png";
    std::vector<std::string> sizes;
    // Without a theme folder there is nothing to remove; testing this first keeps a missing theme
    // from being reported as a failed listing.
    if (!is_folder(user_theme()))
        return TOsResult::success();
    // A theme that cannot be read may still hold the icon: that is no removal.
    if (TOsResult r = folder_names(user_theme(), sizes); !r)
        return r;
    TOsResult result = TOsResult::success();
    bool removed = false;
    // Goes by the folders present, not a fixed set of sizes, so the caller need not know which
    // were installed.
    for (const std::string& size : sizes) {
        const std::string icon = user_theme() + "/" + size + "/mimetypes/" + file;
        TFileInfo info;
        if (!file_info(icon, info, false) || !info.exists || !info.is_regular)
            continue;
        // A failure does not stop the loop: the other sizes are still tried, and the last failure
        // is returned.
        if (TOsResult r = remove_file(icon); !r)
            result = r;
        else
            removed = true;
    }
    // One deletion is enough to renew the times, even when another size failed.
    if (removed)
        mark_theme_changed();
    return result;
}

} // namespace plat::os

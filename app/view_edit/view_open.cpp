/*
 * Decides whether a decrypted copy may be opened and starts the program for it. The MIME type is
 * checked against a table first, then the path must prove to be a regular file, then the desktop
 * must supply a command, which is started as a process. The first step that fails records its
 * cause and returns, so the steps after it do not run.
 */
#include "app/view_edit/view_open.h"

#include <array>
#include <string_view>

#include "platform/os/file_ops.h"
#include "platform/os/last_error.h"
#include "platform/os/path_parts.h"
#include "platform/os/xdg_assoc.h"

namespace {

// Compared whole, so synonyms need entries of their own: shell scripts appear as
// application/x-shellscript, application/x-sh and text/x-shellscript.
constexpr std::array<std::string_view, 16> RUNNABLE_TYPES = {"application/x-desktop",
                                                             "application/x-executable",
                                                             "application/x-pie-executable",
                                                             "application/x-sharedlib",
                                                             "application/x-shellscript",
                                                             "application/x-sh",
                                                             "text/x-shellscript",
                                                             "application/x-csh",
                                                             "application/vnd.appimage",
                                                             "application/x-ms-dos-executable",
                                                             "application/x-msdownload",
                                                             "application/x-msi",
                                                             "application/x-ms-shortcut",
                                                             "application/x-java-archive",
                                                             "application/x-bat",
                                                             "application/x-desktop-entry"};

} // namespace

bool runnable_type(const std::string& mime_type) {
    for (std::string_view t : RUNNABLE_TYPES)
        if (mime_type == t)
            return true;
    return false;
}

TViewerOpen open_in_default_application(const std::string& copy, plat::os::TProcess& process) {
    // Cleared first, so that an early return cannot leave the caller with the process of an
    // earlier run.
    process = {};
    TViewerOpen open{TViewerStart::Started, plat::os::mime_type_for_file(copy), {}};
    if (runnable_type(open.type)) {
        open.start = TViewerStart::Runnable;
        return open;
    }
    plat::os::TFileInfo info;
    if (plat::os::TOsResult r = plat::os::file_info(copy, info); !r || !info.is_regular) {
        open.start = TViewerStart::NotRegular;
        // A failed query gives its own message and a missing file the not-found text; a path that
        // exists but is, say, a folder leaves the reason empty.
        open.reason = !r ? r.message : !info.exists ? plat::os::last_error_text(plat::os::ERROR_FILE_NOT_FOUND) : "";
        return open;
    }
    std::vector<std::string> argv;
    if (!plat::os::default_application_command(copy, argv) || argv.empty()) {
        open.start = TViewerStart::NoApplication;
        return open;
    }
    // Copied before the erase, which would invalidate a reference; {"viewer", "a.pdf"} becomes
    // program "viewer" with the one argument "a.pdf".
    const std::string program = argv.front();
    argv.erase(argv.begin());
    if (plat::os::TOsResult r = plat::os::start_process(program, argv, plat::os::folder_part(copy), process, true);
        !r) {
        open.start = TViewerStart::NotStarted;
        open.reason = r.message;
    }
    return open;
}

// The association of the encrypted-file extension with this program, through the desktop's
// own open-with list (mimeapps.list): asked about only when the list names other programs.
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"
#include "platform/os/ascii_case.h"
#include "platform/os/file_ops.h"
#include "platform/os/utf.h"
#include "platform/os/xdg_assoc.h"

namespace {

// A path without a slash is its own base name; "/usr/bin/app" gives "app".
std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The open-with list of the old system held at most one program per letter a to z.
constexpr size_t LIST_ROOM = 26;

} // namespace

void file_assoc(const char16_t* extension, const char16_t* prog_id) {
    std::string ext = plat::os::to_utf8(extension);
    std::string desktop_id = plat::os::to_utf8(prog_id) + ".desktop";
    std::vector<plat::os::TOpenWithEntry> list;
    // A list that cannot be read is treated like an empty one: nothing is shown and nothing is
    // registered.
    if (!plat::os::open_with_list(plat::os::mime_type_for_extension(ext), list) || list.empty())
        return;
    std::string program = native_path(exe_namE);
    std::string program_name = base_name(program);
    TString others;
    int count = 0;
    // One entry that is this program, by desktop id, file name or full path, ends the call
    // silently, even after other names have been collected. Only when the loop runs to its end
    // does the user see a box.
    for (const plat::os::TOpenWithEntry& entry : list) {
        if (entry.desktop_id == desktop_id ||
            (!entry.program.empty() && (plat::os::same_ascii_nocase(base_name(entry.program), program_name) ||
                                        plat::os::same_ascii_nocase(entry.program, program))))
            return;
        others << u"\n  ";
        // The display name comes first, then the program's file name, then the desktop id, so an
        // entry with blank fields still gets a line with what is known.
        append_native(others, !entry.name.empty()      ? entry.name
                              : !entry.program.empty() ? base_name(entry.program)
                                                       : entry.desktop_id);
        ++count;
    }
    TString upper(extension);
    upper.ToUpper();
    TString msg(u"The desktop is currently set to open ");
    msg << upper << u" files using";
    if (count >= 2)
        msg << u" one of these";
    msg << u":" << others;
    // From 26 entries on the user is only told; the return below skips both the question and the
    // registration.
    if (list.size() >= LIST_ROOM) {
        msg << u"   (too many)\nThis should be changed to avoid any problems.\nContact " << reseller_NAME
            << u" if you need help to do this.";
        info_box(msg.Str_ptr(), nullptr);
        return;
    }
    msg << u"\n\nIs it OK to fix this setting?";
    // Every answer but Yes leaves the association as it is.
    if (msg_box(msg.Str_ptr(), u"Register File Type:", mb::YESNO | mb::ICONQUESTION) != mb::IDYES)
        return;
    // The icon the installer put beside the program, when it is there.
    const std::string icon = program.substr(0, program.rfind('/') + 1) + "zelvane.png";
    // An icon path that does not exist is passed on as an empty string.
    plat::os::TOsResult r = plat::os::register_file_handler(ext, desktop_id, program, "Data Zelvane",
                                                            plat::os::path_exists(icon) ? icon : std::string());
    // Success is silent; a failure is shown with the message from the result.
    if (!r) {
        TString failure(u"Error writing data to a key:\n");
        append_native(failure, r.message);
        info_box(failure.Str_ptr(), nullptr);
    }
}

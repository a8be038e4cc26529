#include "foundation/os/run_program.h"

#include <string>
#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/process.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"

bool run_program(const char16_t* application, const char16_t* command_line, const char16_t* folder, int* exit_code,
                 int /*show*/) {
    std::vector<std::string> args = plat::os::split_command_line(plat::os::to_utf8(command_line));
    std::string program = application && *application ? plat::os::to_utf8(application) : std::string();
    if (program.empty() && !args.empty())
        program = args.front();
    // As on the old platform, the command line's first argument is the program's own name.
    if (!args.empty())
        args.erase(args.begin());
    plat::os::TProcess process;
    if (!plat::os::start_process(program, args, plat::os::to_utf8(folder), process)) {
        TString msg(u"Program call failed:\n");
        append_last_err(msg);
        info_box(msg.Str_ptr(), nullptr);
        return false;
    }
    if (!exit_code) {
        plat::os::forget_process(process);
        return true;
    }
    int code = 0;
    if (!plat::os::wait_process(process, -1, code))
        return false;
    *exit_code = code;
    return true;
}

bool fix_owner_permission(const char16_t* name) {
    std::string target = plat::os::current_folder();
    if (name && *name) {
        const std::string given = plat::os::to_utf8(name);
        target = given[0] == '/' ? given : target + "/" + given;
    }
    plat::os::TFileInfo info;
    if (!plat::os::file_info(target, info, false) || !info.exists)
        return false;
    // The folder first, so that its files can be reached; then its own entries, never
    // what a link points at.
    bool repaired = plat::os::add_owner_rights(target).ok();
    if (!info.is_folder)
        return repaired;
    std::vector<std::string> names;
    // Entries that could not be listed were not repaired.
    if (!plat::os::folder_names(target, names))
        repaired = false;
    for (const std::string& entry : names)
        if (!plat::os::add_owner_rights(target + "/" + entry))
            repaired = false;
    return repaired;
}

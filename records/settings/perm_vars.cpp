// TPermVarsBase: finding, checking, reading and saving a program's settings record.

#include "records/settings/perm_vars.h"

#include "foundation/build_variant.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/number_text.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/user_dirs.h"

// Finds a program's settings file, binds variables to its fields, checks it and reads its single
// record. Read chooses the folder and hands the path to ReadPerm, which opens the file, has the
// derived class bind its variables through LinkVars, and only then reads, since the read fills
// what is bound. The file stays open afterwards, and Save relies on that. The strict flag decides
// both how much is checked and whether problems are reported.
TString dummy_serveR;

// Binds nothing and fails, so ReadPerm answers 'E' unless a derived class overrides this.
bool TPermVarsBase::LinkVars(TLinkAction /*action*/) { return false; }

bool TPermVarsBase::Read(const char16_t* program_path, TLinkAction action, bool strict_read) {
    strict = strict_read;
    if (!program_path || !program_path[0]) {
        debug_msg(u"Global EXE name not initialized", 1);
        return false;
    }
    TString settings;
    set_perm_name(settings, program_path);
    // An installer build uses the settings file beside the given path; the working and server
    // folders play no part.
    if (is_installer_build())
        return ReadPerm(settings.Str_ptr(), action) == 'Y';

    TString path;
    if (action == 1 && server_folder && !server_folder->IsEmpty())
        path = *server_folder;
    else
        (void)get_cur_dir(path);
    if (path.IsEmpty() || path.Str_ptr()[path.Length() - 1] != u'/')
        path << u'/';
    // Only the bare name is taken over: "/opt/tool" run in "/home/data" reads
    // "/home/data/tool.phf".
    path << name_startP(settings.Str_ptr());

    if (action == 1 && is_client(settings, path)) {
        const char got = ReadPerm(path.Str_ptr(), 1);
        if (got == 'Y')
            return true;
        // In a strict read ReadPerm has already reported every 'E', so the network message is kept
        // for the other failures.
        if (got == 'E' && strict)
            return false;
        info_box(u"Cannot access PERM file on the server.\nPlease check your network connection.", nullptr);
        return false;
    }
    return ReadPerm(path.Str_ptr(), action) == 'Y';
}

char TPermVarsBase::ReadPerm(const char16_t* file_path, TLinkAction action) {
    TString path(file_path ? file_path : u"");
    // The names were chosen for a file system that ignores letter case.
    TString both;
    if (find_case_blind(path, &both) == '2') {
        if (strict) {
            TString msg(u"Cannot choose the PERM file for: ");
            msg << path << u"\n   Two files differ only in letter case: " << both;
            debug_msg(msg.Str_ptr(), 1);
        }
        return 'N';
    }
    const char mode = in_temp_folder(path) ? input_modE : update_modE;
    if (!file.Open(path.Str_ptr(), mode, nullptr)) {
        if (strict)
            debug_msg(u"Cannot open PERM file: %s", path.Str_ptr(), 1);
        return 'N';
    }
    // Cleared first so that a failed read cannot leave the version of an earlier file behind.
    VERSION_NUM = 0.0f;
    if (!file.LinkVar(VERSION_NUM, "VERSION_NUM", NO_SCREEN_FIELD) || !LinkVars(action)) {
        if (strict)
            debug_msg(u"Missing fields in PERM file:\n %s", path.Str_ptr(), 1);
        return 'E';
    }
    // Only the ordinary read insists that every field is bound; with action 1, unbound fields are
    // accepted.
    if (strict && action == 0 && !file.record.AllLinked()) {
        debug_msg(u"Extra fields in PERM file:\n %s", path.Str_ptr(), 1);
        return 'E';
    }
    if (!file.Read(1))
        return 'N';
    if (!strict || !expected_version || is_installer_build())
        return 'Y';
    // Narrowed to float because the field is one: 1.1 as a double does not equal 1.1 as a float,
    // and the comparison below is exact.
    const auto expected = static_cast<float>(TString(expected_version).Get_num());
    if (expected == VERSION_NUM)
        return 'Y';
    DECIMALS = 3;
    TString format(u"Update version# in PERM file:\n   %s\n");
    format << u"Is: " << static_cast<double>(VERSION_NUM) << u" but should be: " << static_cast<double>(expected);
    debug_msg(format.Str_ptr(), path.Str_ptr(), 1);
    return 'E';
}

bool TPermVarsBase::Save() {
    if (!file.Update(2))
        return false;
    return file.Flush();
}

bool TPermVarsBase::ServerAvail(const char16_t* /*program_path*/) {
    // Without a server folder there is nothing to switch to, so the current folder and lock stay
    // as they are.
    if (!server_folder || server_folder->IsEmpty())
        return true;
    end_lock();
    // The lock and the records are opened by name in that folder, never in another.
    if (!plat::os::change_folder(native_path(*server_folder)))
        return false;
    init_busy_idle(*server_folder);
    if (!ok_start())
        return false;
    rename_lock();
    return true;
}

// The installer's start and its two modes.

#include "setup/startup/start_up.h"

#include "forms/ui/vcl_ui_service.h"
#include "foundation/build_variant.h"
#include "foundation/dates/date_locale.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_space.h"
#include "foundation/os/os_helpers.h"
#include "foundation/os/program_close.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/process.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "records/copy/record_upgrade.h"
#include "records/settings/perm_vars.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/checksum_copy.h"
#include "setup/copy/package_entries.h"
#include "setup/copy/setup_manifest.h"
#include "setup/uninstall/data_folder.h"
#include "setup/uninstall/unfit_folders.h"
#include "setup/wizard/wizard_seam.h"

namespace {

// This process becomes the copy: whoever started the uninstaller (a terminal, a script)
// learns from its end how the removal went, and nothing keeps the uninstaller's file in the
// program folder open. A disk through FUSE (an exFAT stick) keeps a file removed while open
// as a hidden file of its own, and the folder holding it could not go.
plat::os::TOsResult become_copy(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder, int& exit_code) {
    exit_code = SETUP_NOT_DONE;
    return plat::os::replace_process(program, args, folder);
}

TString with_slash(TString folder) {
    if (folder.Length() == 0 || folder.Str_ptr()[folder.Length() - 1] != u'/')
        folder << u'/';
    return folder;
}

TString current_folder() {
    TString folder;
    append_native(folder, plat::os::current_folder());
    return with_slash(folder);
}

// The whole name, ASCII letters compared without regard to case.
bool same_name(const TString& name, const char16_t* word) {
    const char16_t* p = name.Str_ptr() ? name.Str_ptr() : u"";
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    for (; *p && *word; ++p, ++word)
        if (lower(*p) != lower(*word))
            return false;
    return *p == 0 && *word == 0;
}

// A settings-file name that belongs to an installer or uninstaller marks no main program.
bool installer_settings(const TString& settings) {
    const TString name(name_startP(settings.Str_ptr() ? settings.Str_ptr() : u""));
    return name.Contains(u"setup", 1) || name.Contains(u"uninstall", 1);
}

// The temporary uninstaller removes its own folder when it ends, but only a folder that it
// is sure it made itself.
void remove_own_temp_folder() {
    TString folder = package_folder();
    fix_directory(folder);
    const std::string native = native_path(folder);
    const std::string leaf = native.substr(native.rfind('/') + 1);
    if (!in_temp_space(native) || leaf.rfind(UNINSTALL_FOLDER_PREFIX, 0) != 0)
        return;
    // Only so that no process keeps the folder as its own; Linux removes it either way.
    (void)plat::os::change_folder(plat::os::temp_folder());
    (void)plat::os::remove_tree(native);
}

} // namespace

TStartCopy start_copyP = become_copy;
[[maybe_unused]] const bool start_reset = plat::os::keep_initial(start_copyP);
const char* const UNINSTALL_FOLDER_PREFIX = "zelvane-uninstall-";

bool is_uninstaller_name(const char16_t* path) {
    const TString name(name_startP(path ? path : u""));
    return same_name(name, u"uninstall") || same_name(name, u"un-install");
}

void take_arguments(const std::vector<TString>& args) {
    free_sfX = false;
    arg_data_foldeR = u"";
    if (args.size() != 1)
        return;
    free_sfX = args[0].Eq(u"F", 0);
    if (uninstalL && fit_data_folder(args[0]))
        arg_data_foldeR = with_slash(args[0]);
}

bool find_exe(TString& name) {
    name = u"";
    TString folder;
    if (runs_in_temp()) {
        folder = current_folder();
    } else {
        folder = package_folder();
        // The data lie where the installation's own entry works; the folder a terminal
        // happens to be open in is the user's, never one to clean.
        arg_data_foldeR = installation_data_folder(exe_namE);
        // Only the records opened later by name need it, and they report a folder without them.
        (void)plat::os::change_folder(native_path(folder));
    }
    std::vector<plat::os::TSearchRec> entries;
    (void)plat::os::list_folder(native_path(folder) + "*", entries); // none found: the caller says so
    for (const plat::os::TSearchRec& entry : entries) {
        TString program(folder);
        append_native(program, entry.Name);
        plat::os::TFileInfo info;
        if (!plat::os::file_info(native_path(program), info) || !info.is_regular || !info.owner_exec)
            continue;
        TString settings;
        set_perm_name(settings, program.Str_ptr());
        if (arg_data_foldeR.IsAny()) {
            TString in_data(arg_data_foldeR);
            in_data << name_startP(settings.Str_ptr());
            settings = in_data;
        }
        if (installer_settings(settings) || find_case_blind(settings) != 'Y')
            continue;
        append_native(name, entry.Name);
        return true;
    }
    return false;
}

namespace {

// The temporary copy could not be made or started: nothing has been removed, and the user
// hears where the uninstaller tried.
bool copy_not_started(const char16_t* what, const std::string& where) {
    TString text(u"The uninstaller could not ");
    text << what << u"\n   ";
    append_native(text, where);
    text << u"\nso it cannot remove the folder it was started from.\n\nNothing has been removed.";
    msg_box(text.Str_ptr(), u"Uninstall Not Started:", mb::OK | mb::ICONSTOP);
    return false;
}

// The folder the uninstall would have cleaned, and the data folder beside it, named to the
// user when it holds no installation; nothing is removed.
void tell_no_installation() {
    const TString folder = runs_in_temp() ? current_folder() : package_folder();
    TString text(u"No installation of ");
    text << window_titlE << u" was found in:\n   " << folder;
    if (arg_data_foldeR.IsAny() && !arg_data_foldeR.Eq(folder, 0))
        text << u"\nwith its data in:\n   " << arg_data_foldeR;
    text << u"\n\nIt looks there for the program " << secure_exE[0] << u" and its settings.\nNothing has been removed.";
    msg_box(text.Str_ptr(), u"Nothing to Uninstall:", mb::OK | mb::ICONSTOP);
}

// The main program must be closed before its files are replaced or removed; Cancel ends
// the run with nothing changed.
bool main_program_closed() {
    for (;;) {
        const short answer = ask_to_close_program(WINDOW_CLASS, RUNNING_MSG, u"Duplicate Program:");
        if (answer == 0)
            return true;
        if (answer != mb::IDRETRY)
            return false;
    }
}

} // namespace

bool run_in_temp(char mode) {
    int code = 0;
    return run_in_temp(mode, code);
}

bool run_in_temp(char mode, int& copy_code) {
    copy_code = SETUP_NOT_DONE;
    if (mode != 'U')
        return false;
    const TString noted = current_folder();
    TString main_program(noted);
    main_program << secure_exE[0];
    if (!file_exists(main_program.Str_ptr())) {
        debug_msg(u"Uninstaller is not in its original folder", 1);
        return false;
    }
    std::string folder;
    TString target;
    if (plat::os::make_private_folder(plat::os::temp_folder(), UNINSTALL_FOLDER_PREFIX, folder)) {
        append_native(target, folder);
        target << u'/' << name_startP(exe_namE.Str_ptr() ? exe_namE.Str_ptr() : u"");
    }
    int code = COPY_UNCHECKED;
    if (target.IsEmpty() || !copy_file(target.Str_ptr(), exe_namE.Str_ptr(), code)) {
        if (!folder.empty())
            (void)plat::os::remove_tree(folder); // a private folder in temp; the message follows
        return copy_not_started(u"copy itself into a private folder of the temporary folder", plat::os::temp_folder());
    }
    std::vector<std::string> args;
    if (!noted.Eq(arg_data_foldeR, 0)) {
        (void)plat::os::change_folder(plat::os::temp_folder()); // the copy is given its folders in full
        args.push_back(native_path(arg_data_foldeR));
    }
    if (!start_copyP(native_path(target), args, native_path(noted), copy_code)) {
        (void)plat::os::remove_tree(folder); // a private folder in temp; the message follows
        return copy_not_started(u"start its copy in the private folder", folder);
    }
    // The copy removes its folder as it ends; one that was ended before it could leaves it.
    if (plat::os::path_exists(folder))
        (void)plat::os::remove_tree(folder); // a private folder in temp that only the copy used
    return true;
}

int setup_main(const std::string& program, const std::vector<std::string>& args) {
    if (is_prog_running(u"TpSetupForm", u"Setup or Uninstall is already started!", u"Duplicate Program:"))
        return SETUP_NOT_DONE;
    std::vector<TString> arguments;
    for (const std::string& a : args) {
        TString text;
        append_native(text, a);
        arguments.push_back(text);
    }
    exe_namE = u"";
    append_native(exe_namE, program);
    init_months();
    uninstalL = is_uninstaller_name(exe_namE.Str_ptr());
    take_arguments(arguments);

    // The temporary uninstaller removes its own folder however the run ends.
    const bool temporary_copy = uninstalL && runs_in_temp();
    auto ended = [temporary_copy](bool done) {
        if (temporary_copy)
            remove_own_temp_folder();
        return done ? 0 : SETUP_NOT_DONE;
    };
    bool go_ahead = false;
    if (!uninstalL) {
        const TString manifest = manifest_path(exe_namE.Str_ptr());
        go_ahead = setup_perM.Read(manifest.Str_ptr(), 0, true);
    } else {
        TString found;
        go_ahead = find_exe(found);
        if (!go_ahead) {
            tell_no_installation();
            return ended(false);
        }
    }
    if (!main_program_closed())
        return ended(false);
    if (!uninstalL || temporary_copy) {
        bool done = false;
        if (go_ahead) {
            if (Application)
                Application->SetTitle(u"Software Setup");
            done = run_setup_wizard();
        }
        // An uninstall that is declined or refused turns uninstalL off; its copy still goes.
        return ended(done);
    }
    int copy_code = SETUP_NOT_DONE;
    return go_ahead && run_in_temp('U', copy_code) && copy_code == 0 ? 0 : SETUP_NOT_DONE;
}

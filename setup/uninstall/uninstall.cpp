#include "setup/uninstall/uninstall.h"

#include <string>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_space.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/xdg_assoc.h"
#include "records/settings/version_probe.h"
#include "setup/setup_globals.h"
#include "setup/shortcuts/shortcuts.h"
#include "setup/uninstall/questionnaire_seam.h"
#include "setup/uninstall/remove_files.h"
#include "setup/uninstall/unfit_folders.h"

namespace {

// The backup of an earlier install and the help pages, removed whole.
const char16_t* const WHOLE_FOLDERS[] = {u"OldVersion", u"Help"};

bool windows_host(const TString& host) { return host.Eq(u"XP", 0) || host.Eq(u"Vista", 0) || host.Contains(u"Win", 0); }

bool is_linux_host(const TString& host) { return host.Eq(u"LX", 0); }

TString first_item() { return TString(item_nameS[0]); }

bool confirmed(const TString& text, const char16_t* caption) {
    return msg_box(text.Str_ptr(), caption, mb::YESNO | mb::ICONSTOP) == mb::IDYES;
}

void offer_questionnaire(TUninstallFields& f, float version) {
    if (!questionnaire_runneR || questionnaire_host().IsEmpty())
        return;
    TQuestionnaireStart start;
    start.owner = f.owner;
    start.version = version;
    TString profile(f.install_folder);
    profile << u"/Profile.phf";
    start.user_name = profile_user_name(profile);
    questionnaire_runneR(start);
}

// "OldVersion" and the help folder in one folder; a link there goes, never what it points at.
void remove_whole_folders(const TString& folder, bool& ok) {
    for (const char16_t* name : WHOLE_FOLDERS) {
        TString path(folder);
        if (path.IsEmpty() || path.Str_ptr()[path.Length() - 1] != u'/')
            path << u'/';
        path << name;
        plat::os::TFileInfo info;
        if (!plat::os::file_info(native_path(path), info, false) || !info.exists)
            continue;
        if (!plat::os::remove_tree(native_path(path)))
            ok = false;
    }
}

void report(const TUninstallFields& f, bool items_ok, bool program_ok, bool data_ok) {
    if (items_ok && program_ok && data_ok) {
        info_box(u"All program components have been deleted.", nullptr);
        return;
    }
    const bool windows = windows_host(f.host_name);
    if (!items_ok) {
        TString text(first_item());
        text << u" could not be removed from\nyour 'Start' Menu Programs\n\nRemove it as follows:\n1. Click on "
                u"'Start', move to '";
        if (windows)
            text << u"All ";
        text << u"Programs'\n2. Right click on the " << f.install_folder
             << u" folder\n3. Click 'Delete' on the menu\n4. Click 'Yes' to the 'Confirm Folder Delete' message.";
        info_box(text.Str_ptr(), nullptr);
        if (program_ok && data_ok)
            return;
    }
    TString text(u"Some files or folders were not deleted from your computer\n\n");
    if (is_linux_host(f.host_name)) {
        text << u"Delete them using the 'File System'";
    } else if (windows) {
        text << u"Delete them as follows:\n1. Click on 'Start', then click on 'Search''\n2. Search for "
             << name_startP(f.install_folder.Str_ptr())
             << u"\n3. Right-click each file found and choose 'Delete'\n4. Close the window";
    } else {
        text << u"Delete them as follows:\n1. Click on 'Start', move to 'Programs'\n2. Click on 'Windows "
                u"Explorer'\n3. Find your "
             << f.install_folder
             << u" folder and click it\n4. Go to the 'File' menu and choose 'Delete'\n5. Click 'Yes' to the "
                u"'Confirm Folder Delete' message\n6. Close 'Windows Explorer'";
    }
    info_box(text.Str_ptr(), nullptr);
}

} // namespace

void Uninstall(TUninstallFields& f) {
    f.install_folder = u"";
    append_native(f.install_folder, plat::os::current_folder());
    fix_directory(f.install_folder);
    const std::string program_folder = native_path(f.install_folder);
    if (unfit_program_folder(program_folder)) {
        debug_msg(u"Missing folder to Uninstall", 1);
        uninstalL = false;
        return;
    }
    if (in_temp_space(program_folder)) {
        info_box(u"This Uninstaller program is not needed anymore.\n\n    P L E A S E    D E L E T E    I T.", nullptr);
        uninstalL = false;
        return;
    }
    // A home folder (or one above it) is never cleaned as a data folder, and the program
    // folder named again is no second one.
    if (!fit_data_folder(arg_data_foldeR) || plat::os::same_file(native_path(arg_data_foldeR), program_folder))
        arg_data_foldeR = u"";
    TString main_program;
    if (arg_data_foldeR.IsAny())
        main_program << arg_data_foldeR;
    else
        main_program << f.install_folder << u'/';
    main_program << secure_exE[0];
    const float version = version_num(main_program.Str_ptr());

    offer_questionnaire(f, version);

    TString question(u"Are you sure you want to completely remove\n     ");
    question << first_item() << u" and all its components?";
    if (!confirmed(question, u"Confirm Uninstall:")) {
        uninstalL = false;
        return;
    }
    if (version > 0) {
        TString data_question(u"Are you sure you want to delete all your ");
        data_question << first_item() << u" data?";
        if (!confirmed(data_question, u"Confirm Deleting of Data:")) {
            uninstalL = false;
            return;
        }
    }

    const bool items_ok = RemoveItems(f.install_folder);
    bool program_ok = true;
    bool data_ok = true;
    // The handler of encrypted files named the program that is going now.
    if (!plat::os::unregister_file_handler("zve", ZVE_HANDLER_ID))
        program_ok = false;
    RemoveFiles(program_ok);
    remove_whole_folders(f.install_folder, program_ok);
    const std::string data_folder = native_path(arg_data_foldeR);
    if (arg_data_foldeR.IsAny() && plat::os::change_folder(data_folder)) {
        RemoveFiles(data_ok);
        remove_whole_folders(arg_data_foldeR, data_ok);
    }
    // Out of the folders, so that they can go.
    if (!plat::os::change_folder(plat::os::temp_folder()))
        debug_msg(u"Unable to change the current folder\n  to the temporary folder", 1);
    if (!plat::os::remove_empty_folder(program_folder)) {
        debug_msg(u"Program directory not deleted", 1);
        program_ok = false;
    }
    if (arg_data_foldeR.IsAny() && !plat::os::remove_empty_folder(data_folder)) {
        debug_msg(u"Data directory not deleted", 1);
        data_ok = false;
    }
    report(f, items_ok, program_ok, data_ok);
}

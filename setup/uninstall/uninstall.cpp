#include "setup/uninstall/uninstall.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "crypto/workfile/work_journal.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_space.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/user_dirs.h"
#include "platform/os/xdg_assoc.h"
#include "records/settings/version_probe.h"
#include "setup/common/setup_globals.h"
#include "setup/questionnaire/questionnaire_seam.h"
#include "setup/shortcuts/shortcuts.h"
#include "setup/shortcuts/zve_icon.h"
#include "setup/uninstall/cut_off_told.h"
#include "setup/uninstall/made_folders.h"
#include "setup/uninstall/name_lists.h"
#include "setup/uninstall/program_files.h"
#include "setup/uninstall/remove_files.h"
#include "setup/uninstall/unfit_folders.h"

namespace {

TString first_item() { return TString(item_nameS[0]); }

// Every question of the uninstall destroys something: No is the default, so that a Return
// pressed out of habit keeps everything.
bool confirmed(const TString& text, const char16_t* caption) {
    return msg_box(text.Str_ptr(), caption, mb::YESNO | mb::ICONSTOP | mb::DEFBUTTON2) == mb::IDYES;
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

// The folder, ending in '/', and below it, as the user sees them in a file manager, its help
// and OldVersion folders that are there.
void add_folders(const TString& folder, TString& text) {
    TString f(folder);
    if (f.IsEmpty() || f.Str_ptr()[f.Length() - 1] != u'/')
        f << u'/';
    text << u"\n   " << f;
    for (const char16_t* name : {u"Help", u"OldVersion"}) {
        TString inner(f);
        inner << name;
        plat::os::TFileInfo info;
        if (plat::os::file_info(native_path(inner), info, false) && info.is_folder && !info.is_link)
            text << u"\n      " << name << u'/';
    }
}

// Every folder the uninstall will delete files in: the program folder, the data folder, and
// the help and OldVersion folders of each.
TString deletion_folders(const TUninstallFields& f) {
    TString text;
    add_folders(f.install_folder, text);
    if (arg_data_foldeR.IsAny())
        add_folders(arg_data_foldeR, text);
    return text;
}

// The uninstaller's own private folder when it runs from one, else the temporary folder.
std::string leaving_folder() {
    TString own;
    get_dir(own, exe_namE.Str_ptr() ? exe_namE.Str_ptr() : u"");
    std::string native = native_path(own);
    if (!native.empty() && in_temp_space(native) && is_a_folder(own.Str_ptr()))
        return native;
    return plat::os::temp_folder();
}

// The steps to take the entries out of the menu by hand: in their group, or, with none of
// them left in a group of their own, anywhere in the menu's folder, which stays.
TString menu_steps(const TString& install_folder) {
    TString desktop, group;
    // A menu that cannot be found has been told in its own box; the steps still say what to delete.
    (void)GetShortcutLocation(desktop, group, install_folder);
    const bool own_group = is_a_folder(group.Str_ptr());
    if (!own_group) {
        group = u"";
        append_native(group, plat::os::data_home() + "/applications");
    }
    TString text(u"1. Open the folder\n   ");
    text << group
         << u"\n   in your file manager\n2. Delete the entries whose names start with 'Data-Zelvane' and "
            u"'Uninstall-Data-Zelvane'";
    if (own_group)
        text << u"\n3. Delete the folder when it is empty.";
    else
        text << u",\n   in it or in a folder below it.";
    return text;
}

// Kept files are the user's: the folder that holds them stays, and the user is told where.
void tell_kept_folder(const std::string& folder) {
    TString text(u"The folder\n   ");
    append_native(text, folder);
    text << u"\nhas been kept: it holds files that may contain data.";
    info_box(text.Str_ptr(), nullptr);
}

// A folder the uninstall cannot read is no empty folder: the user hears which and why, and
// nothing is removed. Always false.
bool not_read(const TString& failure) {
    TString text(failure);
    text << u"\n\nNothing has been removed.";
    msg_box(text.Str_ptr(), u"Uninstall Stopped:", mb::OK | mb::ICONSTOP);
    return false;
}

// What went: the menu entries, everything of the program folder, everything of the data folder.
struct TRemoved {
    bool items = true;
    bool program = true;
    bool data = true;
    TString zve_moved_to; // the installation that opens encrypted files now; empty: none
    TString folders_stay; // the closing box's lines on the folders above that stay
};

// The folders the installation lay in that stay, each with why: the user may have expected
// them gone with it, or may look for files of theirs in them.
TString folders_stay_text(const std::vector<TStayingFolder>& folders) {
    TString text;
    if (folders.empty())
        return text;
    text << (folders.size() == 1 ? u"\n\nThe folder the program was installed in stays:"
                                 : u"\n\nThe folders the program was installed in stay:");
    for (const TStayingFolder& folder : folders) {
        text << u"\n   ";
        append_native(text, folder.path);
        text << (folder.made ? u"\n      it holds files that are not the program's"
                             : u"\n      it was there before the install");
    }
    return text;
}

// The program folder is the working folder; false, with uninstall mode off, when it is
// no folder to clean or the uninstaller runs from where it was unpacked.
bool fit_program_folder(TUninstallFields& f, std::string& program_folder) {
    f.install_folder = u"";
    append_native(f.install_folder, plat::os::current_folder());
    fix_directory(f.install_folder);
    program_folder = native_path(f.install_folder);
    if (unfit_program_folder(program_folder)) {
        // Only an installer that took such a folder put the program there; its files lie
        // among the user's, and deleting by name could take a file of the user's with them.
        TString text(u"The installation lies in:\n   ");
        text << f.install_folder
             << u"\nwhich is your home folder, a folder above\nit or the top folder of a disk. Its files lie\namong "
                u"your own, and the uninstaller cannot\ntell them apart: nothing has been removed.\n\nInstall "
             << first_item()
             << u" again into a folder of\nits own, then uninstall that installation,\nand delete the program's files "
                u"left here\nwith your file manager.";
        msg_box(text.Str_ptr(), u"Cannot Uninstall:", mb::OK | mb::ICONSTOP);
        return false;
    }
    if (in_temp_space(program_folder)) {
        // Such a folder is where a package was unpacked or a temporary copy ran, never an
        // installation; the copy of the uninstaller found there is the user's to delete.
        TString text(u"This uninstaller was started in a temporary folder:\n   ");
        text << f.install_folder
             << u"\nThere is no installation there, and nothing has been removed.\n\nThis copy of the uninstaller "
                u"is not needed anymore:\nplease delete it with your file manager.";
        info_box(text.Str_ptr(), nullptr);
        return false;
    }
    return true;
}

// The data folder the program was started with is cleaned too, unless it is a home folder
// (or one above it) or the program folder named again: then there is no second folder.
void drop_unfit_data_folder(const std::string& program_folder) {
    if (!fit_data_folder(arg_data_foldeR) || plat::os::same_file(native_path(arg_data_foldeR), program_folder))
        arg_data_foldeR = u"";
}

// The installed program's version, read from the data folder when there is one.
float installed_version(const TUninstallFields& f) {
    TString main_program;
    if (arg_data_foldeR.IsAny())
        main_program << arg_data_foldeR;
    else
        main_program << f.install_folder << u'/';
    main_program << secure_exE[0];
    return version_num(main_program.Str_ptr());
}

// The folders of the entries, each once, ending in '/'.
void add_entry_folders(const std::vector<TString>& entries, TString& text) {
    std::vector<TString> folders;
    for (const TString& e : entries) {
        TString folder;
        get_dir(folder, e.Str_ptr());
        if (std::none_of(folders.begin(), folders.end(), [&](const TString& f) { return f.Eq(folder, 0); }))
            folders.push_back(folder);
    }
    for (const TString& folder : folders)
        text << u"\n      " << folder;
}

// The desktop's entries the uninstall takes out, each kind with where it lies, so that
// the user knows beforehand what goes besides the folders' files: only what starts this
// installation. Entries, icon and opening of encrypted files that another installation has
// taken over are that one's, and are neither named nor removed.
TString entry_places(const TUninstallFields& f) {
    TString data, config;
    append_native(data, plat::os::data_home());
    append_native(config, plat::os::config_home());
    const std::vector<TString> in_menu = menu_entries_of(f.install_folder);
    const std::vector<TString> on_desktop = desktop_entries_of(f.install_folder);
    const bool handler = !zve_handler_elsewhere(f.install_folder);
    const std::vector<TString> others = other_installations(f.install_folder);
    if (in_menu.empty() && on_desktop.empty() && !handler)
        return {};
    TString text(u"\n\nThese entries will be removed too:");
    if (!in_menu.empty()) {
        text << u"\n   the menu entries and their folder:";
        add_entry_folders(in_menu, text);
    }
    if (!on_desktop.empty()) {
        text << u"\n   the desktop entries:";
        add_entry_folders(on_desktop, text);
    }
    if (handler && !others.empty()) {
        text << u"\n\nThe opening of encrypted files (.zve) moves to the\ninstallation in:\n   " << others.front();
    } else if (handler) {
        text << u"\n   the icon of encrypted files (.zve):\n      " << data << u"/icons/hicolor/";
        text << u"\n   the opening of encrypted files with " << first_item() << u":\n      " << data
             << u"/applications/\n      " << data << u"/mime/packages/\n      " << config << u"/mimeapps.list";
    }
    return text;
}

// The key files the uninstall deletes, each folder's under its name (ending in '/'), a long
// list cut with a count; empty when there are none.
TString key_files_text(const TUninstallFields& f, TString& failure) {
    std::vector<TString> folders{f.install_folder};
    if (arg_data_foldeR.IsAny())
        folders.push_back(arg_data_foldeR);
    std::vector<std::vector<TString>> keys;
    std::vector<size_t> sizes;
    for (const TString& folder : folders) {
        keys.emplace_back();
        if (!deleted_key_files(folder, keys.back(), failure))
            return {};
        sizes.push_back(keys.back().size());
    }
    const std::vector<size_t> shown = named_shares(sizes);
    TString text;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (keys[i].empty())
            continue;
        TString folder(folders[i]);
        if (folder.Str_ptr()[folder.Length() - 1] != u'/')
            folder << u'/';
        text << u"\n   " << folder;
        for (size_t k = 0; k < shown[i]; ++k)
            text << u"\n      " << keys[i][k];
        if (shown[i] < sizes[i])
            text << u"\n      ... and " << static_cast<int>(sizes[i] - shown[i]) << u" more";
    }
    return text;
}

// The two confirmations, the first naming every folder to delete in and every kind of
// entry to remove; the second only when a program (and so its data) is there, naming the
// key files that go with the data and what their loss means.
bool user_confirms(const TUninstallFields& f, float version, const TString& folders) {
    TString question(u"Are you sure you want to completely remove\n     ");
    question << first_item() << u" and all its components?\n\nFiles will be deleted in:" << folders;
    if (!confirmed(question, u"Confirm Uninstall:"))
        return false;
    if (version <= 0)
        return true;
    TString data_question(u"Are you sure you want to delete all your ");
    data_question << first_item() << u" data?";
    TString failure;
    const TString keys = key_files_text(f, failure);
    if (failure.IsAny())
        return not_read(failure);
    if (keys.IsAny())
        data_question
            << u"\n\nYour key files will be deleted with it:" << keys
            << u"\n\nFiles encrypted for these keys can then no\nlonger be decrypted, unless you have a backup\n"
               u"of the key files.";
    return confirmed(data_question, u"Confirm Deleting of Data:");
}

// Whatever the install did not make stays; the user hears of all of it before anything
// goes, and a No leaves the installation whole. The kept entries, as whole paths, of the
// program folder come first; kept_in_program counts them. A folder that cannot be read
// stops the uninstall before anything goes.
bool users_files(const TUninstallFields& f, std::vector<TString>& kept, size_t& kept_in_program) {
    kept.clear();
    TString failure;
    std::vector<TString> names;
    if (!kept_entries(f.install_folder, names, failure))
        return not_read(failure);
    for (const TString& name : names) {
        TString path(f.install_folder);
        path << u'/' << name;
        kept.push_back(path);
    }
    kept_in_program = kept.size();
    if (arg_data_foldeR.IsAny()) {
        if (!kept_entries(arg_data_foldeR, names, failure))
            return not_read(failure);
        for (const TString& name : names) {
            TString path(arg_data_foldeR);
            path << name;
            kept.push_back(path);
        }
    }
    return true;
}

TRemoved remove_program(const TUninstallFields& f, const std::string& program_folder) {
    TRemoved removed;
    removed.items = RemoveItems(f.install_folder);
    const std::vector<TString> others = other_installations(f.install_folder);
    // The one installation left in the menu needs no folder in its entries' names.
    if (others.size() == 1)
        (void)rename_entries(others.front(), false); // a longer name only
    // The handler of encrypted files named the program that is going now, and their icon
    // was the program's; the type itself was the install's too: without it the desktop
    // would still name encrypted files after the program, with an icon that is gone. All
    // three stay when another installation has taken the handler over, and go over to one
    // that remains.
    if (!zve_handler_elsewhere(f.install_folder) && !others.empty()) {
        removed.zve_moved_to = others.front();
        if (!take_zve_association(others.front()))
            removed.program = false;
    } else if (!zve_handler_elsewhere(f.install_folder)) {
        const bool handler_gone = static_cast<bool>(plat::os::unregister_file_handler("zve", ZVE_HANDLER_ID));
        const bool type_gone = static_cast<bool>(plat::os::remove_file_type("zve"));
        if (!remove_zve_icon() || !handler_gone || !type_gone)
            removed.program = false;
    }
    // Only inside the program folder itself: RemoveFiles works on the current folder.
    if (plat::os::change_folder(program_folder)) {
        RemoveFiles(removed.program);
        RemoveInnerFolders(removed.program);
    } else {
        removed.program = false;
    }
    if (arg_data_foldeR.IsAny() && plat::os::change_folder(native_path(arg_data_foldeR))) {
        RemoveFiles(removed.data);
        RemoveInnerFolders(removed.data);
    }
    return removed;
}

// A folder the uninstall emptied but could not remove: the user hears which, why, and what
// it still holds, in the system's words.
void tell_folder_stays(const std::string& folder, const plat::os::TOsResult& why) {
    TString text(u"The folder\n   ");
    append_native(text, folder);
    text << u"\ncould not be removed:\n   ";
    append_native(text, why.message);
    std::vector<std::string> names;
    if (plat::os::folder_names(folder, names) && !names.empty()) {
        std::sort(names.begin(), names.end());
        text << u"\nIt still holds:";
        for (const std::string& n : names) {
            text << u"\n   ";
            append_native(text, n);
        }
    }
    text << u"\n\nDelete it with your file manager.";
    info_box(text.Str_ptr(), nullptr);
}

// Out of the folders, so that they can go; into the uninstaller's own folder, which goes
// when it ends, so that a report written from now on leaves nothing behind. A folder that
// holds kept files stays.
void remove_folders(const std::string& program_folder, bool program_kept, bool data_kept, TRemoved& removed) {
    if (!plat::os::change_folder(leaving_folder()))
        debug_msg(u"Unable to change the current folder\n  to the temporary folder", 1);
    if (program_kept) {
        tell_kept_folder(program_folder);
    } else if (const plat::os::TOsResult gone = plat::os::remove_empty_folder(program_folder); !gone) {
        tell_folder_stays(program_folder, gone);
        removed.program = false;
    }
    if (arg_data_foldeR.IsEmpty())
        return;
    const std::string data_folder = native_path(arg_data_foldeR);
    if (data_kept) {
        tell_kept_folder(data_folder);
    } else if (const plat::os::TOsResult gone = plat::os::remove_empty_folder(data_folder); !gone) {
        tell_folder_stays(data_folder, gone);
        removed.data = false;
    }
}

// The program keeps its work journal in a folder of its own below the user's state folder;
// with the program gone that folder goes once it is empty, and the program's folder above
// it too. One that still holds something stays, and the state folder itself is the user's.
void remove_work_folders() {
    // The journals that ended runs of the program and of the install left there are settled
    // first, as the program's next start would; one of a program still running stays.
    (void)sweep_work_files(); // only a count
    tell_settled_merges();
    // Its own journal, made by the erases of this run, goes too once it names nothing.
    (void)end_work_journal();
    const std::string own = plat::os::state_home() + "/zelvane";
    for (const std::string& folder : {own + "/work", own}) {
        plat::os::TFileInfo info;
        if (plat::os::file_info(folder, info, false) && info.exists && info.is_folder && !info.is_link)
            (void)plat::os::remove_empty_folder(folder); // not empty: it stays, as it should
    }
}

// True when everything went that was to go.
bool report(const TUninstallFields& f, const TRemoved& removed) {
    if (removed.zve_moved_to.IsAny()) {
        TString text(u"Encrypted files (.zve) now open with the\ninstallation in:\n   ");
        text << removed.zve_moved_to;
        info_box(text.Str_ptr(), nullptr);
    }
    const bool items_ok = removed.items;
    if (items_ok && removed.program && removed.data) {
        TString text(u"All program components have been deleted.");
        text << removed.folders_stay;
        info_box(text.Str_ptr(), nullptr);
        return true;
    }
    if (!items_ok) {
        TString text(first_item());
        text << u" could not be removed from\nyour menu of applications\n\nRemove it as follows:\n"
             << menu_steps(f.install_folder);
        info_box(text.Str_ptr(), nullptr);
        if (removed.program && removed.data)
            return false;
    }
    info_box(u"Some files or folders were not deleted from your computer\n\nDelete them with your file manager",
             nullptr);
    return false;
}

} // namespace

bool Uninstall(TUninstallFields& f) {
    std::string program_folder;
    if (!fit_program_folder(f, program_folder)) {
        uninstalL = false;
        return false;
    }
    drop_unfit_data_folder(program_folder);
    const float version = installed_version(f);
    offer_questionnaire(f, version);
    std::vector<TString> kept;
    size_t kept_in_program = 0;
    TString places = deletion_folders(f);
    places << entry_places(f);
    if (!users_files(f, kept, kept_in_program) || !user_confirms(f, version, places) || !keep_and_continue(kept)) {
        uninstalL = false;
        return false;
    }
    // Read before the note goes with the program's files.
    const std::vector<std::string> made_above = noted_made_folders(program_folder);
    TRemoved removed = remove_program(f, program_folder);
    remove_folders(program_folder, kept_in_program > 0, kept.size() > kept_in_program, removed);
    if (removed.program && kept_in_program == 0)
        remove_made_folders(made_above);
    removed.folders_stay = folders_stay_text(folders_that_stay(program_folder, made_above));
    remove_work_folders();
    return report(f, removed);
}

// The copy of the package: the loop over the manifest's entries, the kept package, the
// sample key pair, the desktop entries and the closing report.

#include "setup/wizard/install_copy.h"

#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/run_program.h"
#include "foundation/ui/program_globals.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/folder_search.h"
#include "records/program/sample_pair.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/checksum_copy.h"
#include "setup/copy/setup_manifest.h"
#include "setup/uninstall/program_files.h"
#include "setup/wizard/copy_entry.h"
#include "setup/wizard/items.h"
#include "setup/wizard/step_seams.h"

namespace {

// Any public or private key file, whatever its pair is called.
bool holds_key_pair(const TString& folder) {
    std::vector<plat::os::TSearchRec> entries;
    // An unreadable folder cannot be shown to hold none; no pair is made over it.
    if (const plat::os::TOsResult listed = plat::os::list_folder(native_path(folder) + "/*", entries);
        !listed && listed.code != plat::os::ERROR_FILE_NOT_FOUND)
        return true;
    for (const plat::os::TSearchRec& entry : entries) {
        TString name;
        append_native(name, entry.Name);
        if (made_for_the_program(name) &&
            (name.Contains(u".bkey", 1) || name.Contains(u".vkey", 1) || name.Contains(u"_vkey.zve", 1)))
            return true;
    }
    return false;
}

const char16_t* kept_package_name() {
    if (SU_DISK_type == 'U')
        return free_sfX ? sfx_fu_namE : sfx_pu_namE;
    return sfx_full_namE;
}

// The loop over the entries; false when an entry stopped the install.
bool copy_entries(TSetupRun& run, const TSetupView& view) {
    run.disk_number = 0;
    run.file_index = 1;
    run.first_manifest_index = 1;
    run.all_copied = true;
    bool owner_fixed = false;
    for (bool first_pass = true; !run.cancel_flag; first_pass = false) {
        if (NUM_disks == 0) {
            if (!first_pass && run.file_index > run.FromPath.Upper())
                break;
        } else if (run.disk_number >= NUM_disks && run.file_index > run.FromPath.Upper()) {
            break;
        }
        tslice();
        const TEntryResult result = copy_entry(run, view);
        if (result == TEntryResult::stopped || result == TEntryResult::no_previous_version)
            return false;
        if (result == TEntryResult::failed && !owner_fixed) {
            owner_fixed = true;
            (void)fix_owner_permission(run.install_folder.Str_ptr()); // no meaning here; the copy told its failure
        }
    }
    return true;
}

// A new installation gets a key pair of its own. One over an existing installation keeps
// the pair it has, whatever the program's first start renamed it to; a restore brings the
// user's keys back; and a package that did not install whole makes none: the run that
// completes the installation does.
void make_own_key_pair(TSetupRun& run, TForm* owner) {
    if (run.cancel_flag || !run.all_copied || (run.folder_existed && run.restore_folder.IsAny()) ||
        holds_key_pair(run.install_folder))
        return;
    TString error;
    if (make_sample_pair(run.install_folder, error) == 'X') {
        run.all_copied = false;
        info_box(error.Str_ptr(), owner);
    }
}

// A package that did not install whole is no copy worth keeping: the one kept by an
// earlier install stays.
void keep_package(const TSetupRun& run, const TSetupView& view) {
    if (!run.all_copied)
        SFXPath = u"";
    if (!run.cancel_flag && SFXPath.IsAny()) {
        view.show_status(TString(u"Copying the installer package"));
        TString kept(run.install_folder);
        kept << u'/' << kept_package_name();
        int code = COPY_UNCHECKED;
        if (!copy_file(kept.Str_ptr(), SFXPath.Str_ptr(), code, install_progress))
            SFXPath = u"";
    }
    view.show_status(TString());
}

// How to start the program, as the entries made allow: from the desktop, or, for a user
// without a desktop folder, from the menu, with one line saying why there is no icon.
void add_start_text(TString& text, const TString& name, const TSetupRun& run) {
    text << u"To start " << name << u":\n";
    if (run.on_desktop) {
        text << u"Go to your desktop and double-click the " << name << u" icon.\n";
        return;
    }
    text << u"Choose " << name << u" in your menu of applications.\nNo desktop icons: there is no desktop folder.\n";
}

// The closing text and box; every install ends with one, a partial one with a box that
// says what is missing.
void show_closing(const TSetupRun& run, bool mac, bool items_made) {
    const TString name(item_nameS[0]);
    TString text;
    if (NUM_disks == 0) {
        if (!run.all_copied) {
            text << u"The software will probably still work\n";
        } else if (SFXPath.IsAny()) {
            text << u"The file: " << name_startP(SFXPath.Str_ptr()) << u" (which you downloaded), has\nbeen put in the "
                 << u"folder where " << name << u" is installed.\nA copy will be saved to your backup the first time\n"
                 << u"you do a backup.\n\n";
        }
    } else {
        text << u"Please remove the memory stick or CD you installed from.";
    }
    if (mac) {
        // The desktop entries were not made on this host: the user starts the program from
        // its folder.
        text << u"To start " << name << u":\nOpen the folder\n   " << run.install_folder
             << u"\nin your file manager and double-click the program " << secure_exE[0] << u".";
        msg_box(text.Str_ptr(), run.all_copied ? u"Setup has completed" : u"Some files not copied",
                mb::OK | mb::ICONINFORMATION);
    } else if (items_made) {
        add_start_text(text, name, run);
        const char16_t* caption =
            run.all_copied ? u"Setup has completed successfully." : u"Some files were not copied.";
        if (!is_linuX && run.start_program.IsAny()) {
            text << u"\nDo you want to " << (run.all_copied ? u"start " : u"try starting ") << name << u" now?";
            if (msg_box(text.Str_ptr(), caption, mb::YESNO | mb::ICONQUESTION) == mb::IDYES)
                // The text above has told the user how to start it from the desktop.
                (void)run_program(run.start_program.Str_ptr(), nullptr, run.start_folder.Str_ptr(), nullptr, 1);
        } else {
            msg_box(text.Str_ptr(), caption, mb::OK | mb::ICONINFORMATION);
        }
    } else if (!is_linuX) {
        text << u"The software was installed but some program icons\nwere not created.   Please create them manually, "
             << u"so\nyou can run " << name << u" in the " << name_startP(run.install_folder.Str_ptr()) << u" folder";
        msg_box(text.Str_ptr(), u"SETUP PARTIALLY COMPLETED !!!", mb::OK | mb::ICONSTOP);
    } else {
        // The reasons have been reported; the user still learns that the install is not
        // whole and how to start the program without its entries.
        text << u"The software was installed, but some of its menu\nentries were not made. You can start " << name
             << u"\nfrom its folder:\n   " << run.install_folder << u'/' << secure_exE[0];
        msg_box(text.Str_ptr(), u"SETUP PARTIALLY COMPLETED !!!", mb::OK | mb::ICONSTOP);
    }
}

} // namespace

bool copy_all(TSetupRun& run, const TSetupView& view) {
    if (!copy_entries(run, view))
        return false;
    make_own_key_pair(run, view.owner);
    keep_package(run, view);
    if (run.cancel_flag)
        return false;
    const bool mac = run.host_name.Eq(u"Mac");
    bool items_made = false;
    if (!mac) {
        show_hourglass();
        items_made = CreateItems(run, [&view](const TString& text) { view.show_status(text); });
        remove_hourglass();
    }
    if (werroR.IsAny())
        debug_msg(werroR.Str_ptr(), 1);
    show_closing(run, mac, items_made);
    // An install whose program cannot be found in the menu is not complete.
    run.completed = run.all_copied && (mac || items_made);
    return true;
}

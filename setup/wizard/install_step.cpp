// The Install step: the folder as typed, the questions of the versions and of entries that
// would move from an installation elsewhere, the package checked, the user's data kept in
// OldVersion, the install folder made, a backup restored, then the copy of the package.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "forms/controls/list_items.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/last_error.h"
#include "platform/os/user_dirs.h"
#include "setup/uninstall/made_folders.h"
#include "setup/wizard/backup_restore.h"
#include "setup/wizard/copy_entry.h"
#include "setup/wizard/entries_elsewhere.h"
#include "setup/wizard/own_folder.h"
#include "setup/wizard/setup_form.h"
#include "setup/wizard/step_seams.h"

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "~" and "~/..." stand for the home folder, as in a terminal.
std::string with_home(const std::string& text) {
    if (text == "~" || text.rfind("~/", 0) == 0)
        return plat::os::home_folder() + text.substr(1);
    return text;
}

} // namespace

bool TpSetupForm::TakeTypedFolder() {
    TString typed(pInstallFolder->Text().c_str());
    const std::string folder = with_home(trimmed(native_path(typed)));
    // A relative path would name a folder below wherever the package was unpacked.
    if (folder.empty() || folder[0] != '/') {
        TString text(u"Please type the whole path of the folder to install to,\nstarting with / (or with ~/ for "
                     u"your home folder):\n   ");
        text << typed;
        info_box(text.Str_ptr(), this);
        SetActiveControl(pInstallFolder);
        return false;
    }
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    run_.install_folder = u"";
    append_native(run_.install_folder, normal);
    pInstallFolder->SetText(run_.install_folder.Str_ptr());
    return NewFolder(false) && FolderIsFree() && FolderIsOurs();
}

bool TpSetupForm::FolderIsFree() {
    if (lock_.Take(run_.install_folder) == TInstallLock::TTake::taken)
        return true;
    info_box(install_busy_text(run_.install_folder).Str_ptr(), this);
    pMessage->SetCaption(u"Nothing was changed. Choose a folder, then click Install.");
    SetActiveControl(pInstallFolder);
    return false;
}

bool TpSetupForm::FolderIsOurs() {
    std::vector<TString> names;
    TString failure;
    if (!users_entries(run_.install_folder, names, failure)) {
        failure << u"\nNothing was changed. Choose another folder.";
        info_box(failure.Str_ptr(), this);
    } else if (names.empty() || install_among_users_files(run_.install_folder, names)) {
        return true;
    }
    pMessage->SetCaption(u"Nothing was changed. Choose a folder, then click Install.");
    SetActiveControl(pInstallFolder);
    return false;
}

bool TpSetupForm::InstallAgreed() {
    // The versions first: a No there changes the folder, which the entries' question is about.
    run_.version_checked = true;
    switch (check_versions(run_)) {
    case TEntryResult::copied: break;
    case TEntryResult::no_previous_version:
        // Asked again for the folder the user changes to.
        run_.version_checked = false;
        ChooseFolderOfPreviousVersion();
        return false;
    default: CloseWizard(); return false;
    }
    if (const TString elsewhere = installation_elsewhere(run_);
        elsewhere.IsAny() && !entries_may_move(run_, elsewhere)) {
        run_.version_checked = false;
        pMessage->SetCaption(u"Nothing was changed. Choose a folder, then click Install.");
        SetActiveControl(pInstallFolder);
        return false;
    }
    return true;
}

void TpSetupForm::ChooseFolderOfPreviousVersion() {
    pMessage->SetCaption(u"Choose the folder of your previous version, then click Install.");
    SetActiveControl(pInstallFolder);
    // The picker starts where the entries say the previous version is, when they do.
    TString folder = installation_elsewhere(run_);
    if (folder.IsEmpty())
        folder = run_.install_folder;
    if (!pick_folderP(folder, this, u"Select the folder with your previous version:"))
        return;
    run_.install_folder = folder;
    pInstallFolder->SetText(run_.install_folder.Str_ptr());
    (void)NewFolder(false); // a folder it refuses has been told; the page stays either way
}

void TpSetupForm::ReadRestoreFolder() {
    if (pRestoreDX->Visible())
        get_list_item(run_.restore_folder, pRestoreDX);
    else
        run_.restore_folder = pRestoreFolder->Text().c_str();
    const int n = run_.restore_folder.Length();
    if (n > 1 && run_.restore_folder.Str_ptr()[n - 1] == u'/')
        run_.restore_folder.Truncate(n - 1);
}

bool TpSetupForm::MakeInstallFolder() {
    const std::vector<std::string> above = missing_folders_above(native_path(run_.install_folder));
    if (make_private_foldersP(run_.install_folder)) {
        // Another installer may have made it meanwhile; it holds the folder then.
        if (lock_.Take(run_.install_folder) == TInstallLock::TTake::busy) {
            TString text = install_busy_text(run_.install_folder);
            text << u"\n\nNothing was installed.";
            info_box(text.Str_ptr(), this);
            CloseWizard();
            return false;
        }
        run_.folder_created = true;
        // Without the note the uninstall leaves those folders, as it leaves the user's.
        (void)note_made_folders(native_path(run_.install_folder), above);
        return true;
    }
    // Checked on the folder page, but the disk may have changed since: nothing is copied
    // into a folder that is not there.
    TString text(u"Cannot create folder: ");
    text << run_.install_folder << u"\n";
    const int code = plat::os::last_errno();
    append_native(text, code != 0 ? std::error_code(code, std::generic_category()).message()
                                  : plat::os::last_error_text(plat::os::last_error()));
    text << u"\n\nNothing was installed.";
    info_box(text.Str_ptr(), this);
    CloseWizard();
    return false;
}

void TpSetupForm::Install() {
    // What the user typed counts as much as what was browsed to; nothing changes before the
    // folders are settled and the questions (which name them) answered.
    ReadRestoreFolder();
    if (!TakeTypedFolder())
        return;
    if (restores_onto_itself(run_.restore_folder, run_.install_folder))
        run_.restore_folder = u"";
    if (!InstallAgreed())
        return;
    // All or nothing: a package with one bad file must not leave a mix of old and new files.
    if (!PackageIsWhole()) {
        CloseWizard();
        return;
    }
    pReject->SetVisible(true);
    pProgressBar->SetVisible(true);
    TString debug_file(run_.install_folder);
    debug_file << u"/Debug.txt";
    if (file_exists(debug_file.Str_ptr()))
        (void)delete_file(debug_file.Str_ptr()); // an old log only

    run_.folder_existed = is_a_folder(run_.install_folder.Str_ptr());
    if (!BackupFiles()) {
        CloseWizard();
        return;
    }
    if (!run_.folder_existed && !MakeInstallFolder())
        return;
    if (run_.restore_folder.IsAny() && restore_readable(run_.restore_folder, this))
        (void)restore_backup(run_, view()); // it has told the user what it could not restore
    else if (run_.folder_created)
        run_.convert_flag = false;
    (void)CopyAll(); // it tells the user how the copy ended
    CloseWizard();
}

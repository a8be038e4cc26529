// The folder page: where to install, and which backup to restore from.

#include <filesystem>
#include <optional>

#include "forms/controls/list_items.h"
#include "forms/dialogs/file_dialogs.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"
#include "platform/vcl/dialogs.h"
#include "records/settings/perm_vars.h"
#include "setup/common/setup_globals.h"
#include "setup/wizard/backup_restore.h"
#include "setup/wizard/folder_write.h"
#include "setup/wizard/items.h"
#include "setup/wizard/own_folder.h"
#include "setup/wizard/setup_form.h"

namespace {

// Missing parents too, each the user's alone. "/" is never made.
bool make_private_folders(const TString& folder) {
    const std::string native = native_path(folder);
    if (native.empty() || native == "/")
        return false;
    return plat::os::make_folders(native, 0700) && is_a_folder(folder.Str_ptr());
}

int64_t size_on_disk(const TString& path) {
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(path), info) || !info.exists || info.is_folder)
        return -1;
    return info.size;
}

void drop_trailing_slash(TString& folder) {
    const int n = folder.Length();
    if (n > 1 && folder.Str_ptr()[n - 1] == u'/')
        folder.Truncate(n - 1);
}

// The volume of the folder, or of its nearest existing parent while it does not exist yet.
std::optional<plat::os::TVolume> volume_holding(const TString& folder) {
    std::filesystem::path path(native_path(folder));
    while (!path.empty() && !plat::os::path_exists(path.string()) && path != path.root_path())
        path = path.parent_path();
    if (path.empty())
        return std::nullopt;
    return plat::os::volume_of_path(path.string());
}

bool accepted_drive(unsigned type) {
    return type == plat::os::DRIVE_REMOVABLE || type == plat::os::DRIVE_FIXED || type == plat::os::DRIVE_REMOTE;
}

bool try_again(const TString& error) {
    TString text(error);
    text << u"\n       Try again?";
    return msg_box(text.Str_ptr(), u"Install Folder:", mb::YESNO | mb::ICONWARNING) == mb::IDYES;
}

// Record files that mark a folder as holding the program's data, for the backup search.
const char16_t* record_fileS[] = {u"Zelvane.phf", u"Profile.phf", u"History.phf", nullptr};

} // namespace

// The proposed install folder lies below hidden folders (~/.local/share): the picker lists
// them, so that the user sees where the folder is and can choose it.
bool pick_install_folder(TString& folder, TComponent* owner, const char16_t* title) {
    return choose_folder(folder, owner, title, 0, ofShowHidden);
}

TPickFolder pick_folderP = pick_install_folder;
TMakeFolder make_private_foldersP = make_private_folders;
TFileSize package_sizeP = size_on_disk;
[[maybe_unused]] const bool seams_reset = plat::os::keep_initial(pick_folderP, make_private_foldersP, package_sizeP);

TString default_install_folder() {
    TString folder;
    append_native(folder, plat::os::data_home());
    folder << u'/' << default_diR;
    return folder;
}

void TpSetupForm::TurnPage() {
    pMessage->SetCaption(u"");
    pAccept->SetCaption(u"Install");
    pReject->SetCaption(u"Cancel");
    pLicense->SetVisible(false);
    pDiskName->SetVisible(false);
    const int up = InstallHeading->Top() - pLicense->Top();
    for (TControl* c : std::initializer_list<TControl*>{InstallHeading, pInstallFolder, pBrowseInstall, RestoreHeading,
                                                        pRestoreFolder, pRestoreDX, pBrowseRestore, pDontRestore})
        c->SetTop(c->Top() - up);
    pRestoreDX->SetVisible(false);
    pMessage->SetTop(pRestoreFolder->Top() + 2 * pRestoreFolder->Height());
    pProgressBar->SetTop(pMessage->Top() + 2 * pMessage->Height());
    // The folder page is shorter than the agreement: the buttons and the notice follow the
    // progress bar, and the form ends below them, so no empty band stands over the buttons.
    const int buttons_up = pAccept->Top() - (pProgressBar->Top() + pProgressBar->Height() + pMessage->Height());
    if (buttons_up > 0) {
        for (TControl* c : std::initializer_list<TControl*>{pAccept, pReject, Image1, pNotice})
            c->SetTop(c->Top() - buttons_up);
        SetClientHeight(ClientHeight() - buttons_up);
    }

    if (!FindItems(run_))
        run_.install_folder = default_install_folder();
    drop_trailing_slash(run_.install_folder);
    pInstallFolder->SetText(run_.install_folder.Str_ptr());

    char16_t name[18] = {};
    setup_perm(name, secure_exE[0]);
    run_.settings_name = name;
}

void TpSetupForm::ChooseRestore() {
    found_backups_.clear();
    backups_listed_ = false;
    if (SFXPath.IsAny()) {
        TString folder;
        get_dir(folder, SFXPath.Str_ptr());
        if (folder.Length() == 0 || folder.Str_ptr()[folder.Length() - 1] != u'/')
            folder << u'/';
        TString pattern(folder);
        pattern << u"*.phf";
        TString found;
        if (file_search(found, pattern.Str_ptr(), false)) {
            stop_file_search();
            drop_trailing_slash(folder);
            found_backups_.push_back(folder);
            OfferRestore();
            return;
        }
    }
    app_foldeR = run_.install_folder;
    app_foldeR << u'/';
    data_foldeR = app_foldeR;
    MAX_FILE_NESTING = 2;
    phf_file_lisT = record_fileS;
    pMessage->SetCaption(u"Searching for backup folders...");
    for (int i = 0; i < 15; ++i)
        tslice();
    TListN<TString> found("Backups");
    find_phf_folders(found, false);
    pMessage->SetCaption(u"");
    for (int i = 1; i <= found.Num_ele(); ++i)
        found_backups_.push_back(found[i]);
    backups_listed_ = true;
    OfferRestore();
}

// The backups found, less the install folder itself under any name that reaches it: a
// folder is never its own backup. Offered again whenever the install folder changes, until
// the user chooses a backup (or none) of their own.
void TpSetupForm::OfferRestore() {
    if (restore_by_user_)
        return;
    TString install(pInstallFolder->Text().c_str());
    drop_trailing_slash(install);
    TListN<TString> folders("Backups");
    for (const TString& f : found_backups_) {
        TString folder(f);
        drop_trailing_slash(folder);
        if (!restores_onto_itself(folder, install))
            folders.Add(f);
    }
    if (folders.Num_ele() < 1) {
        OfferNoRestore();
    } else if (!backups_listed_) {
        run_.restore_folder = folders[1];
        pRestoreFolder->SetText(folders[1].Str_ptr());
        pDontRestore->SetVisible(true);
    } else {
        offering_ = true;
        new_list_box(pRestoreDX, folders, nullptr);
        select_item(pRestoreDX, 1);
        offering_ = false;
        run_.restore_folder = folders[1];
        pRestoreFolder->SetVisible(false);
        pRestoreDX->SetVisible(true);
        pDontRestore->SetVisible(true);
    }
    ShowRestoreSource();
}

void TpSetupForm::OfferNoRestore() {
    run_.restore_folder = u"";
    pRestoreDX->SetVisible(false);
    pRestoreFolder->SetText(u"");
    pRestoreFolder->SetVisible(true);
    pDontRestore->SetVisible(false);
}

void TpSetupForm::ShowRestoreSource() {
    TString folder(run_.restore_folder);
    drop_trailing_slash(folder);
    pMessage->SetCaption(restores_installation(folder) ? RESTORE_FROM_INSTALLATION : u"");
}

bool TpSetupForm::NewFolder(bool browse) {
    for (bool retry = false;; retry = true) {
        if (browse) {
            TString chosen(run_.install_folder);
            // A picker opened again for a refused folder leaves that folder refused.
            if (!pick_folderP(chosen, this, u"Select a folder to install to:"))
                return !retry;
            run_.install_folder = chosen;
            pInstallFolder->SetText(run_.install_folder.Str_ptr());
        }
        // The uninstaller removes the folder with what the install put there: it must be a
        // folder of the program's own, whatever disk it is on.
        TString error = install_folder_refusal(run_.install_folder);
        const std::optional<plat::os::TVolume> volume = volume_holding(run_.install_folder);
        if (error.IsAny() || !volume) {
            // Told below; a disk the volume table does not list (a stick mounted by hand) is
            // judged like any other folder, by the rules above and by writing into it.
        } else if (volume->drive_type == plat::os::DRIVE_CDROM) {
            // Discs are mounted read-only; the program could never write its records there.
            error = u"Cannot install to a CD or DVD, which cannot be written:\n   ";
            append_native(error, volume->mount_point);
        } else if (!accepted_drive(volume->drive_type)) {
            error = u"Cannot determine the drive type for:\n   ";
            error << run_.install_folder;
        }
        // The folder is made by Install, not by choosing it: a choice the user changes or
        // cancels must leave nothing behind. Here it is tried that it can be made, or that a
        // folder there takes files.
        if (error.IsEmpty())
            error = folder_write_refusal(run_.install_folder);
        if (error.IsEmpty()) {
            drop_trailing_slash(run_.install_folder);
            pInstallFolder->SetText(run_.install_folder.Str_ptr());
            return true;
        }
        if (!try_again(error))
            return false;
        browse = true;
    }
}

bool TpSetupForm::FindRestoreFolder() {
    for (;;) {
        TString chosen(run_.restore_folder);
        if (!pick_folderP(chosen, this, u"Select a folder to restore from:")) {
            run_.restore_folder = u"";
            pRestoreFolder->SetText(u"");
            return true;
        }
        run_.restore_folder = chosen;
        pRestoreFolder->SetText(run_.restore_folder.Str_ptr());
        const std::optional<plat::os::TVolume> volume = volume_holding(run_.restore_folder);
        if (!volume) {
            TString text(u"There seems to be a problem with the\nfolder you are trying to restore from:\n   ");
            text << run_.restore_folder << u"\nOn the next window, please look for it and open it.";
            info_box(text.Str_ptr(), this);
            TString found(run_.restore_folder);
            if (pick_folderP(found, this, u"Please find the folder to restore from:"))
                run_.restore_folder = found;
            else
                run_.restore_folder = u"";
        } else if (!accepted_drive(volume->drive_type) && volume->drive_type != plat::os::DRIVE_CDROM) {
            TString error(u"Cannot determine the drive type for:\n   ");
            error << run_.restore_folder;
            if (!try_again(error))
                return false;
            continue;
        }
        drop_trailing_slash(run_.restore_folder);
        pRestoreFolder->SetText(run_.restore_folder.Str_ptr());
        return true;
    }
}

// A refused or cancelled folder has been told, or leaves the page as it was.
void TpSetupForm::pBrowseInstallClick(TObject*) { (void)NewFolder(true); }

void TpSetupForm::pBrowseRestoreClick(TObject*) {
    restore_by_user_ = true;
    (void)FindRestoreFolder(); // none found leaves the page as it was
    pRestoreDX->SetVisible(false);
    pRestoreFolder->SetVisible(true);
    pRestoreFolder->SetText(run_.restore_folder.Str_ptr());
    pDontRestore->SetVisible(run_.restore_folder.IsAny());
    ShowRestoreSource();
}

void TpSetupForm::pDontRestoreClick(TObject*) {
    restore_by_user_ = true;
    pRestoreDX->SetVisible(false);
    pDontRestore->SetVisible(false);
    run_.restore_folder = u"";
    pRestoreFolder->SetText(u"");
    pRestoreFolder->SetVisible(true);
    ShowRestoreSource();
}

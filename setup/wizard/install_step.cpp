// The Install step: the package checked, the user's data kept in OldVersion, the install
// folder made, a backup restored, then the copy of the package.

#include "forms/controls/list_items.h"
#include "foundation/files/file_utils.h"
#include "setup/wizard/backup_restore.h"
#include "setup/wizard/setup_form.h"

void TpSetupForm::ReadRestoreFolder() {
    if (pRestoreDX->Visible())
        get_list_item(run_.restore_folder, pRestoreDX);
    else
        run_.restore_folder = pRestoreFolder->Text().c_str();
    const int n = run_.restore_folder.Length();
    if (n > 1 && run_.restore_folder.Str_ptr()[n - 1] == u'/')
        run_.restore_folder.Truncate(n - 1);
}

void TpSetupForm::Install() {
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

    ReadRestoreFolder();
    run_.folder_existed = is_a_folder(run_.install_folder.Str_ptr());
    if (!BackupFiles()) {
        CloseWizard();
        return;
    }
    if (!run_.folder_existed && make_private_foldersP(run_.install_folder))
        run_.folder_created = true;
    if (run_.restore_folder.IsAny() && restore_readable(run_.restore_folder, this))
        (void)restore_backup(run_, view()); // it has told the user what it could not restore
    else if (run_.folder_created)
        run_.convert_flag = false;
    (void)CopyAll(); // it tells the user how the copy ended
    CloseWizard();
}

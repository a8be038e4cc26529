// The wizard's steps as the form and its callers reach them: each hands the form's own run
// and view to the step's free function (a file per step, named in setup_form.h).

#include "setup/wizard/backup_restore.h"
#include "setup/wizard/copy_entry.h"
#include "setup/wizard/insert_disk.h"
#include "setup/wizard/install_copy.h"
#include "setup/wizard/install_type_step.h"
#include "setup/wizard/package_check.h"
#include "setup/wizard/setup_form.h"

TSetupView TpSetupForm::view() {
    TSetupView v;
    v.owner = this;
    // An empty text holds no characters at all; the label is cleared then.
    v.status = [this](const TString& text) { pMessage->SetCaption(text.IsEmpty() ? u"" : text.Str_ptr()); };
    v.progress = [this](int percent) { pProgressBar->SetPosition(percent); };
    v.disk_name = [this](const TString& label) { pDiskName->SetCaption(label.IsEmpty() ? u"" : label.Str_ptr()); };
    return v;
}

bool TpSetupForm::PackageIsWhole() { return package_is_whole(run_, view()); }

bool TpSetupForm::BackupFiles() { return backup_files(run_, view()); }

bool TpSetupForm::CopyAll() { return copy_all(run_, view()); }

char TpSetupForm::CopyFileW() { return entry_letter(copy_entry(run_, view())); }

bool TpSetupForm::InsertDisk(int n) { return insert_disk(run_, n, view()); }

bool TpSetupForm::ShouldCopy(const TString& entry) { return should_copy(run_, entry); }

bool TpSetupForm::show_progress(int64_t bytes) {
    int percent = 0;
    const bool go_on = advance_progress(run_, bytes, percent);
    pProgressBar->SetPosition(percent);
    return go_on;
}

bool TpSetupForm::ShowProgress(int64_t bytes) { return show_progress(bytes); }

bool TpSetupForm::PrepCopy() {
    TInstallTypeStep step = install_type_step(run_, this);
    step.new_folder = [this](bool browse) { return NewFolder(browse); };
    step.show_copy_controls = [this] {
        pReject->Show();
        pProgressBar->Show();
    };
    return prep_copy(step);
}

bool TpSetupForm::CheckDisk() { return check_install_drive(run_); }

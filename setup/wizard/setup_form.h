#pragma once

// TpSetupForm: the installer's one window and the whole wizard. The agreement page turns
// into the folder page (Accept becomes Install), the Install step keeps the old data,
// restores a backup and copies the package; in uninstall mode the form runs the uninstall
// from its first show and closes. The window and its pages live here: setup_form.cpp (the
// window and the agreement page), folder_page.cpp and install_step.cpp. The steps that work
// on what one run knows, its TSetupRun (setup_run.h), are free functions over a run, a file
// per step: backup_restore.h, insert_disk.h, copy_entry.h, install_copy.h, package_check.h
// and install_type_step.h; form_steps.cpp hands them the form's run, which stays private
// like the controls.

#include <cstdint>
#include <vector>

#include "forms/base/base_form.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tprogressbar.h"
#include "platform/vcl/tshapes.h"
#include "setup/wizard/install_lock.h"
#include "setup/wizard/setup_run.h"
#include "setup/wizard/setup_view.h"
#include "setup/wizard/step_seams.h"

class TpSetupForm : public TBaseForm {
public:
    explicit TpSetupForm(TComponent* owner);
    ~TpSetupForm() override;
    String ClassName() const override { return u"TpSetupForm"; }

    void Create() override;
    void PublishHandlers() override;

    // ---- handlers the layout binds by name. The base form's show handler is not run:
    // the wizard is neither scaled nor coloured.
    void FormShow(TObject* sender) override;
    // Accept on the agreement page, Install on the folder page.
    virtual void pAcceptClick(TObject* sender);
    // Reject or Cancel, also the Exit item (Esc): closes the form before the copy has
    // started, cancels the copy while it runs.
    virtual void pRejectClick(TObject* sender);
    virtual void pBrowseInstallClick(TObject* sender);
    virtual void pBrowseRestoreClick(TObject* sender);
    virtual void pDontRestoreClick(TObject* sender);

    // ---- the pages
    // Whether the agreement has been scrolled to its end.
    bool ScrollerAtEnd();
    // The install folder, checked; `browse` opens the picker first. False when the user
    // gave up.
    bool NewFolder(bool browse);
    // The restore folder from the picker; false when the user gave up.
    bool FindRestoreFolder();

    // ---- the copy
    // The user's data kept in OldVersion; false stops the install.
    bool BackupFiles();
    // The whole copy and its closing box; false when it stopped early or was cancelled.
    bool CopyAll();
    // One entry: 'Y' copied or skipped, '?' its copy failed (the install goes on), 'X' stop,
    // 'F' an update refused for a folder without a previous version, 0 a failure that
    // stopped the install (TEntryResult in copy_entry.h).
    char CopyFileW();
    // Disk n made ready: its prompt, the platform probe, its copy lists.
    bool InsertDisk(int n);
    bool ShouldCopy(const TString& entry);

    // ---- the install-type step and the drive check (setup/wizard/install_type.h), which the
    // wizard's own run does not call: it goes from the folder page straight to the copy.
    bool PrepCopy();
    bool CheckDisk();
    // The progress callback of every copy (see also the free install_progress); true to go on.
    bool show_progress(int64_t bytes);
    // The same progress, for this form whichever wizard is the living one.
    bool ShowProgress(int64_t bytes);
    // Whether the wizard did its whole job: every file of the package installed with its
    // entries, or the whole uninstall done. A failed, refused, rejected or cancelled install
    // is not, nor a declined or incomplete uninstall.
    bool Completed() const { return run_.completed; }

private:
    // ---- the pages' steps
    // The agreement page turns into the folder page.
    void TurnPage();
    // Offers the package's own folder or the backups found for restoring.
    void ChooseRestore();
    // The Install step: the folder as typed, the questions, the old data kept, the restore,
    // the copy; the form closes. A folder to choose again leaves the page open.
    void Install();
    // The install folder as the user typed it, checked as a chosen one is; false leaves the
    // page for another choice.
    bool TakeTypedFolder();
    // A folder that holds the user's files is installed into only after the question that
    // names them; false leaves the page for another choice.
    bool FolderIsOurs();
    // The folder's lock taken; false, after telling the user, while another installer is at
    // work on it.
    bool FolderIsFree();
    // The questions before anything changes: the versions, and entries that would move from
    // an installation elsewhere. False when the install does not go on (the form closes
    // after a cancel; otherwise the page stays for another folder).
    bool InstallAgreed();
    // After "No Previous Version:"'s No: the picker, to change to that folder.
    void ChooseFolderOfPreviousVersion();
    // The restore folder as the page shows it.
    void ReadRestoreFolder();
    // The status line says when the restore folder is another installation, whose keys and
    // records the restore takes.
    void ShowRestoreSource();
    // The install folder made where it was not; false, after saying that nothing was
    // installed, when it could not be.
    bool MakeInstallFolder();
    // The backups found offered, less the install folder itself; again whenever the install
    // folder changes, until the user chooses one (or none) of their own.
    void OfferRestore();
    // The page without a backup to restore from.
    void OfferNoRestore();
    // The first show in install mode: the heading, the versions, the notice and the agreement.
    void ShowAgreement();
    bool on_agreement_page() const;
    void CloseWizard();
    // The whole package checked before anything is replaced or converted.
    bool PackageIsWhole();
    // What the run's steps show on this form: its status line, bar and disk label.
    TSetupView view();

    TSetupRun run_;
    TInstallLock lock_;
    std::vector<TString> found_backups_; // the backup folders the page found
    bool backups_listed_ = false;        // found by the search (a list), not beside the package
    bool restore_by_user_ = false;       // the user chose a backup, or none, of their own
    bool offering_ = false;              // the page is filling the list itself

    // ---- controls
    TLabel* pVersionMsg = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* pVersion = nullptr;
    TMemo* pLicense = nullptr;
    TButton* pAccept = nullptr;
    TButton* pReject = nullptr;
    TLabel* pDiskName = nullptr;
    TLabel* pMessage = nullptr;
    TProgressBar* pProgressBar = nullptr;
    TLabel* InstallHeading = nullptr;
    TEdit* pInstallFolder = nullptr;
    TButton* pBrowseInstall = nullptr;
    TLabel* RestoreHeading = nullptr;
    TEdit* pRestoreFolder = nullptr;
    TComboBox* pRestoreDX = nullptr;
    TButton* pBrowseRestore = nullptr;
    TButton* pDontRestore = nullptr;
    TImage* Image1 = nullptr;
    TLabel* pNotice = nullptr;
    TPopupMenu* pPopup = nullptr;
    TMenuItem* pExit = nullptr;
};

// The folder an install goes to unless an earlier installation is found.
TString default_install_folder();

// The wizard while it lives; the copies report their progress to it.
extern TpSetupForm* pSetupForm;

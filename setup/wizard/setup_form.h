#pragma once

// TpSetupForm: the installer's one window and the whole wizard. The agreement page turns
// into the folder page (Accept becomes Install), the Install step keeps the old data,
// restores a backup and copies the package; in uninstall mode the form runs the uninstall
// from its first show and closes. Its steps live beside it, a file per step: setup_form.cpp
// (the window and the agreement page), folder_page.cpp, install_step.cpp (the backup and the
// restore), install_copy.cpp, insert_disk.cpp, copy_entry.cpp and install_type_step.cpp.
// What one run knows is its TSetupRun (setup_run.h), private like the controls; tests find
// the controls by name and reach the run through their peer.

#include <cstdint>

#include "forms/base/base_form.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tprogressbar.h"
#include "platform/vcl/tshapes.h"
#include "setup/wizard/setup_run.h"

// How one manifest entry went: copied (or skipped), its copy failed but the install goes
// on, the install stops (cancelled or no next disk), an update refused for a folder
// without a previous version, or a failure that breaks the install (the cancel flag set).
enum class TEntryResult { copied, failed, stopped, no_previous_version, broken };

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
    // stopped the install (TEntryResult inside).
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
    // Whether the wizard did its whole job: every file of the package installed, or the
    // uninstall run. A failed, refused, rejected or cancelled install is not.
    bool Completed() const { return run_.completed; }

private:
    // What tests reach beyond the controls, which they find by name.
    friend struct TSetupFormPeer;

    // ---- the pages' steps
    // The agreement page turns into the folder page.
    void TurnPage();
    // Offers the package's own folder or the backups found for restoring.
    void ChooseRestore();
    // The Install step: the old data kept, the restore, the copy; the form closes.
    void Install();
    // The restore folder as the page shows it.
    void ReadRestoreFolder();
    // The backup copied over the install folder after making room for it.
    void RestoreBackup();
    // The first show in install mode: the heading, the versions, the notice and the agreement.
    void ShowAgreement();
    bool on_agreement_page() const;
    void CloseWizard();

    // Every file of a one-folder package read and checked against the manifest before
    // anything is replaced or converted; false after telling the user which file is missing
    // or damaged and that the installation is unchanged.
    bool PackageIsWhole();

    // ---- BackupFiles' steps
    // OldVersion made, or found younger than a week (nothing to copy then); false after
    // telling the user it cannot be used.
    bool PrepareOldVersion(const TString& old_version, bool& fresh);

    // ---- CopyAll's steps
    // The loop over the entries; false when an entry stopped the install.
    bool CopyEntries();
    void MakeOwnKeyPair();
    // The package itself, kept in the install folder when every entry was copied.
    void KeepPackage();
    // The closing text and box (none on this host when the desktop entries are missing).
    void ShowClosing(bool mac, bool items_made);

    // ---- InsertDisk's steps
    // The prompt for disk n; false when the user cancels it.
    bool AskForDisk(int n);
    // The platform bits from the package's 64-bit program, where it has one.
    void ProbePlatform();
    // The copy lists of the current disk; false after the report of a missing package file.
    bool ListDiskEntries();
    void AddPackageSize();

    // ---- CopyFileW's steps
    // The version checks, once per install; `copied` lets the install go on.
    TEntryResult CheckVersions();
    // Where the entry goes, and whether it is skipped; the installer's own entry becomes the
    // uninstaller.
    TString EntryDestination(const TString& entry, bool& skip);
    // The uninstaller an earlier install left under its second name, once the new one is in.
    void RemoveSpareUninstaller();
    // Shows the entry's step and lets pending messages run.
    void show_entry(const char16_t* what, const TString& dest);
    // A skipped entry still moves the progress and the file index on.
    void SkipEntry(const TString& dest);
    TEntryResult CopyHelpFolder(const TString& src, const TString& dest);
    // A record file through its conversion, any other file by a checked copy.
    TEntryResult CopyOneFile(const TString& src, const TString& dest);

    TSetupRun run_;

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

// The copies' progress callback: the living wizard's show_progress.
bool install_progress(int32_t bytes);

// ---- seams for tests
// The folder picker (title, folder in and out); true when one was chosen.
using TPickFolder = bool (*)(TString& folder, TComponent* owner, const char16_t* title);
extern TPickFolder pick_folderP;
// The picker the wizard uses: it starts at the folder (or its nearest existing parent, with
// the folder's name typed in) and lists hidden folders.
bool pick_install_folder(TString& folder, TComponent* owner, const char16_t* title);
// Makes a folder with its missing parents, mode 0700; false on failure.
using TMakeFolder = bool (*)(const TString& folder);
extern TMakeFolder make_private_foldersP;
// The size of a package file; -1 when it cannot be read.
using TFileSize = int64_t (*)(const TString& path);
extern TFileSize package_sizeP;
// How long the platform probe may run before it is ended, in milliseconds.
extern int probe_limit_mS;

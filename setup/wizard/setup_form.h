#pragma once

// TpSetupForm: the installer's one window and the whole wizard. The agreement page turns
// into the folder page (Accept becomes Install), the Install step keeps the old data,
// restores a backup and copies the package; in uninstall mode the form runs the uninstall
// from its first show and closes.

#include <cstdint>

#include "forms/base/base_form.h"
#include "foundation/lists/tlistn.h"
#include "foundation/lists/tlistr.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"
#include "platform/vcl/tmenus.h"
#include "platform/vcl/tprogressbar.h"
#include "platform/vcl/tshapes.h"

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
    // The agreement page turns into the folder page.
    void TurnPage();
    // Offers the package's own folder or the backups found for restoring.
    void ChooseRestore();
    // The install folder, checked and created; `browse` opens the picker first. False when
    // the user gave up.
    bool NewFolder(bool browse);
    bool FindRestoreFolder();
    // The Install step: the old data kept, the restore, the copy; the form closes.
    void Install();

    // ---- the copy
    bool BackupFiles();
    bool CopyAll();
    // One entry: 'Y' copied or skipped, '?' its copy failed (the install goes on), 'X' stop,
    // 'F' an update refused for a folder without a previous version, 0 a failure that
    // stopped the install (TEntryResult inside).
    char CopyFileW();
    bool InsertDisk(int n);
    bool ShouldCopy(const TString& entry);

    // ---- the install-type step and the drive check (setup/wizard/install_type.h), which the
    // wizard's own run does not call: it goes from the folder page straight to the copy.
    bool PrepCopy();
    bool CheckDisk();
    // The progress callback of every copy (see also the free install_progress); true to go on.
    bool show_progress(int64_t bytes);
    bool ShowProgress(int64_t bytes);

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

    // ---- fields
    TString install_folder;     // without a trailing '/'
    TString server_data_folder; // a client's data files on the server; empty: none
    TString data_folder;        // where the data files go instead of the install folder
    TString restore_folder;     // empty: no restore
    TString uninstaller_path;   // where the package's installer was installed
    TString host_name;          // "LX" here; "Mac" and the others only in tests
    TString settings_name;      // "Zelvane.phf"
    TString start_program;      // the first desktop entry's program
    TString start_folder;       // and its working folder
    char install_drive = ' ';   // named in the disk prompts
    bool convert_flag = true;
    bool folder_created = false;
    bool folder_existed = false; // the install folder was there before this run
    int disk_number = 0;
    float package_version = 0;
    float installed_version = 0;
    bool version_checked = false;
    int file_index = 1;
    TListR<TString> FromPath{"FromPath"};
    TListN<int> FileParity{"FileParity"};
    TListN<int64_t> FileSize{"FileSize"};
    bool all_copied = true;
    int first_manifest_index = 1;
    int platform_bits = 0;
    int64_t total_bytes = 0;
    int64_t bytes_done = 0;
    bool cancel_flag = false;
    bool closed = false; // the wizard has closed itself
    int asked_disk = 0;  // the highest disk asked for so far

private:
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
    // Shows the entry's step and lets pending messages run.
    void show_entry(const char16_t* what, const TString& dest);
    // A skipped entry still moves the progress and the file index on.
    void SkipEntry(const TString& dest);
    TEntryResult CopyHelpFolder(const TString& src, const TString& dest);
    // A record file through its conversion, any other file by a checked copy.
    TEntryResult CopyOneFile(const TString& src, const TString& dest);

    bool on_agreement_page() const;
    void CloseWizard();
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
// Makes a folder with its missing parents, mode 0700; false on failure.
using TMakeFolder = bool (*)(const TString& folder);
extern TMakeFolder make_private_foldersP;
// The size of a package file; -1 when it cannot be read.
using TFileSize = int64_t (*)(const TString& path);
extern TFileSize package_sizeP;
// How long the platform probe may run before it is ended, in milliseconds.
extern int probe_limit_mS;

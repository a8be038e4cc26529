#pragma once

// TBackupDialog: confirms the target of one backup (a drive or a folder, optionally a new
// dated folder each time) and stores it in the settings.

#include "forms/dialogs/blink_dialog.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"
#include "platform/vcl/tlists.h"

class TBackupDialog : public TBlinkMsgDialog {
public:
    TBackupDialog(TComponent* owner, TString& changed_what);
    String ClassName() const override { return u"TBackupDialog"; }

    void PublishHandlers() override;
    void Create() override;

    void FormShow(TObject* sender) override;
    void pFolderDateClick(TObject* sender);
    void pBackupDriveDXChange(TObject* sender);
    void pFolderChange(TObject* sender);
    void pFolderClick(TObject* sender);
    void pDriveTimerTimer(TObject* sender);
    void pOkClick(TObject* sender);

    // The explanation above the choices, with the dated-folders box checked or not.
    TString Explanation(bool dated) const;
    // The explanation as tall as its longer text, the choices right below it and the form
    // ending a little below the buttons.
    void FitToExplanation();
    // An empty drive list says why.
    void ShowDriveState();

private:
    TLabel* pBackupMsg = nullptr;
    TLabel* DriveLabel = nullptr;
    TComboBox* pBackupDriveDX = nullptr;
    TCheckBox* pFolderDate = nullptr;
    TLabel* pFolderDateCont = nullptr;
    TLabel* FolderLabel = nullptr;
    TEdit* pFolder = nullptr;
    TButton* pBrowse = nullptr;
    TButton* pDontExit = nullptr;
    TTimer* pDriveTimer = nullptr;

    TString changed_what;
    TListN<TString> drive_list{"DriveList"};
    int target = 1;
};

// The drive entries ("E: label"), without the program's own drive; index the 1-based place
// of current (1 when absent).
void get_drive_list(TListN<TString>& list, int& index, char current);
// Refills the box when the number of drives changed.
void setup_drive_list(TListN<TString>& list, TComboBox* box, char current);
// Checks the dialog's choice: 0 valid (drive and folder set), -1 already told, else the
// number of the message to show.
int get_backup_info(char& drive, TString& folder, TListN<TString>& drives, TComboBox* box, TEdit* edit);

// How the backup runs its dialog; tests answer it without a modal loop.
using TBackupDialogRun = int (*)(TBackupDialog* dialog);
extern TBackupDialogRun run_backup_dialog;

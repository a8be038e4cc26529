#pragma once

// TPermDialog: the settings the user may change (idle close, the close time of a viewed or
// edited file, erase passes, the folder for extra copies), the user's full name and the
// master password. It also does what follows from a change: a new name renames the key
// files, a new master password re-enciphers the private keys and the history's keys, and
// on the first run the sample key pair becomes the user's first pair.

#include "forms/dialogs/blink_dialog.h"
#include "foundation/text/tstring.h"
#include "platform/vcl/tbuttons.h"
#include "platform/vcl/tedit.h"

class TPermDialog : public TBlinkMsgDialog {
public:
    TPermDialog(TComponent* owner, bool firstRun, bool sampleKeys);
    String ClassName() const override { return u"TPermDialog"; }

    void PublishHandlers() override;
    void Create() override;

    void FormShow(TObject* sender) override;
    void CloseProgIdleClick(TObject* sender);
    void pHourChange(TObject* sender);
    void pFileHourChange(TObject* sender);
    void pBrowseClick(TObject* sender);
    void pMasterPwClick(TObject* sender);
    void pOkClick(TObject* sender);
    void pCancelClick(TObject* sender);

    // After a new master password or with the sample key pair: enciphers the private keys
    // (again) under the master password and reports.
    void UpdateKeys();
    // After a change of the user's name: the key files take the new name.
    void RenameKeys();
    // Gives the sample pair the user's key names; the public key's sequence number.
    int RenameSample(TString& publicName, TString& privateName);

private:
    TCheckBox* CloseProgIdle = nullptr;
    TEdit* pHour = nullptr;
    TLabel* Minute = nullptr;
    TButton* pMasterPw = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* pNumPasses = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* pName = nullptr;
    TLabel* Hour = nullptr;
    TEdit* pMinute = nullptr;
    TLabel* Label4 = nullptr;
    TEdit* pFileHour = nullptr;
    TLabel* FileHour = nullptr;
    TEdit* pFileMinute = nullptr;
    TLabel* FileMinute = nullptr;
    TLabel* FileHeading = nullptr;
    TLabel* Label3 = nullptr;
    TButton* pBrowse = nullptr;
    TEdit* pExtraFolder = nullptr;

    TString prev_master_pw;
    TString prev_en_master_pw;
    bool first_run;
    bool sample_keys;
    TString prev_user_name;

    // The minutes of an hour box and a minute box, truncated.
    static int minutes_of(TEdit* hours, TEdit* minutes);
    // Puts the previous master password and verifier back, in memory and in the settings.
    void restore_master_pw();
    // Re-enciphers the history and every private-key container from the previous master
    // password; false when the user stopped (nothing to report). r counts the containers.
    bool reencipher_keys(int& r);
};

// Re-enciphers one private-key container from the previous master password to master_pW,
// the container replaced only once its successor is complete; tests put a failing writer
// here.
using TKeyRewrite = bool (*)(TString& container, TString& previousMasterPassword, TString& err);
extern TKeyRewrite rewrite_private_key;
bool rewrite_private_key_file(TString& container, TString& previousMasterPassword, TString& err);

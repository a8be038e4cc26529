#pragma once

// TPermDialog: the user's own settings (when an idle program and a viewed or edited file
// close, how often an erase overwrites, where extra copies go), name and master password.
// A change carries through: the key files follow a new name, the private and history keys
// are enciphered anew under a new master password, and a first run adopts the sample pair
// as the user's own.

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

    // Re-enciphers the private keys under the current master password (after it changed, or
    // when the sample pair is adopted) and tells the user how that went.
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

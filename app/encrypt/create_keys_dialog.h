#pragma once

// TCreateKeysDialog: makes the user a public/private key pair, at random or from a
// creation key (the same pair the encrypt dialog's creation-key method uses). The public
// key is stored as "<name>-<n>.bkey"; the private key never reaches the disk in the clear,
// only enciphered under the master password as "<name>-<n>_vkey.zve".

#include "forms/dialogs/blink_dialog.h"
#include "foundation/text/tstring.h"

class TEdit;
class TRadioButton;

class TCreateKeysDialog : public TBlinkMsgDialog {
public:
    explicit TCreateKeysDialog(TComponent* owner);
    String ClassName() const override { return u"TCreateKeysDialog"; }

    void PublishHandlers() override;
    void Create() override;

    // Makes and stores the pair of the chosen kind; false after telling the user why.
    bool CreatePair();

    void FormShow(TObject* sender) override;
    virtual void pChoiceClick(TObject* sender);
    virtual void pPasswordChange(TObject* sender);
    virtual void pPasswordKeyDown(TObject* sender, WORD& key, TShiftState shift);
    virtual void pPasswordKeyUp(TObject* sender, WORD& key, TShiftState shift);
    virtual void pOkClick(TObject* sender);

private:
    TRadioButton* pRandomPair = nullptr;
    TRadioButton* pCreationKey = nullptr;
    TEdit* pPassword = nullptr;

    bool pw_hidden = true;
    // The files of the last pair made.
    TString public_path;
    TString private_path;
};

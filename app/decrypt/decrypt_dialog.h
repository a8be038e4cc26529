#pragma once

// TDecryptDialog: gives back the plain form of an encrypted file, folder or block of text.
// The item's header says how it was encrypted: a secret key is asked for; for a public key
// the user's private keys are tried in turn, or a creation key makes the private key again.
// The result goes beside the encrypted file, into the folder it came from, or into a chosen
// folder. View/Edit decrypts a file into a new work folder and hands it to the viewer,
// keeping the encrypted file whatever the boxes say.

#include <functional>

#include "forms/dialogs/blink_dialog.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"

class TCheckBox;
class TEdit;
class TMemo;

class TDecryptDialog : public TBlinkMsgDialog {
public:
    // kind: 'f' a file, 'T' a text, anything else a folder.
    TDecryptDialog(TComponent* owner, char kind);
    String ClassName() const override { return u"TDecryptDialog"; }

    void PublishHandlers() override;
    void Create() override;

    // A pending start file is taken as it is; otherwise (but for text) the picker comes
    // first and a cancelled picker ends the dialog with 2 unseen.
    int Execute(bool modal) override;
    // 1 with the choice in from_path, 2 when cancelled.
    int Browse();
    void ShowFile();
    void ShowEncryption();
    void SetupWhat();
    // Where the item came from, read with the key; false when a balloon stopped the click.
    bool GetOriginal(TString& path, TString key, bool show_error);
    // One view/edit run of the decrypted copy in from_path; "Y", "T", "t" or "O".
    char ViewEditFile(TString& encrypted_path);
    // The text-change handler's steps.
    void ShowText();

    // ---- handlers the layout binds by name
    void FormShow(TObject* sender) override;
    virtual void pBrowseClick(TObject* sender);
    virtual void pBrowseFolderClick(TObject* sender);
    virtual void pSameEncryptedClick(TObject* sender);
    virtual void pOriginalClick(TObject* sender);
    virtual void pEraseOriginalClick(TObject* sender);
    virtual void pPasswordChange(TObject* sender);
    virtual void pPasswordKeyDown(TObject* sender, WORD& key, TShiftState shift);
    virtual void pPasswordKeyUp(TObject* sender, WORD& key, TShiftState shift);
    virtual void pTextChange(TObject* sender);
    virtual void pPasteClick(TObject* sender);
    virtual void pOkClick(TObject* sender);

private:
    // The tests' way to what the dialog holds but does not show (tests/app/dialog_peers.h).
    friend struct TDialogPeer;

    // ---- controls, in the layout's order
    TLabel* FromHeading = nullptr;
    TEdit* pFromName = nullptr;
    TButton* pBrowse = nullptr;
    TLabel* DecryptionType = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* pPwHeading = nullptr;
    TEdit* pPassword = nullptr;
    TCheckBox* pSameEncrypted = nullptr;
    TCheckBox* pOriginal = nullptr;
    TLabel* ToHeading = nullptr;
    TEdit* pToFolder = nullptr;
    TButton* pBrowseFolder = nullptr;
    TCheckBox* pEraseOriginal = nullptr;
    TLabel* NumPasses = nullptr;
    TMemo* pText = nullptr;
    TButton* pPaste = nullptr;
    TButton* pViewEdit = nullptr;

    // ---- fields
    bool is_file = false;
    bool is_text = false;
    TString from_path;
    TString text_block;
    char enc_type = '?';
    bool random_name = false;
    TString history_key;
    bool key_needed = false;
    bool setting_text = false;
    bool original_ok = false;
    bool pw_hidden = true;
    TString out_folder;
    TListN<TString> private_keys{"PrivateKeys"};
    bool keys_read = false;
    // The folder the item came from, once GetOriginal has read it for this item.
    TString original_folder;
    bool decrypting = false; // an OK click is being handled

    // The word of the kind: "File", "Folder" or "Text".
    TString KindWord() const;
    // The label ShowEncryption gives an asymmetric item for the private-key list.
    void ShowPrivateKeyLabel();
    // pOkClick's steps; false when the click ends there.
    bool CheckItem();
    bool CheckKey(const TString& key);
    bool ChooseOutput(bool view_edit);
    // The engine's call for the item with this key (a secret key or a private-key path).
    bool RunEngine(TString& key, bool view_edit, TString& error);
    bool DecryptSecret(TString& key, bool view_edit, TString& error);
    // The private keys in list order; 'Y' done, 'F' every key failed, 'E' another failure
    // (in error), 'S' the click was stopped by a balloon.
    char DecryptPrivate(bool view_edit, TString& key_name, TString& error);
    bool DecryptCreation(TString& key, bool view_edit, TString& error);
    void Failed(const TString& error, bool key_typed);
    void ViewEditDone(TString& encrypted_path);
    void Succeeded(const TString& encrypted_path, const TString& key_name);

    // The texts of the layout, whose placeholders are filled again when the kind changes.
    String caption_template_, from_template_, erase_template_, ok_template_;
    bool text_laid_out_ = false;
    bool to_heading_moved_ = false;
};

// What View/Edit does with the decrypted copy instead of the real view (view_edit_file),
// when set: (dialog, encrypted path) -> "Y", "T", "t" or "O". Tests of the dialog set it.
using TViewEditRun = std::function<char(TDecryptDialog& dialog, TString& encrypted_path)>;
extern TViewEditRun view_edit_seam;

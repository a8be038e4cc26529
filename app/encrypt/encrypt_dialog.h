#pragma once

// TEncryptDialog: where most work of the program starts. It takes a file, a folder or typed
// text and the way to lock it (secret key, stored public key, or one derived from a creation
// key), refuses a choice that cannot work, runs the engine, then does the follow-up: the
// extra copy, the history line and the closing report. The method and the random-name flags
// are kept in the settings so that the dialog opens as the user left it; the erase of the
// original is chosen afresh in each dialog, since it destroys what it is ticked for.

#include "forms/dialogs/blink_dialog.h"
#include "foundation/lists/tlistn.h"
#include "foundation/text/tstring.h"

class TComboBox;
class TCheckBox;
class TEdit;
class TMemo;
class TRadioButton;

// The balloon that asks for a backup of the keys before a public key is used.
inline constexpr int BACKUP_FIRST_MSG = 387;

// Set once this run has warned about losing the key, so the warning comes only once.
extern bool lost_msg_showN;

class TEncryptDialog : public TBlinkMsgDialog {
public:
    // kind: 'f' a file, 'T' a text, anything else a folder.
    TEncryptDialog(TComponent* owner, char kind);
    String ClassName() const override { return u"TEncryptDialog"; }

    void PublishHandlers() override;
    void Create() override;

    // A file or folder is picked first; a cancelled picker ends the dialog with 2 unseen.
    int Execute(bool modal) override;
    // 1 with the choice in pFromName, 2 when cancelled.
    int Browse();
    void PermToScreen();
    void ScreenToPerm();
    // The names of the public-key files of the working folder, once.
    void GetKeys();
    // The random-name setting of the kind.
    bool RandomName() const;

    // ---- handlers the layout binds by name
    void FormShow(TObject* sender) override;
    virtual void pBrowseClick(TObject* sender);
    virtual void pBrowseFolderClick(TObject* sender);
    virtual void pSymmetricClick(TObject* sender);
    virtual void pEraseOriginalClick(TObject* sender);
    virtual void pPasswordChange(TObject* sender);
    virtual void pPasswordKeyDown(TObject* sender, WORD& key, TShiftState shift);
    virtual void pPasswordKeyUp(TObject* sender, WORD& key, TShiftState shift);
    virtual void pPasteClick(TObject* sender);
    virtual void pOkClick(TObject* sender);
    virtual void SetupTimer(TObject* sender);

private:
    // The tests' way to what the dialog holds but does not show (tests/app/dialog_peers.h).
    friend struct TDialogPeer;

    // ---- controls, in the layout's order
    TLabel* FromHeading = nullptr;
    TEdit* pFromName = nullptr;
    TButton* pBrowse = nullptr;
    TLabel* ToHeading = nullptr;
    TEdit* pToFolder = nullptr;
    TButton* pBrowseFolder = nullptr;
    TLabel* BlankTo = nullptr;
    TRadioButton* pSymmetric = nullptr;
    TRadioButton* pAsymmetricKey = nullptr;
    TComboBox* pPublicKeyDX = nullptr;
    TRadioButton* pAsymmetricPw = nullptr;
    TEdit* pPassword = nullptr;
    TLabel* Label2 = nullptr;
    TCheckBox* pRandomFFName = nullptr;
    TCheckBox* pEraseOriginal = nullptr;
    TLabel* NumPasses = nullptr;
    TMemo* pText = nullptr;
    TButton* pPaste = nullptr;
    TTimer* Setup = nullptr;

    // ---- fields
    bool is_file = false;
    bool is_text = false;
    TString from_path;
    TString text_block;
    TString to_folder;
    bool pw_hidden = true;
    TListN<TString> public_keys{"PublicKeys"};
    bool keys_read = false;
    bool encrypting = false; // an OK click is being handled
    TString left_behind;     // what of the folder stayed after its encrypted copy was made

    // Moves what lies under the box up to begin gap below it (the rows a text hides).
    void close_up_under(TControl* box, int gap);
    // The word of the kind: "File", "Folder" or "Text".
    TString KindWord() const;
    // The kind as the messages name it: "file", "folder" or "text block".
    const char16_t* KindNoun() const;
    // Runs PermToScreen (or the pair) with changes ignored meanwhile.
    void ShowSettings(bool store_first);
    // pOkClick's checks; false when a balloon stopped the click.
    bool CheckKey(TString& key);
    bool CheckItem(TString& original);
    // The engine's call for the chosen method; the error text on failure.
    bool RunEngine(TString& key, const TString& key_path, char type, TString& error);
    void Succeeded(TString& original, TString& key, const TString& key_name);
};

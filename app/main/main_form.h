#pragma once

// TZVMainForm: the program's main window. A fixed panel of picture buttons that start the
// encrypting and decrypting of files, folders and texts, the settings and key-pair buttons,
// three buttons of functions not offered yet and three links; it receives the hand-over of
// a start file from a second copy and carries the program's timers.

#include <cstdint>
#include <string>

#include "app/main/ibutton.h"
#include "forms/main/main_window_base.h"

class TImage;
class TImageList;

class TZVMainForm : public TBaseMain {
public:
    explicit TZVMainForm(TComponent* owner);
    ~TZVMainForm() override;
    String ClassName() const override { return u"TZVMainForm"; }

    void PublishHandlers() override;
    void Create() override;

    // ---- handlers the layout binds by name
    // The first show: hand-over or login, layout, hooks. No base form's show runs, so the
    // window is neither scaled nor recoloured; its layout places it in the screen's centre.
    void FormShow(TObject* sender) override;
    // The start screen while the start-up state is 1; the buttons again afterwards.
    void FormPaint(TObject* sender) override;
    virtual void FormCloseQuery(TObject* sender, bool& canClose);
    virtual void FormClose(TObject* sender, TCloseAction& action);
    virtual void pRandomTimer(TObject* sender);
    virtual void pVersionTimer(TObject* sender);
    virtual void pIdleTimer(TObject* sender);
    virtual void AboutClick(TObject* sender);
    virtual void HowToClick(TObject* sender);
    virtual void BackupClick(TObject* sender);
    void IdleHandler(TObject* sender, bool& done);
    void MsgHandler(tagMSG& message, bool& handled);

    // ---- the buttons' actions
    void EncryptFileW();
    void DecryptFileW();
    void EncryptFolder();
    void DecryptFolder();
    void EncryptText();
    void DecryptText();
    void Prefs();
    void CreateKeys();
    void RecoverPw();
    void EditPeople();
    void Emails();
    // Asks for the master password as at start.
    bool GetPassword();

    // Shows or hides every image, label and edit box but the balloon's label.
    void Interface(bool show);
    // Puts image right of reference ('H'), vertically centred, or below it, horizontally
    // centred, gap pixels apart.
    void AdjustImage(TImage* reference, TImage* image, char direction, int gap);
    // Steps 1 to 10 of placing the buttons and links (the first show's step 7).
    void LayoutButtons();
    // Brings a window of ours to the top and into the foreground; where it cannot, one box
    // says what the program waits for.
    void MoveToTop(HWND window);
    // After the hand-over of NAME: the window it waits for (the login, a dialog that runs) is
    // asked forward, and where that does not come while NAME still waits, one box says so.
    void BringHandedForward(const TString& name);
    // Shows TEXT in the one box that says a window of ours is behind another; none while it
    // is open already.
    void TellBehind(const TString& text);
    // A second start asked for the window and FRONT did not come: a box says what is wanted.
    bool ToldNotForward(HWND front) override;
    // What the program waits for when the window cannot come forward: the master password
    // at the login, else the window, by its caption; then the files that wait for it.
    TString BehindText(HWND window) const;

    // Messages: the progress window's removal and the hand-over blocks; the rest goes on
    // to the base.
    void Dispatch(TMessage& message) override;
    void ReceiveBlock(TMessage& message);
    void DeleteProgressMsg(TMessage& message);

private:
    friend struct TMainFormPeer;

    // ---- components, in the layout's order
    TTimer* pRandom = nullptr;
    TImageList* MainImageList = nullptr;
    TImage* EHeading = nullptr;
    TImage* DHeading = nullptr;
    TImage* EFile = nullptr;
    TImage* DFile = nullptr;
    TImage* EFolder = nullptr;
    TImage* DFolder = nullptr;
    TImage* EText = nullptr;
    TImage* DText = nullptr;
    TTimer* pVersion = nullptr;
    TImage* GearBtn = nullptr;
    TImageList* GearImageList = nullptr;
    TImage* KeysBtn = nullptr;
    TImageList* KeysImageList = nullptr;
    TLabel* pResults = nullptr;
    TImage* RecoverBtn = nullptr;
    TImageList* RecoverImageList = nullptr;
    TImage* PeopleBtn = nullptr;
    TImageList* PeopleImageList = nullptr;
    TImage* EmailBtn = nullptr;
    TImageList* EmailImageList = nullptr;
    TLabel* About = nullptr;
    TLabel* HowTo = nullptr;
    TLabel* Backup = nullptr;
    TTimer* pIdle = nullptr;

    void queue_close();

    std::string receive_buffer;     // the bytes of the hand-over being assembled
    HWND login_window = nullptr;    // the login dialog while it is open
    bool behind_box_open = false;   // the box that says a window of ours is behind another is open
    bool start_file_shown = false;  // the decrypt dialog runs for file_to_opeN
    int verse_number = 1;           // of the splash, 1-based
    std::int8_t startup_state = -1; // -1 until logged in, 1 during the splash, 0 afterwards
    TIButton EFileBtn, DFileBtn, EFolderBtn, DFolderBtn, ETextBtn, DTextBtn;
    TIButton GearIBtn, KeysIBtn, RecoverIBtn, PeopleIBtn, EmailIBtn;
    bool sample_key = false; // "Ntru.vkey" was there when the window was made
    bool hooks_installed = false;
};

// The box of a login that cannot come forward.
extern const char16_t* const LOGIN_BEHIND_TEXT;

// Gives the picture the size of one frame of the image list.
void same_size(TImage* image, TImageList* list);

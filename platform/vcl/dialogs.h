#pragma once

// Message boxes and the file, picture and folder dialogs. Every dialog is the toolkit's own
// (not the desktop's), so a timer can close an unattended one.

#include <functional>
#include <vector>

#include "platform/vcl/tobject.h"

// The plain message box: buttons and icon as the type's bits give them (0 OK, 1 OK/Cancel,
// 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; 0x10 stop, 0x20
// question, 0x30 warning, 0x40 information; 0x100/0x200 make the second/third button the
// default). The result is the button pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
// 6 Yes, 7 No). No box runs inside a paint or while a request of another process is being
// handled: one asked for then is shown once the paint has ended or the request has been
// answered, and the call answers 1 at once.
int message_box(HWND owner, const String& text, const String& title, unsigned type);
bool in_paint();

enum TOpenOption : unsigned {
    ofHideReadOnly = 1,
    ofPathMustExist = 2,
    ofFileMustExist = 4,
    ofNoValidate = 8,
    ofOverwritePrompt = 16,
    ofAllowMultiSelect = 32,
    // The dialog picks a folder, not a file: folders only, no file types, "Choose".
    ofPickFolder = 64,
    // Folders and files whose names start with '.' are listed too.
    ofShowHidden = 128
};
using TOpenOptions = unsigned;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);
    String ClassName() const override { return u"TOpenDialog"; }

    String FileName;
    // "Text files (*.txt)|*.txt|All files|*" pairs of description and pattern.
    String Filter;
    int FilterIndex = 1;
    String Title;
    String InitialDir;
    String DefaultExt;
    TOpenOptions Options = ofHideReadOnly;

    // Runs the dialog; true when the user chose a file (FileName holds it).
    virtual bool Execute();
    // Ends a running dialog as Cancel would (a timer's way of closing it).
    void CloseDialog();
    // The same at the loop's next turn, as a close message posted to the dialog's window,
    // together with any box the dialog has put up; nothing happens when the dialog has
    // ended by then.
    void PostClose();
    bool Running() const { return running_; }

protected:
    virtual bool saving() const { return false; }

private:
    bool running_ = false;
    void* dialog_ = nullptr;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    String ClassName() const override { return u"TSaveDialog"; }

protected:
    bool saving() const override { return true; }
};

class TOpenPictureDialog : public TOpenDialog {
public:
    explicit TOpenPictureDialog(TComponent* owner);
    String ClassName() const override { return u"TOpenPictureDialog"; }
};

// The folder chooser: shows start (or the folder chosen last, or the root, or the home
// folder) and keeps the user at or below root when start lies there; may offer a new-folder
// button; true with the chosen folder (no trailing "/"). The parent window, when it is one
// of ours, owns the dialog. Every picker opens centred over the window it was asked from.
bool select_folder(const String& title, const String& root, const String& start, bool new_folder_button, HWND parent,
                   String& folder);
// Forgets the folders the pickers were last left in (for a run started afresh).
void forget_last_folders();
// Closes whatever dialog or box is running modally (as Cancel); false when none is.
bool close_modal_dialog();

// ---- tests: a file or folder dialog on screen, seen and driven as the user would

class TDialogOnScreen {
public:
    TDialogOnScreen(void* dialog, TOpenDialog* component) : dialog_(dialog), component_(component) {}
    // The component that runs the dialog; null for the folder chooser.
    TOpenDialog* Component() const { return component_; }
    String Title() const;
    String Folder() const;    // the folder it shows, without a trailing "/"
    String TypedName() const; // the file-name box
    // The file types as listed ("Text files (*.txt)"), and the 1-based one chosen.
    std::vector<String> Filters() const;
    int FilterIndex() const;
    bool Saving() const;
    bool NewFolderAllowed() const;
    bool PicksFolders() const; // folders only, as a folder picker
    bool ShowsHidden() const;  // names starting with '.' are listed
    // The form whose window the dialog stands over; null when none.
    HWND OverForm() const;
    // Where the dialog stands on the screen, frame included.
    TRect Frame() const;
    // Goes into a folder as a double-click on it does.
    void EnterFolder(const String& folder);
    // Types the name (a full path goes to its folder first) and presses Open or Save.
    void Choose(const String& path);
    // Types the text into the file-name box as it stands (a full path too) and presses Open
    // or Save, as a user who types a path does.
    void TypeAndOpen(const String& text);
    // Presses Open or Save with what the dialog holds.
    void PressOk();
    void Cancel();
    // Whether the dialog has been deleted (with the window it stood over); nothing else
    // may be asked of it then.
    bool Gone() const;

private:
    void* dialog_;
    TOpenDialog* component_;
};

// Called once for every file or folder dialog as soon as it is on screen (null: none). A
// watcher that neither chooses nor cancels leaves the dialog to the user or its timer.
using TDialogWatcher = std::function<void(TDialogOnScreen&)>;
void watch_dialogs(TDialogWatcher watcher);

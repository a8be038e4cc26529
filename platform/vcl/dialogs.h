#pragma once

// Message boxes and the file, picture and folder dialogs. Every dialog is the toolkit's own
// (not the desktop's), so a timer can close an unattended one.

#include <vector>

#include "platform/vcl/tobject.h"

// The plain message box: buttons and icon as the type's bits give them (0 OK, 1 OK/Cancel,
// 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; 0x10 stop, 0x20
// question, 0x30 warning, 0x40 information; 0x100/0x200 make the second/third button the
// default). The result is the button pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
// 6 Yes, 7 No). No box runs inside a paint: one asked for then is shown once the paint has
// ended, and the call answers 1 at once.
int message_box(HWND owner, const String& text, const String& title, unsigned type);
bool in_paint();

enum TOpenOption : unsigned { ofHideReadOnly = 1, ofPathMustExist = 2, ofFileMustExist = 4, ofNoValidate = 8,
                              ofOverwritePrompt = 16, ofAllowMultiSelect = 32 };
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

// The folder chooser: starts at root (or the home folder), may offer a new-folder button;
// true with the chosen folder (no trailing "/").
bool select_folder(const String& title, const String& root, bool new_folder_button, String& folder);
// Closes whatever dialog or box is running modally (as Cancel); false when none is.
bool close_modal_dialog();

#pragma once

// The system's questions for files and folders: the file-open dialog (which closes itself
// after the idle time), the file-save dialog and two folder pickers. Every one of them
// leaves the process's current folder as it found it. Texts may be null where they are
// optional; a path or folder argument changes only when the user chose one.

#include <string>

#include "platform/os/window_handle.h"

class TString;
class TComponent;

// Remembers the process's current folder and makes it current again when it goes, exactly
// as it was, whatever characters its name holds.
class TKeepCurrentFolder {
public:
    TKeepCurrentFolder();
    ~TKeepCurrentFolder();
    TKeepCurrentFolder(const TKeepCurrentFolder&) = delete;
    TKeepCurrentFolder& operator=(const TKeepCurrentFolder&) = delete;

private:
    std::string folder_;
};

// The filter and 1-based filter index for a dialog. A filter that already names "*." plus
// the extension (after its first character) is used as it stands, the index pointing at
// the entry that names it; else an entry for the extension is added to it (index 1). With
// no such filter and no extension the user is told "No file types" and the result is null.
// The result is the filter itself or out's text.
const char16_t* get_filter(const char16_t* filter, const char16_t* extension, TString& out, int& index);

// t: the dialog's time-out in minutes (0: none). True with path set to the chosen file.
bool open_dialog(TString& path, TComponent* owner, const char16_t* title, const char16_t* filter,
                 const char16_t* folder, const char16_t* extension, int t);
// As open_dialog for a file to write: asks before overwriting; no time-out.
bool save_dialog(TString& path, TComponent* owner, const char16_t* title, const char16_t* filter,
                 const char16_t* folder, const char16_t* extension);

// The folder browser: rooted at the volume that holds the folder and starting at the
// folder itself; new_folder offers a button that makes a folder.
bool choose_folder(TString& folder, const char16_t* caption, HWND parent, bool new_folder);
// The folder picker built on the open dialog: the user goes into the folder (or types one,
// which may not exist yet) and presses Choose; the folder comes back without its final "/".
// t as for open_dialog; `extra` adds options (ofShowHidden). It starts in the folder, or in
// its nearest existing parent while it does not exist yet.
bool choose_folder(TString& folder, TComponent* owner, const char16_t* title, int t, unsigned extra = 0);

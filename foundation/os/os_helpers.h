#pragma once

// What the system asks of the operating system about itself and about other programs: its
// name, other programs' windows, the text of the last error, valid file names, per-user
// setting strings and the file association of the encrypted-file extension.

#include "platform/os/window_handle.h"

class TString;
template <class T> class TListN;

extern TString overide_OS;
extern TString overide_detailS;
extern const char16_t* INVALID_FILE_CHARS;
extern const char16_t* REPLACE_FILE_CHARS;
// The title of the development environment's main window, which never counts as the program.
extern const char16_t* const IDE_TITLE;
// Whether the Shift key is down; the form framework installs the real test (null: never).
extern bool (*shift_key_downP)();
// Milliseconds between the rounds of is_prog_running (tests shorten it).
extern int prog_running_wait_mS;

void win_version(TString& name, TString* details);
void verify_os(TString& name, TString* details, const char16_t* drives);
void mac_users(TListN<TString>& users);
bool is_from_ide(const char16_t* window_class);
void nwdelay(int ms);
// Where the windows of our programs cannot be listed, whether the program runs is not known:
// both forms then show why and count it as running, the second with `found` set to null, so
// that no caller goes on as though it did not.
bool is_prog_running(const char16_t* window_class, const char16_t* message, const char16_t* title);
bool is_prog_running(const char16_t* window_class, const char16_t* window_title, HWND& found);
bool is_valid_name(const char16_t* name);
void fix_file_name(TString& name);
void append_last_err(TString& text);
void append_show_last_err(TString& text);
bool read_registry(TString& value, const char16_t* key, const char16_t* name);
bool save_registry(const char16_t* key, const char16_t* name, const char16_t* value);
void file_assoc(const char16_t* extension, const char16_t* prog_id);

#pragma once

// The master-password login: the check function that judges each typed text, and the road
// that picks, confirms or asks for the master password. The password in the clear stays in
// master_pW for the run; the settings keep only its verifier (EN_master_pw).

#include "foundation/text/tstring.h"
#include "platform/os/window_handle.h"

class TForm;

// The shortest text that is tested against the verifier.
inline constexpr short MIN_PASSWORD_LEN = 4;

// The program's check function for the password dialog. No master password yet: 'S' empty
// or 8 characters or fewer, 'B' a blank, 'I' a character outside the key alphabet, 'M' 20
// characters or more, else 'E' for a strength of 5 or less or the strength as a digit ('0'
// for 10). A master password exists: 'Y' when the text is it, else 'F'. Sets master_pW to
// the text and PASSWORD_LEN to 20.
char login_ok(TString& typed);

// Mode ' ': the login at start; mode 'P': a new master password. The window handle names
// the dialog while it is open and is null otherwise. True when logged in or stored.
bool get_password(TForm* owner, char mode, HWND& login_window);

// What the program calls to log in; get_password unless a test puts a scripted answer here.
using TLoginRoad = bool (*)(TForm* owner, char mode, HWND& login_window);
extern TLoginRoad run_login;

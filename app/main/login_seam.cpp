/*
 * Starts run_login on a function that refuses each login.
 */
#include "app/main/login_seam.h"

namespace {
bool no_login(TForm*, char, HWND&) { return false; }
} // namespace

bool (*run_login)(TForm* owner, char mode, HWND& loginWindow) = no_login;

#pragma once

// Until the login arrives: the road to the master password, as the main window calls it.

#include "platform/os/window_handle.h"

class TForm;

extern bool (*run_login)(TForm* owner, char mode, HWND& loginWindow);

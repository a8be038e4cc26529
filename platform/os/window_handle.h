#pragma once

// A window handle is an id handed out by the registry of live windows, never an address:
// it is compared and passed on, and a stale one is detected by asking the registry.
struct HWND__;
using HWND = HWND__*;

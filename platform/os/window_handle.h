#pragma once

// A window handle is an id handed out by the registry of live windows, never an address:
// it is compared and passed on, and a stale one is detected by asking the registry.
// The type it points to is declared only, so that a handle can be no object's address.
struct TWindowHandleTag;
using HWND = TWindowHandleTag*;

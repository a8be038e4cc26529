#pragma once

// Where windows go: which monitor holds a point, fitting and centring a window there, and
// centring one control over another.

#include "platform/os/window_handle.h"

class TControl;

// Left and top of the monitor; a number outside the list means monitor 0.
void get_monitor(int& left, int& top, int monitor);
// The first monitor holding the point; 0 when none does.
int get_monitor_num(int x, int y);
// Sizes (0 keeps a measure) and, where needed, centres the window on the monitor that holds
// its top-left corner, keeping the task bar free.
void center_window(HWND window, int width, int height);
void center_2objects(TControl* a, TControl* b);

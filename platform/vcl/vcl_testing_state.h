#pragma once

// The window layer as a fresh start leaves it, for test programs that run many tests in one
// process: no forms, no hooks, no recorded beeps or watched dialogs, no test screen, the
// application neither terminated nor minimised. Nothing happens before the toolkit has
// been started, so a program that never shows a window never starts it here.
void reset_window_state();

#pragma once

// The window layer as a fresh start leaves it, for test programs that run many tests in one
// process: no forms, no hooks, no test screen, the application neither terminated nor
// minimised. Nothing happens before the toolkit has been started, so a program that never
// shows a window never starts it here. The layer's plain values (recorded beeps, watched
// dialogs, the keyboard's test states) register their own resets where they are defined.
void reset_window_state();

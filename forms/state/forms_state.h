#pragma once

// The form layer's process-wide state (the text measures the forms lay out by, the progress
// window and the main window it belongs to, the window scaling and colours, the main form)
// lives with the module that uses it. reset_forms_state() puts it back as module
// initialisation left it, so that a test starts from there whatever ran before.
void reset_forms_state();

#pragma once

// The installer's process-wide state: the run's kind and arguments, its error text, the
// package's manifest, the conversion of older records it asks for, and the folder and size
// functions a test may replace. reset_setup_state() puts it back as module initialisation
// left it, so that a test starts from there whatever ran before.
void reset_setup_state();

#pragma once

// The program's settings, profile and their open record files, as module initialisation
// left them: closed, with every setting empty. For a test to start from there.
void reset_settings_state();

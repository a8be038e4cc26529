#pragma once

// The main program's process-wide state: what start-up and hand-over leave for the main
// window, its timers and splash, the login road, the view/edit wait, the backup counters
// and the near-miss search. reset_app_state() puts it back as module initialisation left
// it, so that a test starts from there whatever ran before.
void reset_app_state();

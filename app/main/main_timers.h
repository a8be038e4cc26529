#pragma once

// The state of the main window's timers and of the two idle watchers that close the program
// when nobody uses it. It lives for the whole run.

#include <cstdint>

#include "app/self_test/self_test.h" // running_tesT: the idle watchers wait while the test runs
#include "platform/vcl/vcl_types.h"

// The next interval of the entropy timer, in ms.
extern int rng_delaY;
// True until the start timer's first tick.
extern bool inititializE;
// The idle clock: seconds since the epoch of the last counted activity.
extern std::int64_t idle_timE;
// Messages counted since the idle clock was last set, and when the last of them came.
extern int num_active_msG;
extern std::int64_t last_msg_timE;
// Seconds the mouse has stayed put, and where the mouse watcher last saw it.
extern int idle_counT;
extern TPoint mouse_poS;
// While a view or edit of a decrypted file waits (view_edit_waitinG) the watchers do nothing
// and a pending file waits, so the decrypted copy is never left behind by an idle close.

class TZVMainForm;

// The dialogs the start timer runs, by a pointer each so that tests can watch them.
struct TStartSteps {
    void (*rekey)();                         // the random generator from fresh entropy
    void (*settings)(TZVMainForm* owner);    // the settings dialog of a first run
    void (*sample_keys)(TZVMainForm* owner); // the sample pair takes the user's key names
    void (*decrypt)(TZVMainForm* owner, char kind);
};
extern TStartSteps start_stepS;
// The steps the program runs.
TStartSteps program_start_steps();

// Sets the idle clock back after a dialog closed by its own time-out: its open time was idle.
void add_idle_time(int ms);

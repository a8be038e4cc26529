/*
 * Keeps one tick mark and one growing text. init_elapsed resets both and must come first, since
 * each later entry measures from the mark and then moves it.
 */
#include "foundation/numeric/elapsed_time.h"

#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"
#include "platform/os/state_resets.h"

uint32_t prev_timE = 0;
TString time_lisT;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(prev_timE, time_lisT);

void init_elapsed(const char* label) {
    prev_timE = plat::os::tick_count();
    time_lisT = label ? label : "";
}

void elapsed_time(const char* label) {
    const uint32_t now = plat::os::tick_count();
    // The tick count wraps after 49 days; the difference is right across the wrap.
    const uint32_t ms = now - prev_timE;
    time_lisT << '\n' << (label ? label : "") << ":  " << static_cast<long long>(ms);
    // Reusing the tick read on entry counts the time spent on the append toward the next step.
    prev_timE = now;
}

void show_elapsed(const char* label) {
    elapsed_time(label && label[0] ? label : "end");
    test_box(time_lisT.Str_ptr());
}

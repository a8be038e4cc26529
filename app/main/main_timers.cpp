// The main window's three timers and its two application hooks: the entropy timer feeds the
// random generator, the start timer ends the splash, runs the first-run steps and opens a
// pending file, and two watchers close the program after the configured idle time.
#include "app/main/main_timers.h"

#include <algorithm>
#include <cstdlib>

#include "app/main/later_steps.h"
#include "app/main/main_form.h"
#include "app/main/main_globals.h"
#include "app/view_edit/view_edit_wait.h"
#include "crypto/random/random_source.h"
#include "foundation/diag/messages.h"
#include "foundation/text/hex.h"
#include "platform/os/clock.h"
#include "platform/os/state_resets.h"
#include "platform/vcl/tscreen.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/window_messages.h"
#include "records/program/profile.h"
#include "records/program/settings_vars.h"

int rng_delaY = 50;
bool inititializE = true;
std::int64_t idle_timE = 0;
int num_active_msG = 0;
std::int64_t last_msg_timE = 0;
int idle_counT = 0;
TPoint mouse_poS{0, 0};

TStartSteps program_start_steps() {
    return TStartSteps{[] { new_rng(false); }, [](TZVMainForm* owner) { owner->Prefs(); }, run_sample_key_update,
                       run_decrypt_dialog};
}
TStartSteps start_stepS = program_start_steps();
[[maybe_unused]] const bool timers_reset = plat::os::keep_initial(rng_delaY, inititializE, idle_timE, num_active_msG,
                                                                  last_msg_timE, idle_counT, mouse_poS, start_stepS);

void add_idle_time(int ms) {
    num_active_msG = -5;
    idle_timE = plat::os::now() - ms / 1000 + 2;
}

namespace {

// Both watchers: only once the window runs, with an idle time set, and while nothing else
// owns the user's attention or the program is already on its way out.
bool watching() { return main_forM && IDLE_time > 0 && !running_tesT && !shutting_dowN && !view_edit_waitinG; }

} // namespace

void TZVMainForm::pRandomTimer(TObject*) {
    pRandom->SetEnabled(false);
    if (rng_nexT >= 0 && rng_nexT < 28) {
        rng_timeR[rng_nexT++] = hex_char(static_cast<unsigned char>(plat::os::tick_count() & 15));
        if (rng_nexT < 28) {
            rng_delaY = 50 + ((rng_delaY - 3) % 150 + 150) % 150;
            pRandom->SetInterval(static_cast<unsigned>(rng_delaY));
        } else {
            rng_timeR[28] = 0;
            pRandom->SetInterval(500);
        }
    }
    pRandom->SetEnabled(true);
}

void TZVMainForm::pVersionTimer(TObject*) {
    pVersion->SetEnabled(false);
    const std::uint64_t serial = Serial();
    if (inititializE) {
        start_stepS.rekey();
        if (profile_namE.IsEmpty()) {
            start_stepS.settings(this);
            if (!object_alive(this, serial))
                return;
            if (profile_namE.IsEmpty()) {
                shutting_dowN = true;
                queue_close();
            }
        } else if (sample_key) {
            start_stepS.sample_keys(this);
            if (!object_alive(this, serial))
                return;
        }
        pVersion->SetInterval(500);
        startup_state = 0;
        Invalidate();
        inititializE = false;
    }
    if (!view_edit_waitinG && !shutting_dowN && file_to_opeN.IsAny()) {
        idle_timE = plat::os::now();
        // The dialog comes forward itself, as a new window does, and says so when it cannot
        // (decrypt_dialog.cpp): a box here would hold it up until answered. What is handed
        // over while it is open waits behind this name and opens at the next ticks.
        start_file_shown = true;
        start_stepS.decrypt(this, 'f');
        if (!object_alive(this, serial))
            return;
        start_file_shown = false;
        next_handed_file();
    }
    pVersion->SetEnabled(true);
}

void TZVMainForm::pIdleTimer(TObject*) {
    if (!watching() || !Mouse)
        return;
    // The program's own pointer moves (a button it clicks, a list it points at) are not
    // the user's, and on Wayland they do not happen at all.
    const TPoint p = Mouse->UserCursorPos();
    if (std::abs(p.x - mouse_poS.x) <= 20 && std::abs(p.y - mouse_poS.y) <= 20) {
        ++idle_counT;
    } else {
        mouse_poS = p;
        idle_counT = 0;
    }
    if (idle_counT >= IDLE_time * 60) {
        shutting_dowN = true;
        queue_close();
    }
}

void TZVMainForm::IdleHandler(TObject*, bool&) {
    if (!watching())
        return;
    const std::int64_t now = plat::os::now();
    // The user's last doings may be fewer than the four messages that set the clock (a last
    // key, a last move of the pointer): the idle time counts from them all the same. The
    // clock keeps whole seconds: a moment noted as second s may be as late as s + 1, so the
    // idle time has passed only once a whole second more has.
    const std::int64_t last = num_active_msG > 0 ? std::max(idle_timE, last_msg_timE) : idle_timE;
    if (now <= last + static_cast<std::int64_t>(IDLE_time) * 60)
        return;
    beep(0);
    shutting_dowN = true;
    idle_timE = now;
    queue_close();
}

void TZVMainForm::MsgHandler(tagMSG& message, bool&) {
    if (message.message == WM_TIMER)
        return;
    // Noted only for a key or the pointer: a window shown, moved or activated may be the
    // program's own doing. Those a closed file dialog's time-out discounted (the count below
    // 0) are none of the user's either.
    const bool users = (message.message >= WM_KEYDOWN && message.message <= WM_CHAR) ||
                       (message.message >= WM_MOUSEMOVE && message.message <= WM_MOUSEWHEEL);
    if (users && num_active_msG >= 0)
        last_msg_timE = plat::os::now();
    // A user who types with the pointer still is not idle: the mouse watcher counts from the
    // last key as well. The pointer's own events are left to it, which tells the user's moves
    // from the program's.
    const bool key = message.message >= WM_KEYDOWN && message.message <= WM_CHAR;
    if (key && num_active_msG >= 0)
        idle_counT = 0;
    if (++num_active_msG > 3) {
        idle_timE = plat::os::now();
        num_active_msG = 0;
    }
}

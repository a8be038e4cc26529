#pragma once

// What the progress window keeps for itself and the tests read: how many texts wait, the
// interval it runs at and the ticks left before it closes.

#include "forms/progress/progress_window.h"

struct TProgressWindowPeer {
    static int queued(const TProgressMsgWindow& w) { return w.message_queue.Num_ele(); }
    static int interval_ms(const TProgressMsgWindow& w) { return w.interval_ms; }
    static int close_after(const TProgressMsgWindow& w) { return w.close_after; }
};

#pragma once

// The start's settle of a merge that a kill cut off may have thousands of entries to put back
// and erase, on a slow disk for minutes: from SETTLE_SHOWN_FROM entries on, the progress window
// says what it does and how far it is, so that the user waits for it instead of killing the
// program again. It runs before the login, so it names no folder or file of the user's: the
// box after the login does.

#include <chrono>
#include <cstddef>

inline constexpr size_t SETTLE_SHOWN_FROM = 1000;

// One settle, from its first entry to its last: the window, while it lives.
class TSettleProgress {
public:
    explicit TSettleProgress(size_t entries);
    ~TSettleProgress();
    TSettleProgress(const TSettleProgress&) = delete;
    TSettleProgress& operator=(const TSettleProgress&) = delete;

    // The erasing of what the unpacking made begins: its entries are counted anew.
    void erasing();
    // One more entry is done; the window's count follows at most ten times a second.
    void step();

private:
    void show();

    bool shown_ = false;
    bool erasing_ = false;
    size_t entries_ = 0;
    size_t done_ = 0;
    std::chrono::steady_clock::time_point last_;
};

// One more entry of the settle that runs now is done; nothing when none runs.
void settle_progress_step();

/*
 * Counts written bytes under a lock and wakes a thread that flushes the file whenever enough new
 * ones have gathered.
 */
#include "platform/os/flush_behind.h"

#include <unistd.h>

namespace plat::os {

TFlushBehind::~TFlushBehind() {
    {
        const std::lock_guard lock(locK);
        closinG = true;
    }
    changeD.notify_all();
    if (threaD.joinable())
        threaD.join();
}

void TFlushBehind::Wrote(size_t n) {
    const std::lock_guard lock(locK);
    writteN += n;
    if (writteN - flusheD < everY)
        return;
    if (!threaD.joinable())
        threaD = std::thread([this] { Run(); });
    changeD.notify_all();
}

size_t TFlushBehind::Flushes() {
    const std::lock_guard lock(locK);
    return flusheS;
}

void TFlushBehind::Run() {
    std::unique_lock lock(locK);
    for (;;) {
        changeD.wait(lock, [this] { return closinG || writteN - flusheD >= everY; });
        if (closinG)
            return;
        // Set before unlocking, so bytes reported during the flush count toward the next: with
        // everY 100 and 250 written, it falls due at 350.
        flusheD = writteN;
        ++flusheS;
        lock.unlock();
        (void)::fdatasync(fD);
        lock.lock();
    }
}

} // namespace plat::os

/*
 * Passes pieces by pointer to one writing thread, which shares the queue, the first failure and
 * the closing flag with the caller under one lock. A piece stays at the front until its write is
 * over, so an empty queue means nothing is in flight.
 */
#include "platform/zip/piece_writer.h"

#include <algorithm>

#include "platform/os/last_error.h"

namespace plat::zip {

// A most of 0 becomes 1, since a step of 0 would never end the loop in Write.
TPieceWriter::TPieceWriter(plat::os::TFile& out, size_t most, size_t flush_every)
    : ouT(out), mosT(std::max<size_t>(most, 1)),
      flusH(flush_every > 0 ? std::make_optional<plat::os::TFlushBehind>(out.fd(), flush_every) : std::nullopt),
      writeR([this] { Write(); }) {}

TPieceWriter::~TPieceWriter() {
    {
        const std::lock_guard lock(locK);
        closinG = true;
    }
    changeD.notify_all();
    writeR.join();
}

void TPieceWriter::Write() {
    std::unique_lock lock(locK);
    for (;;) {
        changeD.wait(lock, [this] { return !pendinG.empty() || closinG; });
        // Closing ends the thread only once the queue is empty, so pieces already posted are still
        // written.
        if (pendinG.empty())
            return;
        const TPiece piece = pendinG.front();
        lock.unlock();
        // The error is the writing thread's own, so its text is taken here.
        plat::os::TOsResult failure = plat::os::TOsResult::success();
        // With mosT 4, a piece of 10 bytes goes out as 4, 4 and 2.
        for (size_t at = 0; at < piece.n && failure; at += mosT) {
            const size_t n = std::min(mosT, piece.n - at);
            if (ouT.write(piece.data + at, n) != n) {
                const unsigned code = plat::os::last_error();
                failure = plat::os::TOsResult::failure(code, plat::os::last_error_text(code));
            }
        }
        if (flusH)
            flusH->Wrote(piece.n);
        lock.lock();
        pendinG.pop_front();
        if (!failure && !faileD) {
            faileD = true;
            failurE = std::move(failure);
        }
        // Nothing after a failed piece is written: the file would have a hole.
        if (faileD)
            pendinG.clear();
        changeD.notify_all();
    }
}

bool TPieceWriter::Post(const unsigned char* data, size_t n) {
    std::unique_lock lock(locK);
    if (faileD)
        return false;
    pendinG.push_back({data, n});
    changeD.notify_all();
    // With A being written, posting B returns once A is popped, while B may still be pending.
    changeD.wait(lock, [this] { return pendinG.size() <= 1 || faileD; });
    return !faileD;
}

plat::os::TOsResult TPieceWriter::Finish() {
    std::unique_lock lock(locK);
    changeD.wait(lock, [this] { return pendinG.empty(); });
    return failurE;
}

} // namespace plat::zip

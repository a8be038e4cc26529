#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/os/file.h"
#include "platform/os/flush_behind.h"
#include "platform/os/last_error.h"

namespace plat::zip {

// Writes the pieces of one file on a thread of its own, in the order they are posted, while
// the caller takes the next piece: reading and inflating then overlap the copy into the
// file. A piece is handed over by pointer, so the caller keeps it intact until the piece
// after it has been posted.
class TPieceWriter {
public:
    // Each piece goes into out in writes of at most `most` bytes. With flush_every > 0, what
    // is written is flushed to the disk, on another thread, each time that much more has
    // been written: the disk's cache is then emptied while the rest is still being made,
    // and the caller's own flush at the end finds little left to do. Those flushes are
    // hints, their failures shown by the caller's.
    TPieceWriter(plat::os::TFile& out, size_t most, size_t flush_every);
    ~TPieceWriter(); // waits for what was posted
    TPieceWriter(const TPieceWriter&) = delete;
    TPieceWriter& operator=(const TPieceWriter&) = delete;

    // Hands over n bytes at data, and returns once every piece before it is written: the
    // caller may then reuse what it posted before this. False once a write has failed; what
    // was posted after it is not written.
    bool Post(const unsigned char* data, size_t n);
    // Waits for every piece posted: why the first write that failed did, or success.
    plat::os::TOsResult Finish();

private:
    struct TPiece {
        const unsigned char* data;
        size_t n;
    };

    void Write();

    plat::os::TFile& ouT;
    const size_t mosT;
    std::mutex locK;
    std::condition_variable changeD;
    std::deque<TPiece> pendinG; // the front one is being written
    plat::os::TOsResult failurE;
    bool faileD = false;
    bool closinG = false;
    std::optional<plat::os::TFlushBehind> flusH; // only with flush_every; told by the writing thread
    std::thread writeR;                          // last: started once the rest is there
};

} // namespace plat::zip

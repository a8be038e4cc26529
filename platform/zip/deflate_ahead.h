#pragma once

// Files of a single deflate block, read and deflated on every core ahead of the archive
// asking for them. The archive library takes its entries one at a time, and a tree of many
// small files would otherwise be read and deflated on its one thread; here, while it writes
// one file, the workers have the next ones ready. A file is deflated exactly as its own
// source would do it (see deflate_slot.h), so the archive is the same byte for byte.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/worker_pool.h"
#include "platform/zip/deflate_slot.h"
#include "platform/zip/listed_file.h"

namespace plat::zip {

// One file's block, deflated, or what stopped it. A fault is reported by the file's source
// where its own reading would have met it: when it is opened, or when it is read.
struct TAheadFile {
    TDeflateSlot slot;
    std::unique_ptr<unsigned char[]> room;
    int zip_code = 0; // 0: no fault
    int error = 0;    // errno, or 0
    const char* what = "";
    bool at_open = false;
};

class TDeflateAhead {
public:
    explicit TDeflateAhead(unsigned workers = plat::os::worker_count());
    ~TDeflateAhead(); // files not begun are dropped; those being done are waited for
    TDeflateAhead(const TDeflateAhead&) = delete;
    TDeflateAhead& operator=(const TDeflateAhead&) = delete;

    // Files of at most DEFLATE_BLOCK_BYTES; the number to take it by, in the order added.
    size_t Add(const TListedFile& file);
    // File `index`, deflated here if no worker has begun it, and the files after it started.
    // Each file is taken once.
    std::unique_ptr<TAheadFile> Take(size_t index);

private:
    enum class TState { Waiting, Queued, Running, Done };
    struct TJob {
        TListedFile file;
        TState state = TState::Waiting;
        std::unique_ptr<TAheadFile> result;
    };

    void QueueAfter(size_t index);
    void RunQueued(TJob& job);
    static std::unique_ptr<TAheadFile> Deflate(const TListedFile& file);

    std::mutex locK;
    std::condition_variable doneS;
    std::vector<std::unique_ptr<TJob>> jobS;
    size_t queued_uP = 0;     // jobs below this are queued or past it
    uint64_t bytes_aheaD = 0; // memory of the jobs queued and not yet taken
    bool stoppinG = false;
    // Last: destroyed first, so that its threads end before the jobs they work on.
    plat::os::TWorkerPool pooL;
};

} // namespace plat::zip

#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/file.h"
#include "platform/os/owned_fd.h"
#include "platform/os/worker_pool.h"
#include "platform/zip/zip_file.h"

namespace plat::zip {

using plat::os::TOwnedFd;

// One small entry of an archive whose compressed bytes have been read whole: it is inflated,
// checked and written into its file on any thread, as nothing of the archive is touched.
struct TPackedEntry {
    const TZipEntry* entry = nullptr;
    std::vector<unsigned char> packed; // the entry's data as stored (method 0 or 8)
    // The new file, open for writing; or, when it is not open, made by the job as `name`
    // (exclusively, never through a link) in the folder open as `folder`. Making a file costs
    // more than most small files take to write, so the threads that write them make them too.
    plat::os::TFile out;
    TOwnedFd folder;
    std::string name, shown; // shown: its path in messages
    uint32_t node = 0;       // in the plan of the unpacking
    int refused = 0;         // the errno of a create refused for the name, which is then not made
};

// Makes the file when it is not open yet, writes the content into it, checked against the
// size and checksum the archive gives it, gives the file the entry's time and closes it; the
// file is not flushed to the disk. A name the disk refuses (name_refused) is no failure: the
// job's `refused` tells it.
TZipResult write_packed_entry(TPackedEntry& job);

// Writes packed entries on the threads of a pool while the caller reads the next ones from the
// archive, which only the calling thread touches. Not more than a few jobs per thread wait at
// once, so that the memory they hold and the files they keep open stay bounded.
class TWriteQueue {
public:
    explicit TWriteQueue(unsigned workers);
    TWriteQueue(const TWriteQueue&) = delete;
    TWriteQueue& operator=(const TWriteQueue&) = delete;

    // Hands the job to a thread, once there is room for it.
    void Post(TPackedEntry job);
    // Whether a job has failed; the caller then posts no more.
    bool Failed();
    // Waits for every job posted; the failure of the first one posted that failed.
    TZipResult Finish();
    // After Finish: the nodes whose names the disk refused, each with the errno of its create.
    const std::vector<std::pair<uint32_t, int>>& Refused() const { return refuseD; }

private:
    std::mutex locK;
    std::condition_variable changeD;
    size_t most_jobS;
    size_t jobS = 0;
    size_t byteS = 0;
    size_t posteD = 0;
    size_t failed_aT = SIZE_MAX;
    TZipResult failurE;
    std::vector<std::pair<uint32_t, int>> refuseD;
    plat::os::TWorkerPool pooL; // last: its threads are done before the rest goes
};

} // namespace plat::zip

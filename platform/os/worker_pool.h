#pragma once

// Threads that one call of the engine borrows for its heavy loops and gives back before it
// returns. A worker sees raw buffers only: the caller hands out pieces of memory and waits for
// them, so strings, lists, records and windows stay on the thread that called.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plat::os {

// How many threads a call may keep busy: the cores this process may run on, or the number in
// ZELVANE_WORKERS when it is set (1 keeps everything on the calling thread), or what
// set_worker_count chose, which wins over both.
unsigned worker_count();
// n >= 1 fixes the count for this process; std::nullopt goes back to the machine's.
void set_worker_count(std::optional<unsigned> n);

class TWorkerPool {
public:
    // A pool of `workers` threads in all, the calling thread one of them: workers - 1 threads,
    // none for 1, started when the first task is handed to them, so that a call whose work is
    // too small to share out starts none.
    explicit TWorkerPool(unsigned workers = worker_count());
    ~TWorkerPool(); // waits for every task posted
    TWorkerPool(const TWorkerPool&) = delete;
    TWorkerPool& operator=(const TWorkerPool&) = delete;

    unsigned Size() const { return helperS + 1; }

    // Calls job(i) for every i below count, spread over the threads and the calling thread;
    // returns when every call has returned.
    void Run(size_t count, const std::function<void(size_t)>& job);

    // Hands task to a thread of the pool (to the calling thread at once when there is none).
    // The task says itself when it is done; the pool only runs it.
    void Post(std::function<void()> task);

private:
    void Start();
    void Serve(const std::stop_token& stop);

    unsigned helperS = 0;
    std::once_flag starteD;

    std::mutex locK;
    std::condition_variable_any wakE;
    std::deque<std::function<void()>> taskS;
    std::vector<std::jthread> threadS;
};

} // namespace plat::os

/*
 * Shares the calls of one loop, or single tasks, between a few threads and the calling thread.
 * Post puts a task into a queue under the lock and wakes one thread; each thread in Serve takes
 * the oldest task and runs it outside the lock. Run is built on Post: its helper tasks and the
 * caller draw indices from one shared counter until none is left.
 */
#include "platform/os/worker_pool.h"

#include "platform/os/state_resets.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

namespace plat::os {

namespace {

// More threads than this buy nothing for 32 KiB runs or 1 MiB blocks, and cost their stacks.
constexpr unsigned MOST_WORKERS = 64;

std::optional<unsigned> chosen_counT;
[[maybe_unused]] const bool count_reset = keep_initial(chosen_counT);

unsigned cores_allowed() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<unsigned>(n);
    }
    // hardware_concurrency gives 0 when the number is not known, and at least one thread is there.
    return std::max(1u, std::thread::hardware_concurrency());
}

// A count the user wrote: digits only, at least 1; anything else is not a count.
std::optional<unsigned> count_from_environment() {
    const char* text = std::getenv("ZELVANE_WORKERS");
    if (!text || !*text)
        return std::nullopt;
    unsigned long n = 0;
    for (const char* p = text; *p; ++p) {
        // The bound is tested before the next digit goes in, so n never passes 649 (64 * 10 + 9)
        // and cannot overflow.
        if (*p < '0' || *p > '9' || n > MOST_WORKERS)
            return std::nullopt;
        n = n * 10 + static_cast<unsigned long>(*p - '0');
    }
    if (n == 0)
        return std::nullopt;
    return static_cast<unsigned>(n);
}

} // namespace

unsigned worker_count() {
    unsigned n = chosen_counT ? *chosen_counT : count_from_environment().value_or(cores_allowed());
    return std::clamp(n, 1u, MOST_WORKERS);
}

void set_worker_count(std::optional<unsigned> n) { chosen_counT = n; }

TWorkerPool::TWorkerPool(unsigned workers) : helperS(std::clamp(workers, 1u, MOST_WORKERS) - 1) {}

void TWorkerPool::Start() {
    std::call_once(starteD, [this] {
        threadS.reserve(helperS);
        for (unsigned i = 0; i < helperS; ++i)
            threadS.emplace_back([this](const std::stop_token& stop) { Serve(stop); });
    });
}

TWorkerPool::~TWorkerPool() {
    // Every task posted is run before the threads stop: a task may own a buffer its poster
    // waits for.
    for (auto& t : threadS)
        t.request_stop();
    wakE.notify_all();
    // Destroying a jthread joins it, so the queue and its lock outlive the threads that use them.
    threadS.clear();
}

void TWorkerPool::Serve(const std::stop_token& stop) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(locK);
            // After a stop request the wait still reports true while tasks are queued, so the
            // queue is emptied before a thread ends.
            wakE.wait(lock, stop, [this] { return !taskS.empty(); });
            if (taskS.empty())
                return; // stopped with nothing left
            task = std::move(taskS.front());
            taskS.pop_front();
        }
        task();
    }
}

void TWorkerPool::Post(std::function<void()> task) {
    if (helperS == 0) {
        task();
        return;
    }
    Start();
    {
        std::lock_guard lock(locK);
        taskS.push_back(std::move(task));
    }
    wakE.notify_one();
}

void TWorkerPool::Run(size_t count, const std::function<void(size_t)>& job) {
    if (count == 0)
        return;
    // The caller takes a share too: for 3 calls and 7 helpers only 2 tasks are posted.
    const size_t helpers = std::min<size_t>(helperS, count - 1);
    if (helpers == 0) {
        for (size_t i = 0; i < count; ++i)
            job(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto take = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            job(i);
    };
    std::mutex m;
    std::condition_variable finished;
    size_t left = helpers;
    for (size_t h = 0; h < helpers; ++h)
        Post([&] {
            take();
            // left, m and finished live on the caller's stack. Notifying with m held keeps the
            // caller from returning, and destroying them, before notify_one is through.
            std::lock_guard lock(m);
            if (--left == 0)
                finished.notify_one();
        });
    take();
    std::unique_lock lock(m);
    finished.wait(lock, [&] { return left == 0; });
}

} // namespace plat::os

// The threads one call borrows: every piece of work runs exactly once, whatever the number
// of threads, the pool waits for what it was given, and the count comes from the machine, the
// environment or the program, in that order of weight.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/worker_pool.h"

namespace {

using plat::os::TWorkerPool;

TEST(WorkerPool, RunCallsEveryIndexOnceOverTheThreads) {
    struct TCase {
        unsigned workers;
        size_t count;
    };
    for (const TCase c : {TCase{1, 0}, TCase{1, 5}, TCase{3, 1}, TCase{3, 1000}, TCase{8, 7}, TCase{8, 5000}}) {
        SCOPED_TRACE(std::to_string(c.workers) + " workers, " + std::to_string(c.count) + " jobs");
        TWorkerPool pool(c.workers);
        EXPECT_EQ(pool.Size(), c.workers);
        std::vector<std::atomic<int>> calls(c.count);
        pool.Run(c.count, [&](size_t i) { calls[i].fetch_add(1); });
        for (size_t i = 0; i < c.count; ++i)
            ASSERT_EQ(calls[i].load(), 1) << "job " << i;
    }
}

TEST(WorkerPool, PostedTasksRunOnTheThreadsAndAreWaitedFor) {
    std::atomic<int> ran{0};
    std::set<std::thread::id> where;
    std::mutex m;
    {
        TWorkerPool pool(4);
        for (int i = 0; i < 200; ++i)
            pool.Post([&] {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                std::lock_guard lock(m);
                where.insert(std::this_thread::get_id());
                ++ran;
            });
    } // the pool ends only after every task
    EXPECT_EQ(ran.load(), 200);
    EXPECT_EQ(where.count(std::this_thread::get_id()), 0u);
    // Without threads a task runs at once, on the caller.
    TWorkerPool alone(1);
    std::thread::id on;
    alone.Post([&] { on = std::this_thread::get_id(); });
    EXPECT_EQ(on, std::this_thread::get_id());
}

// Restores ZELVANE_WORKERS as the test found it.
struct TWorkersVariable {
    std::optional<std::string> saved;
    TWorkersVariable() {
        if (const char* v = getenv("ZELVANE_WORKERS"))
            saved = v;
    }
    ~TWorkersVariable() {
        if (saved)
            setenv("ZELVANE_WORKERS", saved->c_str(), 1);
        else
            unsetenv("ZELVANE_WORKERS");
    }
};

TEST(WorkerPool, CountFromTheEnvironmentOrTheProgram) {
    TWorkersVariable keep;
    unsetenv("ZELVANE_WORKERS");
    const unsigned machine = plat::os::worker_count();
    EXPECT_GE(machine, 1u);
    struct TCase {
        const char* text;
        unsigned expected; // 0: the machine's
    };
    for (const TCase c : {TCase{"1", 1}, TCase{"3", 3}, TCase{"0", 0}, TCase{"", 0}, TCase{"two", 0}, TCase{"-2", 0},
                          TCase{"4x", 0}, TCase{"99999999999", 0}}) {
        SCOPED_TRACE(c.text);
        setenv("ZELVANE_WORKERS", c.text, 1);
        EXPECT_EQ(plat::os::worker_count(), c.expected ? c.expected : machine);
    }
    setenv("ZELVANE_WORKERS", "3", 1);
    plat::os::set_worker_count(2);
    EXPECT_EQ(plat::os::worker_count(), 2u);
    EXPECT_EQ(TWorkerPool().Size(), 2u);
    plat::os::set_worker_count(std::nullopt);
    EXPECT_EQ(plat::os::worker_count(), 3u);
}

} // namespace

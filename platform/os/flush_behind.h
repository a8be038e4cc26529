#pragma once

// A file flushed to the disk on a thread of its own while it is still being written: each
// time `every` more bytes went into it, the thread flushes what is there. The disk's cache
// is then emptied while the rest is made, and the writer's own flush at the end finds little
// left: a virtual disk takes its host's cache to the medium only when flushed, at a cost that
// grows with what was written since. These flushes are hints only: a failure shows again in
// the writer's final flush, which is checked; the seam of file faults sees that one alone.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace plat::os {

class TFlushBehind {
public:
    // fd stays open while this lives.
    TFlushBehind(int fd, size_t every) : fD(fd), everY(every) {}
    ~TFlushBehind(); // waits for a flush under way
    TFlushBehind(const TFlushBehind&) = delete;
    TFlushBehind& operator=(const TFlushBehind&) = delete;

    // n more bytes were written to the file.
    void Wrote(size_t n);
    // Flushes begun so far.
    size_t Flushes();

private:
    void Run();

    const int fD;
    const size_t everY;
    std::mutex locK;
    std::condition_variable changeD;
    size_t writteN = 0;
    size_t flusheD = 0; // what was written when the last flush began
    size_t flusheS = 0;
    bool closinG = false;
    std::thread threaD; // started when the first flush is due: a small file never starts it
};

} // namespace plat::os

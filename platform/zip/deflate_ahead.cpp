#include "platform/zip/deflate_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <zip.h>

#include "platform/zip/block_deflate.h"

namespace plat::zip {

namespace {

// How far ahead the workers go: enough files to keep every thread busy while the archive
// takes the one in front, and never more memory for them than this (a file takes about three
// times its size: itself, its deflated form and the check of that).
constexpr size_t FILES_PER_WORKER = 8;
constexpr uint64_t MOST_BYTES_AHEAD = 64ull << 20;

uint64_t room_of(uint64_t size) { return deflate_slot_room(static_cast<size_t>(size)); }

// Reads the whole file into the slot's block, which must be just `size` bytes long: the
// file must still be what was seen when it was added.
void read_whole(const TListedFile& file, TAheadFile& f) {
    const uint64_t size = file.size;
    auto fault = [&f](int zip_code, int error, const char* what, bool at_open) {
        f.zip_code = zip_code;
        f.error = error;
        f.what = what;
        f.at_open = at_open;
    };
    const TListedOpen opened = open_listed(file);
    if (!opened.fd.Valid())
        return fault(opened.changed ? ZIP_ER_CHANGED : ZIP_ER_OPEN, opened.error, opened.what, true);
    const int fd = opened.fd.Get();
    size_t got = 0;
    // One byte more than the file should hold tells whether it has grown.
    while (got <= size) {
        unsigned char more;
        unsigned char* to = got < size ? f.slot.in + got : &more;
        const size_t want = got < size ? static_cast<size_t>(size) - got : 1;
        const ssize_t n = read(fd, to, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fault(ZIP_ER_READ, errno, "cannot read", false);
        if ((n == 0) != (got == size))
            return fault(ZIP_ER_CHANGED, 0, "changed while it was packed:", false);
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
}

} // namespace

TDeflateAhead::TDeflateAhead(unsigned workers) : pooL(workers) {}

TDeflateAhead::~TDeflateAhead() {
    std::lock_guard lock(locK);
    stoppinG = true;
}

size_t TDeflateAhead::Add(const TListedFile& file) {
    std::lock_guard lock(locK);
    auto job = std::make_unique<TJob>();
    job->file = file;
    jobS.push_back(std::move(job));
    return jobS.size() - 1;
}

std::unique_ptr<TAheadFile> TDeflateAhead::Deflate(const TListedFile& file) {
    const uint64_t size = file.size;
    auto f = std::make_unique<TAheadFile>();
    const auto n = static_cast<size_t>(size);
    f->room = std::make_unique_for_overwrite<unsigned char[]>(deflate_slot_room(n));
    f->slot.Place(f->room.get(), n);
    f->slot.in_size = n;
    f->slot.last = true;
    read_whole(file, *f);
    if (f->zip_code == 0)
        f->slot.Deflate();
    f->slot.done = true;
    return f;
}

void TDeflateAhead::RunQueued(TJob& job) {
    {
        std::lock_guard lock(locK);
        if (job.state != TState::Queued || stoppinG)
            return;
        job.state = TState::Running;
    }
    auto result = Deflate(job.file);
    std::lock_guard lock(locK);
    job.result = std::move(result);
    job.state = TState::Done;
    doneS.notify_all();
}

// Under the lock: starts the files after index up to the limits.
void TDeflateAhead::QueueAfter(size_t index) {
    const size_t most = index + 1 + FILES_PER_WORKER * pooL.Size();
    if (queued_uP <= index)
        queued_uP = index + 1;
    while (queued_uP < jobS.size() && queued_uP < most && pooL.Size() > 1) {
        TJob& job = *jobS[queued_uP];
        if (bytes_aheaD > 0 && bytes_aheaD + room_of(job.file.size) > MOST_BYTES_AHEAD)
            break;
        bytes_aheaD += room_of(job.file.size);
        job.state = TState::Queued;
        ++queued_uP;
        pooL.Post([this, &job] { RunQueued(job); });
    }
}

std::unique_ptr<TAheadFile> TDeflateAhead::Take(size_t index) {
    std::unique_lock lock(locK);
    if (index >= jobS.size())
        return nullptr;
    TJob& job = *jobS[index];
    const bool counted = job.state != TState::Waiting; // its input is in bytes_aheaD
    const bool here = job.state == TState::Waiting || job.state == TState::Queued;
    if (here)
        job.state = TState::Running;
    QueueAfter(index);
    if (here) {
        lock.unlock();
        auto result = Deflate(job.file);
        lock.lock();
        job.result = std::move(result);
        job.state = TState::Done;
    } else {
        doneS.wait(lock, [&job] { return job.state == TState::Done; });
    }
    if (counted)
        bytes_aheaD -= room_of(job.file.size);
    return std::move(job.result);
}

} // namespace plat::zip

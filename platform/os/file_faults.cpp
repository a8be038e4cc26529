/*
 * Holds the one process-wide pointer to the installed faults, through which the file layer asks
 * whether an operation shall fail, and the test double that answers. The double installs itself
 * when built and puts its predecessor back when destroyed; its setters arm failures, and the hooks
 * spend them as operations with a matching path come by.
 */
#include "platform/os/file_faults.h"

#include "platform/os/state_resets.h"

#include <atomic>

namespace plat::os {

namespace {
// Not owned: whoever installs faults must keep them alive while they are in force. Acquire and
// release make a thread that sees the pointer also see the finished object behind it.
std::atomic<TFileFaults*> faultS{nullptr};
[[maybe_unused]] const bool faults_reset = add_state_reset([] { (void)set_file_faults(nullptr); });

// An empty part matches every path.
bool applies(const std::string& path, const std::string& part) {
    return part.empty() || path.find(part) != std::string::npos;
}
} // namespace

TFileFaults* file_faults() { return faultS.load(std::memory_order_acquire); }

TFileFaults* set_file_faults(TFileFaults* faults) { return faultS.exchange(faults, std::memory_order_acq_rel); }

TDiskAnswers disk_answers(const std::string& path) {
    TFileFaults* faults = file_faults();
    return faults ? faults->disk_answers(path) : TDiskAnswers{};
}

void swap_point(TSwapPoint point, const std::string& path) {
    if (TFileFaults* faults = file_faults())
        faults->at_swap_point(point, path);
}

// The double installs itself for its lifetime, so a test cannot leave it behind.
TFailingFiles::TFailingFiles() : previous_(set_file_faults(this)) {}

// Nested doubles must go in reverse order of their making, or a pointer to a destroyed one would
// be put back.
TFailingFiles::~TFailingFiles() { set_file_faults(previous_); }

void TFailingFiles::fail_next_open(unsigned code, int count, std::string path_part) {
    open_code_ = code;
    open_count_ = count;
    open_part_ = std::move(path_part);
}

void TFailingFiles::disk_full_after(size_t bytes, std::string path_part) {
    disk_limited_ = true;
    disk_room_ = bytes;
    disk_part_ = std::move(path_part);
}

void TFailingFiles::fail_next_sync(unsigned code, std::string path_part) {
    sync_code_ = code;
    sync_part_ = std::move(path_part);
}
void TFailingFiles::fail_next_rename(unsigned code, std::string path_part) {
    rename_code_ = code;
    rename_part_ = std::move(path_part);
}

void TFailingFiles::fail_next_listing(int err, std::string path_part) {
    listing_errno_ = err;
    listing_part_ = std::move(path_part);
}

void TFailingFiles::answer_as(const TDiskAnswers& disk, std::string path_part) {
    disk_ = disk;
    disk_answers_part_ = std::move(path_part);
}

TDiskAnswers TFailingFiles::disk_answers(const std::string& path) {
    return applies(path, disk_answers_part_) ? disk_ : TDiskAnswers{};
}

unsigned TFailingFiles::before_open(const std::string& path, std::string_view) {
    ++opens_;
    // Opens of other paths do not use up the count.
    if (open_count_ > 0 && applies(path, open_part_)) {
        --open_count_;
        ++failed_opens_;
        return open_code_;
    }
    return 0;
}

size_t TFailingFiles::before_write(const std::string& path, size_t n) {
    size_t taken = n;
    if (disk_limited_ && applies(path, disk_part_)) {
        // With room for 10 bytes, two writes of 6 get 6 and 4, and later ones 0.
        taken = n < disk_room_ ? n : disk_room_;
        disk_room_ -= taken;
    }
    written_ += taken;
    return taken;
}

unsigned TFailingFiles::before_sync(const std::string& path) {
    if (!applies(path, sync_part_))
        return 0;
    // Handed out once: the next matching sync succeeds unless armed again.
    unsigned code = sync_code_;
    sync_code_ = 0;
    return code;
}

unsigned TFailingFiles::before_rename(const std::string& from, const std::string&) {
    if (!applies(from, rename_part_))
        return 0;
    unsigned code = rename_code_;
    rename_code_ = 0;
    return code;
}

int TFailingFiles::during_listing(const std::string& folder) {
    if (!applies(folder, listing_part_))
        return 0;
    const int err = listing_errno_;
    listing_errno_ = 0;
    return err;
}

} // namespace plat::os

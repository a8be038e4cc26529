/*
 * Implements a buffered file stream on Linux descriptors that does its own position keeping. The
 * open variants all end in open_in, which checks the target before any field is set. One buffer
 * serves either as a read window or as a run of pending writes, not both at once: reading flushes
 * pending bytes first, and writing drops the window. Bytes reach the disk through raw_write, and
 * close() is where failures that had no caller to tell come out. The name tests at the top decide
 * which files are kept to their owner.
 */
#include "platform/os/file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/os/archive_mark.h"
#include "platform/os/ascii_case.h"
#include "platform/os/file_faults.h"

namespace plat::os {

namespace {

// Without a slash the whole path is the name; a path ending in a slash gives an empty name, which
// matches none of the private patterns.
std::string_view base_name(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

namespace {

// The program's own reports in its folder: the diagnostic log, the list of files a search
// found, and the texts that were too long (too_long.txt, too_long1.txt, ...). They hold
// paths and texts of the user's.
bool is_report_name(std::string_view name) {
    if (same_ascii_nocase(name, "debug.txt") || same_ascii_nocase(name, "files.txt"))
        return true;
    constexpr std::string_view stem = "too_long";
    // The stem has 8 characters and the ending 4, so anything shorter than 12 is turned away here.
    // Without that the length worked out for the loop below could wrap around.
    if (name.size() < stem.size() + 4 || !same_ascii_nocase(name.substr(0, stem.size()), stem) ||
        !ends_with_ascii_nocase(name, ".txt"))
        return false;
    // Only digits may stand between stem and ending. "too_long.txt" leaves nothing to check and
    // passes, "too_long12.txt" leaves "12" and passes, "too_long_a.txt" fails at the underscore.
    for (char c : name.substr(stem.size(), name.size() - stem.size() - 4))
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// Looks at the last path component only, so a folder with such a name does not make the files in
// it private. open() takes the creation mode from it and open_in() the tightening of existing
// files.
bool is_private_file_name(std::string_view path) {
    std::string_view name = base_name(path);
    return ends_with_ascii_nocase(name, ".bkey") || ends_with_ascii_nocase(name, ".vkey") ||
           ends_with_ascii_nocase(name, "_vkey.zve") || ends_with_ascii_nocase(name, ".phf") || is_report_name(name);
}

// The result of the close is dropped here, so a caller who must know that the last bytes were
// written has to call close() itself.
TFile::~TFile() {
    if (fd_.Valid())
        (void)close();
}

TFile::TFile(TFile&& other) noexcept { *this = std::move(other); }

// Closes the file held so far, then takes over the other's buffer together with its window and
// pending counts, so unwritten bytes move along and are written by the new owner. The source is
// left closed, with nothing pending.
TFile& TFile::operator=(TFile&& other) noexcept {
    if (this != &other) {
        if (fd_.Valid())
            (void)close();
        fd_ = std::move(other.fd_);
        path_ = std::move(other.path_);
        readable_ = other.readable_;
        writable_ = other.writable_;
        append_ = other.append_;
        text_ = other.text_;
        changed_ = other.changed_;
        eof_ = other.eof_;
        failed_ = other.failed_;
        lost_code_ = other.lost_code_;
        capacity_ = other.capacity_;
        buffer_ = std::move(other.buffer_);
        // The size must go to 0 together with the buffer: otherwise buffer() of the moved-from
        // object would think its memory large enough and return null.
        buffer_size_ = std::exchange(other.buffer_size_, 0);
        pos_ = other.pos_;
        read_start_ = other.read_start_;
        read_len_ = other.read_len_;
        write_start_ = other.write_start_;
        write_len_ = other.write_len_;
        write_behinD = other.write_behinD;
        behind_froM = other.behind_froM;
        behind_tO = other.behind_tO;
        other.reset();
    }
    return *this;
}

// Leaves the buffer, its capacity and the write-behind setting alone, so they still hold when the
// same object opens another file. Pending bytes are forgotten, not written: flush before calling
// this.
void TFile::reset() {
    path_.clear();
    readable_ = writable_ = append_ = text_ = changed_ = eof_ = failed_ = false;
    lost_code_ = 0;
    pos_ = read_start_ = write_start_ = 0;
    behind_froM = behind_tO = 0;
    read_len_ = write_len_ = 0;
}

// Allocates only when the memory is smaller than capacity_, and carries pending writes over. A
// read window is not carried over, as the only reader that calls this refills the buffer at once.
char* TFile::buffer() {
    if (buffer_size_ < capacity_) {
        auto larger = std::make_unique_for_overwrite<char[]>(capacity_);
        if (write_len_)
            std::memcpy(larger.get(), buffer_.get(), write_len_);
        buffer_ = std::move(larger);
        buffer_size_ = capacity_;
    }
    return buffer_.get();
}

// The first letter picks the access, while '+', 'x' and 'b' count wherever they stand: "w+b" gives
// O_RDWR | O_CREAT | O_TRUNC without line feed translation.
TOsResult TFile::open(const std::string& path, std::string_view mode) {
    int flags = 0;
    bool plus = mode.find('+') != std::string_view::npos;
    char kind = mode.empty() ? '\0' : mode[0];
    switch (kind) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return TOsResult::failure(ERROR_INVALID_PARAMETER, "cannot open " + path + ": invalid mode");
    }
    if (mode.find('x') != std::string_view::npos)
        flags |= O_EXCL;
    bool text = mode.find('b') == std::string_view::npos;
    return open_flags(path, flags, is_private_file_name(path) ? 0600 : 0666, text);
}

TOsResult TFile::open_flags(const std::string& path, int flags, unsigned create_mode, bool text) {
    return open_in(AT_FDCWD, path, path, flags, create_mode, text);
}

TOsResult TFile::open_at(int folder_fd, const std::string& name, const std::string& shown, int flags,
                         unsigned create_mode) {
    return open_in(folder_fd, name, shown, flags, create_mode, false);
}

TOsResult TFile::open_in(int folder_fd, const std::string& name, const std::string& path, int flags,
                         unsigned create_mode, bool text) {
    // An object may be opened again without closing it first. The old file's close result is lost
    // then, and it stays closed even if the new open fails.
    if (fd_.Valid())
        (void)close();
    if (TFileFaults* faults = file_faults()) {
        if (unsigned code = faults->before_open(path, text ? "t" : "b"))
            return TOsResult::failure(code, "cannot open " + path + ": " + last_error_text(code));
    }
    int access = flags & O_ACCMODE;
    // O_TRUNC counts as writing even with read-only access, since it would empty the file.
    bool for_writing = access != O_RDONLY || (flags & O_TRUNC);
    // The owner write bit is the read-only attribute: honoured here because root would
    // otherwise write through it and the system's read-only prompts would never appear.
    struct stat st {};
    // This must come before openat, which with O_TRUNC would already have emptied the file. A name
    // that cannot be examined passes on to openat, which creates it or reports why not.
    if (for_writing && ::fstatat(folder_fd, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode) &&
        !(st.st_mode & S_IWUSR))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot open " + path + " for writing: the file is read-only");
    // Non-blocking only while opening, so that a FIFO cannot stall the program.
    TOwnedFd fd(::openat(folder_fd, name.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, create_mode));
    if (!fd.Valid()) {
        // Kept at once, because building the message and the stat below may change errno.
        int err = errno;
        TOsResult failed = TOsResult::from_errno(err, "cannot open " + path);
        // The system tells a missing folder (3) from a missing file (2).
        size_t slash = path.rfind('/');
        struct stat parent {};
        if (err == ENOENT && slash != std::string::npos && slash > 0 &&
            ::stat(path.substr(0, slash).c_str(), &parent) != 0) {
            failed.code = ERROR_PATH_NOT_FOUND;
            set_last_error(ERROR_PATH_NOT_FOUND);
        }
        return failed;
    }
    if (::fstat(fd.Get(), &st) != 0)
        return TOsResult::from_errno(errno, "cannot open " + path);
    // Judged on the open descriptor, so it speaks of the very file that was opened, whatever the
    // name leads to by now. It also turns away folders, which open without complaint for reading.
    if (!S_ISREG(st.st_mode))
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot open " + path + ": not a regular file");
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    // Records are rewritten in place: one that a copy or an older version left readable to
    // others becomes the user's alone again at its next save.
    if (for_writing && (st.st_mode & 077) && st.st_uid == ::geteuid() && is_private_file_name(path))
        (void)::fchmod(fd.Get(), st.st_mode & 07700);
    // The object's state is set only from here on, after every check has passed. On the earlier
    // returns the local descriptor closes itself and the object stays closed.
    fd_ = std::move(fd);
    path_ = path;
    readable_ = access != O_WRONLY;
    writable_ = access != O_RDONLY;
    append_ = (flags & O_APPEND) != 0;
    text_ = text;
    // Emptying a file changes it even when nothing is written afterwards.
    changed_ = (flags & O_TRUNC) != 0;
    eof_ = failed_ = false;
    pos_ = read_start_ = write_start_ = 0;
    behind_froM = behind_tO = 0;
    read_len_ = write_len_ = 0;
    return TOsResult::success();
}

// Keeps the first failure only; later ones do not replace it. close() reports the code and then
// clears it.
void TFile::flush_kept() {
    if (TOsResult r = flush_pending(); !r && lost_code_ == 0)
        lost_code_ = r.code;
}

// Pending bytes are written before the buffer is dropped, and a failure to do so is told by
// close(). The new memory is made by buffer() when first needed.
void TFile::set_buffer_size(size_t bytes) {
    flush_kept();
    read_len_ = 0;
    capacity_ = bytes;
    buffer_.reset();
    buffer_size_ = 0;
}

size_t TFile::read(void* out, size_t n) {
    if (!fd_.Valid() || !readable_) {
        failed_ = true;
        set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Pending bytes share the buffer with the read window and are not yet in the file, so pread
    // would miss them and a refill would overwrite them.
    if (write_len_ && !flush_pending())
        return 0;
    char* dst = static_cast<char*>(out);
    size_t done = 0;
    while (done < n) {
        // Serves what the window holds of the current position. With a window of 50 bytes from
        // offset 100 and pos_ 120, copying starts at index 20 and gives at most 30 bytes; the loop
        // then fetches the rest.
        if (read_len_ && pos_ >= read_start_ && pos_ < read_start_ + static_cast<int64_t>(read_len_)) {
            size_t at = static_cast<size_t>(pos_ - read_start_);
            size_t take = std::min(n - done, read_len_ - at);
            std::memcpy(dst + done, buffer_.get() + at, take);
            done += take;
            pos_ += static_cast<int64_t>(take);
            continue;
        }
        // A request of at least a whole buffer goes straight into the caller's memory, which saves
        // a copy. With capacity 0 every read takes this way, so buffer() is not asked for empty
        // memory.
        if (capacity_ == 0 || n - done >= capacity_) {
            ssize_t got = ::pread(fd_.Get(), dst + done, n - done, pos_);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                failed_ = true;
                set_last_error_from_errno(errno);
                break;
            }
            if (got == 0) {
                eof_ = true;
                break;
            }
            done += static_cast<size_t>(got);
            pos_ += got;
            continue;
        }
        ssize_t got = ::pread(fd_.Get(), buffer(), capacity_, pos_);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            set_last_error_from_errno(errno);
            read_len_ = 0;
            break;
        }
        read_start_ = pos_;
        read_len_ = static_cast<size_t>(got);
        if (got == 0) {
            eof_ = true;
            break;
        }
    }
    // failed_ stays set until clear_state(), a reopening or a close, so after an earlier failure a
    // good read does not reset the last error.
    if (!failed_)
        set_last_error(ERROR_SUCCESS);
    return done;
}

// Each call carries its own offset and changes no member, which is what lets threads share it.
// Bytes still pending in the buffer are not seen until they are flushed.
size_t TFile::read_at(int64_t offset, void* out, size_t n) const {
    if (!fd_.Valid() || !readable_ || offset < 0)
        return 0;
    auto* dst = static_cast<char*>(out);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_.Get(), dst + done, n - done, offset + static_cast<int64_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

namespace {

// Write-back starts once this much is waiting: pieces large enough for the disk to take at its
// full speed, small enough that little is left for the final sync.
constexpr int64_t WRITE_BEHIND_BYTES = 8 << 20;

} // namespace

// Keeps one span around all writes since the last start, gaps included. Sequential 64 KiB writes
// start write-back at every 128th; two small writes 8 MiB apart start it at once.
void TFile::note_written(int64_t from, size_t n) {
    const int64_t to = from + static_cast<int64_t>(n);
    if (behind_tO == behind_froM) {
        behind_froM = from;
        behind_tO = to;
    } else {
        behind_froM = std::min(behind_froM, from);
        behind_tO = std::max(behind_tO, to);
    }
    if (behind_tO - behind_froM < WRITE_BEHIND_BYTES)
        return;
    // Only a hint: a failure here shows again in the sync, which is checked.
    (void)::sync_file_range(fd_.Get(), behind_froM, behind_tO - behind_froM, SYNC_FILE_RANGE_WRITE);
    behind_froM = behind_tO;
}

// Writes until all is taken or an error comes, and returns the bytes that got through. In append
// mode the kernel places each write at the end of the file, so write_start_ is not used there and
// write-behind, which needs true offsets, is skipped.
size_t TFile::raw_write(const char* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t put = append_ ? ::write(fd_.Get(), data + done, n - done)
                              : ::pwrite(fd_.Get(), data + done, n - done, write_start_ + static_cast<int64_t>(done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            set_last_error_from_errno(errno);
            break;
        }
        done += static_cast<size_t>(put);
    }
    if (write_behinD && !append_ && done > 0)
        note_written(write_start_, done);
    return done;
}

TOsResult TFile::flush_pending() {
    if (!write_len_)
        return TOsResult::success();
    size_t n = write_len_;
    // Cleared before writing, so bytes that fail are given up, not tried again by the next flush
    // or by close(). The failure must therefore be reported or kept by the caller.
    write_len_ = 0;
    size_t put = raw_write(buffer_.get(), n);
    // Others may have appended in the meantime, so the position is taken from the file's real end
    // and not from the count of bytes written.
    if (append_) {
        struct stat st {};
        if (::fstat(fd_.Get(), &st) == 0)
            pos_ = st.st_size;
    }
    if (put < n)
        return TOsResult::failure(last_error() ? last_error() : ERROR_DISK_FULL, "cannot write " + path_);
    return TOsResult::success();
}

size_t TFile::write(const void* data, size_t n) {
    if (!fd_.Valid() || !writable_) {
        failed_ = true;
        set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Counts the caller's bytes, before translation, and is what the method returns. In text mode
    // "a\nb" puts 4 bytes into the file but returns 3.
    size_t taken = n;
    if (TFileFaults* faults = file_faults())
        taken = std::min(n, faults->before_write(path_, n));
    const char* src = static_cast<const char*>(data);
    std::string translated;
    if (text_) {
        translated.reserve(taken + taken / 8);
        for (size_t i = 0; i < taken; ++i) {
            if (src[i] == '\n')
                translated += '\r';
            translated += src[i];
        }
        src = translated.data();
    }
    size_t bytes = text_ ? translated.size() : taken;
    // The buffer is about to hold writes, and a window kept from before could also show old
    // contents of the places written.
    read_len_ = 0;
    changed_ = true;
    // Pending bytes must form one unbroken run from write_start_, because a flush writes them in
    // one piece. Append mode needs no such check, as its bytes go to the end anyway.
    if (write_len_ && write_start_ + static_cast<int64_t>(write_len_) != pos_ && !append_)
        if (!flush_pending())
            return 0;
    // New bytes are not split to fill the buffer. With a capacity of 65536 and 60000 pending,
    // another 10000 first send out the 60000 and then wait alone.
    if (write_len_ + bytes > capacity_ && write_len_)
        if (!flush_pending())
            return 0;
    // Pieces as large as the buffer bypass it. Nothing is pending any more at this point, so the
    // order of the bytes in the file is kept.
    if (bytes >= capacity_) {
        write_start_ = pos_;
        if (raw_write(src, bytes) < bytes)
            return 0;
        if (append_) {
            struct stat st {};
            pos_ = ::fstat(fd_.Get(), &st) == 0 ? st.st_size : pos_ + static_cast<int64_t>(bytes);
        } else {
            pos_ += static_cast<int64_t>(bytes);
        }
    } else if (bytes) {
        if (!write_len_)
            write_start_ = pos_;
        std::memcpy(buffer() + write_len_, src, bytes);
        write_len_ += bytes;
        pos_ += static_cast<int64_t>(bytes);
    }
    // Only installed faults can make taken smaller than n; the part they let through has been
    // written or buffered as usual.
    if (taken < n) {
        failed_ = true;
        set_last_error(ERROR_DISK_FULL);
    } else {
        set_last_error(ERROR_SUCCESS);
    }
    return taken;
}

TOsResult TFile::seek(int64_t offset, int whence) {
    if (!fd_.Valid())
        return TOsResult::failure(ERROR_INVALID_HANDLE, "cannot seek: file not open");
    // Comes first so that the size used for SEEK_END includes the pending bytes, and so that a
    // later write starts a new run at the new position.
    if (TOsResult r = flush_pending(); !r)
        return r;
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = pos_;
    } else if (whence == SEEK_END) {
        struct stat st {};
        if (::fstat(fd_.Get(), &st) != 0)
            return TOsResult::from_errno(errno, "cannot seek in " + path_);
        base = st.st_size;
    }
    // A target before the start is refused and leaves the position as it was; one past the end is
    // allowed. The read window survives a seek, so moving back within it costs no disk access.
    if (base + offset < 0)
        return TOsResult::from_errno(EINVAL, "cannot seek in " + path_);
    pos_ = base + offset;
    eof_ = false;
    return TOsResult::success();
}

int64_t TFile::size() {
    if (!fd_.Valid())
        return -1;
    // A number is all this can return, so a failed flush is left for close() to tell.
    flush_kept();
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0)
        return -1;
    return st.st_size;
}

TOsResult TFile::flush() {
    if (!fd_.Valid())
        return TOsResult::failure(ERROR_INVALID_HANDLE, "cannot flush: file not open");
    return flush_pending();
}

TOsResult TFile::sync() {
    if (TOsResult r = flush(); !r)
        return r;
    if (TFileFaults* faults = file_faults())
        if (unsigned code = faults->before_sync(path_))
            return TOsResult::failure(code, "cannot flush " + path_ + " to disk: " + last_error_text(code));
    if (::fsync(fd_.Get()) != 0)
        return TOsResult::from_errno(errno, "cannot flush " + path_ + " to disk");
    return TOsResult::success();
}

TOsResult TFile::truncate(int64_t length) {
    if (!fd_.Valid() || !writable_)
        return TOsResult::failure(ERROR_ACCESS_DENIED, "cannot truncate " + path_ + ": not open for writing");
    // Pending bytes written after the cut could make the file longer again, so they go out before
    // it.
    if (TOsResult r = flush_pending(); !r)
        return r;
    if (::ftruncate(fd_.Get(), length) != 0)
        return TOsResult::from_errno(errno, "cannot truncate " + path_);
    // The window may hold bytes that were just cut off. The position is not moved, even if it now
    // lies past the end.
    read_len_ = 0;
    changed_ = true;
    return TOsResult::success();
}

// The descriptor is closed and the object reset even when the last flush fails. Of several
// failures one is returned: first that of this flush, then the one kept from earlier, then that of
// the closing itself.
TOsResult TFile::close() {
    if (!fd_.Valid())
        return TOsResult::failure(ERROR_INVALID_HANDLE, "cannot close: file not open");
    TOsResult flushed = flush_pending();
    // Must run before the descriptor is closed, as it is handed the open file.
    if (changed_)
        note_changed(fd_.Get(), path_);
    const int err = fd_.Close();
    // Code and path are copied out because reset() clears both, and the message below needs them.
    const unsigned lost = lost_code_;
    const std::string path = path_;
    reset();
    if (!flushed)
        return flushed;
    if (lost != 0)
        return TOsResult::failure(lost, "cannot write " + path + ": " + last_error_text(lost));
    // On Linux the descriptor is already released when close is interrupted, so EINTR is not
    // counted as a failure.
    if (err != 0 && err != EINTR)
        return TOsResult::from_errno(err, "cannot close file");
    return TOsResult::success();
}

} // namespace plat::os

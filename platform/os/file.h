#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/last_error.h"
#include "platform/os/owned_fd.h"

// One open file: a buffered stream over a descriptor with the C runtime's mode letters.
//   r, w, a   read / create or empty for writing / create and append
//   +         reading and writing
//   b, t      binary / text; text (or neither letter) writes each line feed as CR LF.
//             Reads are never translated: the line reader of the system sees every byte.
// Beyond a plain stream it keeps the system's rules: a file whose owner write bit is clear
// is never opened for writing, even by root; folders, links to nowhere, FIFOs and devices
// are not opened at all; files that hold keys, passwords or records are created 0600; a
// write marks the file as changed for the archive attribute. Every call sets last_error().
namespace plat::os {

// Files whose names say they hold keys, passwords, records or the program's reports of paths
// and texts: created readable by their owner only.
bool is_private_file_name(std::string_view path);

class TFile {
public:
    TFile() = default;
    ~TFile();
    TFile(TFile&& other) noexcept;
    TFile& operator=(TFile&& other) noexcept;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    TOsResult open(const std::string& path, std::string_view mode);
    // Opens with open(2) flags of its own (O_EXCL for a temporary file and the like).
    TOsResult open_flags(const std::string& path, int flags, unsigned create_mode, bool text = false);
    // Opens `name` inside the folder open as folder_fd (AT_FDCWD: the current folder), with
    // open(2) flags; `shown` is the path that messages, faults and path() give.
    TOsResult open_at(int folder_fd, const std::string& name, const std::string& shown, int flags,
                      unsigned create_mode);
    TOsResult close();

    bool is_open() const { return fd_.Valid(); }
    const std::string& path() const { return path_; }
    bool readable() const { return readable_; }
    bool writable() const { return writable_; }
    int fd() const { return fd_.Get(); }

    // 0 makes the stream unbuffered: every read and write goes to the descriptor.
    void set_buffer_size(size_t bytes);

    // Bytes read; fewer than n at the end of the file or on an error (see at_eof, failed).
    size_t read(void* out, size_t n);
    // Bytes read at offset, fewer than n at the end of the file or on an error, from the file
    // itself (never the stream's buffer, nor its position): several threads may read at once.
    // Touches nothing of the object, last_error() neither.
    size_t read_at(int64_t offset, void* out, size_t n) const;
    // Bytes the disk took; fewer than n on a full disk or an error.
    size_t write(const void* data, size_t n);
    TOsResult seek(int64_t offset, int whence = 0 /* SEEK_SET */);
    int64_t tell() const { return pos_; }
    int64_t size();
    TOsResult flush();
    // Flushes to the disk itself (fsync).
    TOsResult sync();
    // For a large file that will be flushed to the disk when complete: what is written goes on
    // its way to the disk every few MiB, so that the final sync waits for the last piece only
    // instead of the whole file, and the disk works while the program does.
    void set_write_behind(bool on) { write_behinD = on; }
    TOsResult truncate(int64_t length);

    bool at_eof() const { return eof_; }
    bool failed() const { return failed_; }
    void clear_state() { eof_ = failed_ = false; }

private:
    TOsResult open_in(int folder_fd, const std::string& name, const std::string& path, int flags, unsigned create_mode,
                      bool text);
    TOsResult flush_pending();
    // The same where the caller has no result to give: a failure stays with the file, and its
    // close tells it, for the bytes it lost are not on the disk.
    void flush_kept();
    size_t raw_write(const char* data, size_t n);
    void reset();
    char* buffer();

    TOwnedFd fd_;
    std::string path_;
    bool readable_ = false;
    bool writable_ = false;
    bool append_ = false;
    bool text_ = false;
    bool changed_ = false;
    bool eof_ = false;
    bool failed_ = false;
    unsigned lost_code_ = 0; // of pending bytes a flush without a caller to tell could not write
    size_t capacity_ = size_t{64} * 1024;
    // Made at the first read or write that needs it, and not cleared: only the bytes read or
    // copied into it are ever used, so a file read in a few small pieces touches little of it.
    std::unique_ptr<char[]> buffer_;
    size_t buffer_size_ = 0;
    int64_t pos_ = 0;
    // Read window: buffer_[0, read_len_) holds the bytes from read_start_ on.
    int64_t read_start_ = 0;
    size_t read_len_ = 0;
    // Pending writes: buffer_[0, write_len_) go to write_start_.
    int64_t write_start_ = 0;
    bool write_behinD = false;
    // Written since the last start of write-back: [behind_froM, behind_tO).
    int64_t behind_froM = 0, behind_tO = 0;
    void note_written(int64_t from, size_t n);
    size_t write_len_ = 0;
};

} // namespace plat::os

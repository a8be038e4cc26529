#pragma once

// Buffered byte reading and writing over a TDiskFile for the compressed-file coder and
// decoder, and the one token reader that both the buffered and the plain forms share.
// A compressed file is read and written a token (one to three bytes) at a time; going to
// the file for each of them would cost more than the coding.

#include <algorithm>
#include <vector>

#include "crypto/compress/compressed_file.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "platform/os/secrets.h"

// Reads a file from its current position onward.
class TByteSource {
public:
    explicit TByteSource(TDiskFile& file) : file_(file), base_(file.Get_pos()), buffer_(65536) {}
    // The bytes read may be a clear text.
    ~TByteSource() { plat::os::clear_secret(buffer_.data(), buffer_.size()); }
    TByteSource(const TByteSource&) = delete;
    TByteSource& operator=(const TByteSource&) = delete;

    bool Next(unsigned char& b) {
        if (at_ == got_ && !refill())
            return false;
        b = buffer_[static_cast<size_t>(at_++)];
        return true;
    }
    // Up to n bytes; fewer only at the end of the file.
    int Read(unsigned char* out, int n) {
        int done = 0;
        while (done < n) {
            if (at_ == got_ && !refill())
                break;
            int take = got_ - at_;
            if (take > n - done)
                take = n - done;
            std::copy_n(buffer_.begin() + at_, take, out + done);
            at_ += take;
            done += take;
        }
        return done;
    }
    // File position of the next byte.
    int Position() const { return base_ + at_; }

private:
    bool refill() {
        base_ += got_;
        at_ = 0;
        got_ = static_cast<int>(file_.Get_block(buffer_.data(), static_cast<unsigned>(buffer_.size())));
        return got_ > 0;
    }

    TDiskFile& file_;
    int base_;
    std::vector<unsigned char> buffer_;
    int at_ = 0;
    int got_ = 0;
};

// Collects bytes and hands them to the file in large pieces. Without a file it writes
// nothing (an expansion that is only checked against its source).
class TByteSink {
public:
    explicit TByteSink(TDiskFile* file) : file_(file) {
        if (file_)
            buffer_.reserve(65536);
    }
    ~TByteSink() {
        buffer_.resize(buffer_.capacity()); // what was flushed lies beyond the size
        plat::os::clear_secret(buffer_.data(), buffer_.size());
    }
    TByteSink(const TByteSink&) = delete;
    TByteSink& operator=(const TByteSink&) = delete;

    bool Put(const unsigned char* data, int n) {
        if (!file_)
            return true;
        buffer_.insert(buffer_.end(), data, data + n);
        return buffer_.size() < 65536 || Flush();
    }
    bool Flush() {
        if (!file_ || buffer_.empty())
            return true;
        const bool ok = file_->Put_block(buffer_.data(), static_cast<unsigned>(buffer_.size()));
        buffer_.clear();
        return ok;
    }

private:
    TDiskFile* file_;
    std::vector<unsigned char> buffer_;
};

// The next body token from `next` (a callable taking unsigned char& and returning false at
// the end): 'Y' with run > 0 for a literal run (id 0) or run 0 and the id, 'X' at the end,
// 'E' when the token's second byte is missing.
template <class Next> char read_token(Next&& next, int& id, int& run) {
    unsigned char b = 0;
    if (!next(b))
        return 'X';
    id_buffeR[0] = b;
    if (b <= P1MAX) {
        id = b;
        run = 0;
        return 'Y';
    }
    if (b >= FIRST_RUN_BYTE && infreq_methoD == 'A') {
        id = 0;
        run = b - (FIRST_RUN_BYTE - 1);
        return 'Y';
    }
    unsigned char c = 0;
    if (!next(c))
        return 'E';
    id_buffeR[1] = c;
    if (b >= FIRST_RUN_BYTE) {
        id = 0;
        run = (b - FIRST_RUN_BYTE) * 256 + c;
    } else {
        id = P1MAX + 1 + (b - P1MAX - 1) * 256 + c;
        run = 0;
    }
    return 'Y';
}

// How an expansion ended.
enum class TExpanded { DONE, DAMAGED, DIFFERENT, WRITE_FAILED };

// Expands the body of `in` (its index already read) into out (none: nothing is written).
// With compare, every piece is checked against that file, through the developer log when
// `report` is set, silently otherwise; a file with bytes left over differs too.
TExpanded expand_body(TDiskFile& in, TDiskFile* out, TDiskFile* compare, bool report);

// Opens a comparison file for reading; false after telling the user why not.
bool open_for_compare(TDiskFile& file, const char16_t* name);

// Whether the method letters write a body that expands again: the greedy parse with runs
// of literal method 'A' or 'F'.
bool readable_body_methods();

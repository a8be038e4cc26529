// TDiskFile: opening, holding, positions, blocks and the file as a whole.
#include "foundation/files/disk_file.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string_view>

#include "foundation/build_variant.h"
#include "foundation/diag/debug_log.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/last_error.h"
#include "platform/os/user_dirs.h"
#include "platform/os/volumes.h"

namespace {

// A null mode holds no letter, so callers may ask before any mode has been set.
bool holds(const char16_t* mode, char16_t c) {
    for (const char16_t* p = mode; p && *p; ++p)
        if (*p == c)
            return true;
    return false;
}

// Two nulls do not count as the same. The loop stops at the first difference or at the end of a,
// so "rb" against "r+b" ends by comparing 'b' with '+' and gives false.
bool same(const char16_t* a, const char16_t* b) {
    if (!a || !b)
        return false;
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

bool empty(const char16_t* s) { return !s || !*s; }

// Mode texts the object keeps (they must outlive it, as callers' texts do).
const char16_t RB[] = u"rb";
const char16_t RPB[] = u"r+b";
const char16_t AB[] = u"ab";

// Text modes are opened as binary ones: the object reads and writes lines itself.
const char16_t* binary_mode(const char16_t* mode) {
    if (same(mode, u"rt"))
        return RB;
    if (same(mode, u"r+t"))
        return RPB;
    if (same(mode, u"at"))
        return AB;
    // Any other mode comes back as the caller's own pointer. Open stores it in mode_ without
    // copying the text, so the text must stay valid for as long as the object may open the file
    // again.
    return mode;
}

// A file to write or append to that is not there yet is made empty first.
bool create_empty(const char16_t* name, const TString& name_text, const char16_t* given) {
    TStream created;
    plat::os::TOsResult r = created.open(native_path(name), "wb");
    // The close counts too: r ends up holding whichever step failed, and a file that could not be
    // closed is reported as not created.
    if (r)
        r = created.close();
    if (!r) {
        TString msg(u"Cannot create file: ");
        msg << name_text << u" in mode: " << given;
        append_reason(msg, r.message);
        info_box(msg.Str_ptr(), nullptr);
        return false;
    }
    return true;
}

// The stream of the file (two tries), or null with the reason in error; a read-only file
// to be written is opened again once the user agrees.
std::unique_ptr<TStream> open_stream(const char16_t* name, const char16_t* mode, bool writable, TString& error) {
    std::unique_ptr<TStream> stream = file_open(name, mode, 2);
    if (!stream)
        append_last_err(error);
    record_open(name, mode, error);
    // Only the answer 'Y' leads to another open. If that one fails as well, error still holds the
    // reason of the first failure.
    if (!stream && writable && read_only_ok("open", name) == 'Y')
        stream = file_open(name, mode, 2);
    return stream;
}

// The reading mode of a writing mode: each 'r' or 'w' read as 'r', text or binary kept.
void reading_mode(const char16_t* given, char16_t (&out)[4]) {
    // At most three letters are kept, which leaves the fourth place of out for the terminator. For
    // example "r+b" gives "rb" and "w+t" gives "rt", since the '+' is dropped.
    int k = 0;
    for (const char16_t* p = given; *p && k < 3; ++p) {
        if (*p == u'r' || *p == u'w')
            out[k++] = u'r';
        else if (*p == u'b' || *p == u't')
            out[k++] = *p;
    }
    out[k] = 0;
}

void report_write_refusal(const TString& name_text, const char16_t* given, const char* caller, const TString& error) {
    TString msg(u"Cannot open file: ");
    msg << name_text << u" for writing\n   " << error << u"\n   mode=" << given;
    if (caller)
        msg << u" (in " << caller << u")";
    // A failing history writer is logged, not shown.
    if (caller && std::string_view(caller) == "add_history2")
        append_debug(msg.Str_ptr());
    else
        debug_msg(msg.Str_ptr(), 1);
}

void report_read_refusal(const TString& name_text, const char16_t* given, const char* caller, const TString& error,
                         bool exists) {
    TString msg;
    if (exists)
        msg << u"Can't open " << name_text;
    else
        msg << name_text << u" is missing";
    msg << u" in " << caller << u"\n" << error << u"\nmode=" << given;
    debug_msg(msg.Str_ptr(), 1);
}

} // namespace

TDiskFile::TDiskFile() = default;

// The result of Open is dropped here. After a failure there is no stream and name_ is still empty,
// so Go has nothing to bring back; IsOpen tells the caller how it went.
TDiskFile::TDiskFile(const char16_t* name, const char16_t* mode) { Open(name, mode, nullptr, true); }

TDiskFile::~TDiskFile() { Close(nullptr); }

// Unlike Close, this drops a close failure without a report and leaves name_, position_ and size_
// as they are.
void TDiskFile::close_stream() {
    if (stream_) {
        (void)stream_->close();
        stream_.reset();
    }
}

// Takes up the stream just opened: the size, and the position (the end when appending).
// A file of 2 GB or more is closed again.
bool TDiskFile::take_stream(const TString& name_text, const char16_t* mode, bool buffered) {
    if (!buffered)
        stream_->set_buffer_size(0);
    const int64_t length = stream_->size();
    // Tested before any member is set, so a refused file leaves the old name and size in place. A
    // length of 2147483647 still passes; one byte more does not.
    if (length > INT32_MAX) {
        close_stream();
        TString msg(u"Cannot open file: ");
        msg << name_text << u"\n   files of 2 GB or more are not supported";
        debug_msg(msg.Str_ptr(), 1);
        return false;
    }
    name_ = name_text;
    size_ = static_cast<int32_t>(length < 0 ? 0 : length);
    // Only the first letter decides: "ab" starts at size_, "r+b" at 0. The seek that follows
    // brings the stream to the same place, since the block methods count on position_ and the
    // stream agreeing.
    position_ = mode[0] == u'a' ? size_ : 0;
    (void)stream_->seek(position_);
    return true;
}

// The order is: drop the old stream, settle the mode, create a missing file if the mode allows it,
// then open. A failed open for writing may call Open once more, for reading in an installer build
// or after a wait otherwise, before anything is reported.
bool TDiskFile::Open(const char16_t* name, const char16_t* mode, const char* caller, bool buffered) {
    close_stream();
    adopted_ = false;
    ran_out_of_room_ = false;
    // The caller's own text is kept beside the mapped mode: the tests for writing, the messages
    // and the repeated Open all use it. With "rt", given stays "rt" while the stream is opened
    // with "rb".
    const char16_t* given = mode;
    mode = binary_mode(mode);
    mode_ = mode;
    // Unknown until the first Get_line looks for a byte-order mark.
    encoding_ = -1;
    TString name_text(name ? name : u"");
    // A name containing .iif turns off the mark that Put_line would write at position 0.
    no_mark_ = name_text.Contains(u".iif", 1);
    // Without a mode the object only takes the name and answers true with no stream, which is
    // enough for Remove, Rename or Archive. This has to come before the length count below, which
    // reads given and then its last letter.
    if (empty(mode)) {
        name_ = name_text;
        writable_ = false;
        return true;
    }
    size_t len = 0;
    while (given[len])
        ++len;
    if (given[len - 1] != u'b' && given[len - 1] != u't')
        debug_msg(u"Text/binary not given in TDiskFile::Open()", 1);
    writable_ = holds(given, u'w') || holds(given, u'a') || holds(given, u'+');

    bool exists = file_exists(name);
    // Only 'w' and 'a' create a file. "r+b" on a missing name goes on to the open, and its failure
    // is told as a missing file.
    if (!exists && (holds(given, u'w') || holds(given, u'a'))) {
        if (!create_empty(name, name_text, given))
            return false;
        // A file just created has no mark to read an encoding from, so UTF-8 is set at once.
        // Replace_line relies on this value to put the mark back when it rewrites the first line.
        encoding_ = 8;
        exists = true;
    }
    TString error;
    write_behind_ = false;
    stream_ = open_stream(name, mode, writable_, error);
    last_read_ = -1;
    if (stream_)
        return take_stream(name_text, mode, buffered);

    // A missing file opened with "r+b" is writable but does not exist, so it skips this block and
    // ends in the read report below.
    if (writable_ && exists) {
        if (is_installer_build()) {
            // The installer's manifest may lie on read-only media: read it instead.
            reading_mode(given, read_mode_);
            // The new mode has no writing letter, so the nested call cannot come back to this
            // block. It lives in a member because mode_ may go on pointing to it after Open
            // returns.
            return Open(name, read_mode_, caller, buffered);
        }
        if (retry_allowed_) {
            // Another program may hold the file for a moment.
            retry_allowed_ = false;
            tdelay(1000);
            // Open never sets retry_allowed_ back to true, so the nested call goes on to the
            // report if it fails too, and later calls of Open on this object do not wait again.
            return Open(name, given, caller, buffered);
        }
        report_write_refusal(name_text, given, caller, error);
        return false;
    }
    // Without a caller's name a refused read is silent, and false is the only sign of it.
    if (caller)
        report_read_refusal(name_text, given, caller, error, exists);
    return false;
}

// The old stream is closed before the new one is looked at, so a refused Adopt still leaves the
// object without a stream. The refused stream itself goes away with the parameter.
bool TDiskFile::Adopt(std::unique_ptr<TStream> stream, const char16_t* name, bool buffered) {
    close_stream();
    ran_out_of_room_ = false;
    if (!stream || !stream->is_open() || !stream->writable())
        return false;
    mode_ = u"wb";
    encoding_ = -1;
    no_mark_ = false;
    writable_ = true;
    write_behind_ = false;
    last_read_ = -1;
    stream_ = std::move(stream);
    // Set from the result, because take_stream closes a file that is too large and the object then
    // holds nothing adopted.
    adopted_ = take_stream(TString(name ? name : u""), mode_, buffered);
    return adopted_;
}

bool TDiskFile::Sync() {
    if (!stream_)
        return false;
    if (plat::os::TOsResult r = stream_->sync(); !r) {
        // Once set, the flag stays through later successful calls until Open or Adopt clears it.
        ran_out_of_room_ = ran_out_of_room_ || r.code == plat::os::ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool TDiskFile::Close(const char* caller) {
    bool ok = true;
    adopted_ = false;
    if (stream_) {
        plat::os::TOsResult r = stream_->close();
        // The stream is given up even when closing failed, so the object counts as closed in
        // either case and only the result tells the difference.
        stream_.reset();
        if (!r) {
            TString msg(u"Can't close ");
            msg << name_;
            if (caller)
                msg << u" in " << caller;
            msg << u"\n   ";
            append_last_err(msg);
            debug_msg(msg.Str_ptr(), 1);
            ok = false;
        }
    }
    prev_name_ = name_;
    // The empty name keeps Go from bringing the file back. Hold leaves the name in place, and that
    // is the whole difference between a held file and a closed one.
    name_ = u"";
    position_ = -1;
    size_ = 0;
    return ok;
}

// Nothing is saved here because position_ is already kept up to date by the block and line
// methods; Go seeks to it after reopening. Holding an object without a stream counts as success.
bool TDiskFile::Hold() {
    // An adopted file has no name to come back by: it keeps its descriptor.
    if (!stream_ || adopted_)
        return true;
    plat::os::TOsResult r = stream_->close();
    stream_.reset();
    return r.ok();
}

bool TDiskFile::reopen_stream() {
    // A file held or flushed in a writing mode is opened again for updating: opening it
    // with "w" once more would empty it.
    if (adopted_)
        return false;
    const char16_t* mode = mode_;
    // "wb" becomes "r+b" and "wt" becomes "r+t", while "ab" stays. mode_ itself is not changed, so
    // Mode() still gives what was set at the open.
    if (holds(mode_, u'w'))
        mode = holds(mode_, u't') ? u"r+t" : u"r+b";
    stream_ = file_open(name_.Str_ptr(), mode, 1);
    // The setting belongs to a stream, so each new one has to be told again.
    if (stream_ && write_behind_)
        stream_->set_write_behind(true);
    return stream_ != nullptr;
}

void TDiskFile::Write_behind() {
    write_behind_ = true;
    if (stream_)
        stream_->set_write_behind(true);
}

// Does nothing while a stream is there or the name is empty. Otherwise it reopens the file and
// keeps asking the user until that works or is declined. It returns no result, so callers test
// stream_ afterwards.
void TDiskFile::Go(const char*) {
    if (stream_ || name_.IsEmpty())
        return;
    while (!reopen_stream()) {
        if (msg_box(u"Try again", u"Connection Lost:", mb::YESNO | mb::ICONQUESTION) != mb::IDYES) {
            position_ = -1;
            return;
        }
    }
    if (position_ >= 0)
        (void)stream_->seek(position_);
}

// Not a plain query: a held file is opened again here, and the user may be asked. Has_stream looks
// without doing either.
bool TDiskFile::IsOpen() {
    Go();
    return stream_ != nullptr;
}

// Unlike Go, this asks nothing and reads the size anew, since the file may have changed while it
// was held. With 'B' it starts at 0. With 'F' the old position is kept only if the size is
// unchanged. Any other value keeps it, cut to the new size: position 500 in a file now 300 bytes
// long becomes 0 with 'F' and 300 otherwise.
bool TDiskFile::Resume(const char16_t* mode, char how) {
    if (stream_ || name_.IsEmpty())
        return false;
    if (!empty(mode))
        mode_ = mode;
    bool opened = reopen_stream();
    last_read_ = -1;
    if (!opened) {
        debug_msg(u"Can't re-open: %s in TDiskFile::Resume()", name_.Str_ptr(), 1);
        position_ = -1;
        return false;
    }
    int64_t length = stream_->size();
    if (length > INT32_MAX)
        length = INT32_MAX;
    if (how == 'B') {
        position_ = 0;
        size_ = static_cast<int32_t>(length);
        return bool(stream_->seek(0));
    }
    if (how == 'F' && length != size_)
        position_ = 0;
    size_ = static_cast<int32_t>(length);
    if (position_ > size_)
        position_ = size_;
    if (position_ < 0)
        position_ = 0;
    return bool(stream_->seek(position_));
}

// Flushing is done by closing the stream and opening it again at the same position, so the result
// is that of ReOpen. Modes with 'w' or 'a' are refused with a report.
bool TDiskFile::Flush() {
    Go();
    if (!stream_) {
        debug_msg(u"File:%s not open in TDiskFile::Flush()", name_.Str_ptr(), 1);
        return false;
    }
    if (holds(mode_, u'w') || holds(mode_, u'a')) {
        TString msg(u"Trying to flush file: ");
        msg << name_ << u"\nbut it is open in mode: " << mode_;
        debug_msg(msg.Str_ptr(), 1);
        return false;
    }
    // Taken before the close, because ReOpen seeks to position_ and the old stream is gone by
    // then.
    position_ = static_cast<int32_t>(stream_->tell());
    plat::os::TOsResult r = stream_->close();
    stream_.reset();
    if (!r) {
        TString msg(u"Can't close ");
        msg << name_ << u" in Flush()" << u"\n   ";
        append_last_err(msg);
        debug_msg(msg.Str_ptr(), 1);
    }
    return ReOpen(u"Flush()");
}

bool TDiskFile::ReOpen(const char16_t* caller) {
    std::string folder = plat::os::current_folder();
    bool waited = false;
    for (;;) {
        bool opened = reopen_stream();
        last_read_ = -1;
        if (opened)
            return bool(stream_->seek(position_ < 0 ? 0 : position_));
        unsigned code = plat::os::last_error();
        // A sharing violation gets one quiet wait. After that, or with any other error, the user
        // decides, and may try as often as they like.
        if (code == plat::os::ERROR_SHARING_VIOLATION && !waited) {
            waited = true;
            tdelay(500);
            continue;
        }
        TString msg(u"Can't re-open file:\n");
        msg << name_ << u" (Current folder: ";
        append_native(msg, folder);
        msg << u")\nin " << caller << u"\nError Codes: " << static_cast<long long>(code)
            << u"\n\nTry to re-open file again?";
        if (msg_box(msg.Str_ptr(), u"Problem:", mb::YESNO | mb::ICONQUESTION) == mb::IDYES)
            continue;
        position_ = -1;
        TString report(u"Can't re-open: ");
        report << name_ << u" in " << caller;
        debug_msg(report.Str_ptr(), 1);
        return false;
    }
}

bool TDiskFile::Set_pos(long p) {
    Go();
    last_read_ = -1;
    if (!stream_) {
        debug_msg(u"File:%s closed in Set_pos()", name_.Str_ptr(), 1);
        return false;
    }
    // No seek is made here, yet last_read_ has already been forgotten, so Replace_block needs a
    // new Get_block even after a move to the same place.
    if (position_ == p)
        return true;
    if (p >= 0 && p <= INT32_MAX && stream_->seek(p)) {
        position_ = static_cast<int32_t>(p);
        return true;
    }
    TString msg;
    if (p < 0 || p > size_)
        msg << u"Invalid position " << static_cast<long long>(p);
    else
        msg << u"Problem setting position " << static_cast<long long>(p);
    msg << u"\n   in Set_pos(" << name_ << u") ";
    int err = plat::os::last_errno();
    if (err == ESPIPE)
        msg << u"Bad Pointer";
    else if (err == EBADF)
        msg << u"Invalid Arg";
    else if (err == EINVAL)
        msg << u"Bad Device";
    debug_msg(msg.Str_ptr(), 1);
    return false;
}

bool TDiskFile::Rewind() {
    Go();
    last_read_ = -1;
    if (!stream_) {
        debug_msg(u"File:%s closed in Rewind()", name_.Str_ptr(), 1);
        return false;
    }
    (void)stream_->seek(0);
    position_ = 0;
    return true;
}

// Gives the size the object has kept, not one asked of the stream. Growth caused by another
// program shows only after Resume or a new Open.
int TDiskFile::Size() {
    Go();
    if (stream_)
        return size_;
    TString msg(u"File:");
    if (!name_.IsAny())
        msg << u"Unknown";
    else
        msg << name_;
    msg << u" closed in Size()";
    debug_msg(msg.Str_ptr(), 1);
    return 25000000;
}

// A missing stream gives -1, which is true in a plain condition; callers who must tell it from the
// end of the file have to compare with 1.
signed char TDiskFile::At_end() {
    Go();
    if (!stream_)
        return -1;
    return position_ >= size_ ? 1 : 0;
}

signed char TDiskFile::At_end(long p) {
    Go();
    if (!stream_)
        return -1;
    return size_ <= p ? 1 : 0;
}

signed char TDiskFile::AtStart() {
    Go();
    if (!stream_)
        return -1;
    return position_ == 0 ? 1 : 0;
}

bool TDiskFile::Truncate(long n) {
    Go();
    if (!stream_) {
        debug_msg(u"File:%s not open in TDiskFile::Truncate()", name_.Str_ptr(), 1);
        return false;
    }
    // Only shortening is allowed. A length outside 0 to size_ is refused without a message.
    if (n > size_ || n < 0)
        return false;
    if (!stream_->truncate(n)) {
        if (!writable_)
            debug_msg(u"Cannot truncate file: %s\n   because it is read-only", name_.Str_ptr(), 1);
        return false;
    }
    size_ = static_cast<int32_t>(n);
    (void)stream_->seek(0, SEEK_END);
    // Wherever the position was before, it is now the new end of the file.
    position_ = static_cast<int32_t>(stream_->tell());
    return true;
}

unsigned TDiskFile::Get_block(unsigned char* buf, unsigned n) {
    Go();
    if (!stream_) {
        if (empty(mode_))
            debug_msg(u"No mode given for file:\n%s in Get_block()", name_.Str_ptr(), 1);
        else
            debug_msg(u"File:%s closed in Get_block()", name_.Str_ptr(), 1);
        return 0;
    }
    // The start and the count of this read are what Replace_block uses to write the same stretch
    // again.
    last_read_ = position_;
    size_t got = stream_->read(buf, n);
    last_block_ = static_cast<int32_t>(got);
    if (got == n) {
        position_ += static_cast<int32_t>(n);
        return n;
    }
    // Nothing was read, so there is nothing to replace, and buf is left untouched.
    if (got == 0) {
        last_read_ = -1;
        return 0;
    }
    for (size_t i = got; i < n; ++i)
        buf[i] = 0;
    // A short read is filled up with zeros but counted as read: with n = 8 and 3 bytes left, bytes
    // 3 to 7 become 0, the result is 3, and Replace_block would write back 3 bytes.
    position_ = static_cast<int32_t>(stream_->tell());
    return static_cast<unsigned>(got);
}

// Does not call Go, so a held file is reported as closed; it has to be brought back before
// writing.
bool TDiskFile::Put_block(const unsigned char* buf, unsigned n) {
    if (!stream_) {
        debug_msg(u"File:%s closed in Put_block()", name_.Str_ptr(), 1);
        return false;
    }
    if (!writable_) {
        debug_msg(u"File:%s not opened for write in Put_block()", name_.Str_ptr(), 1);
        return false;
    }
    if (n == 0) {
        debug_msg(u"Saving %d bytes in Put_block()", 0, 0, 1);
        return true;
    }
    last_read_ = -1;
    // Added in 64 bits so the sum cannot wrap: 1000 bytes at position 2147483000 would end at
    // 2147484000, past 2147483647, and are refused before anything is written.
    if (static_cast<int64_t>(position_) + n > INT32_MAX) {
        Out_of_room(0, static_cast<int>(n > INT32_MAX ? INT32_MAX : n));
        return false;
    }
    (void)stream_->seek(position_);
    // Thanks to the seek just before, position_ decides where the bytes go, wherever earlier reads
    // left the stream.
    size_t put = stream_->write(buf, n);
    if (put < n) {
        // Read before the report, which may touch other files.
        ran_out_of_room_ = ran_out_of_room_ || plat::os::last_error() == plat::os::ERROR_DISK_FULL;
        Out_of_room(static_cast<int>(put), static_cast<int>(n));
        return false;
    }
    position_ += static_cast<int32_t>(n);
    // Overwriting inside the file leaves the size alone; only a write past the old end raises it.
    if (position_ > size_)
        size_ = position_;
    return true;
}

bool TDiskFile::Replace_block(const unsigned char* buf) {
    if (!stream_) {
        debug_msg(u"File:%s closed in Replace_block()", name_.Str_ptr(), 1);
        return false;
    }
    if (last_read_ < 0) {
        debug_msg(u"Replace_block() called without previous Get_block() for file:%s", name_.Str_ptr(), 1);
        return false;
    }
    (void)stream_->seek(last_read_);
    // Put_block seeks to position_, so it must be moved back too. buf has to hold last_block_
    // bytes, the count the last read really got. Put_block then clears last_read_, so each
    // replacement needs its own read.
    position_ = last_read_;
    return Put_block(buf, static_cast<unsigned>(last_block_));
}

// Counts as a block of one byte, so a Replace_block after it rewrites just that byte.
bool TDiskFile::Get_byte(unsigned char& b) { return Get_block(&b, 1) == 1; }

bool TDiskFile::Get_char(char& c) {
    unsigned char b = 0;
    if (!Get_byte(b))
        return false;
    c = static_cast<char>(b);
    return true;
}

bool TDiskFile::Get_int(int& v) {
    unsigned char b[2];
    if (Get_block(b, 2) != 2)
        return false;
    int value = b[0] | (b[1] << 8);
    // Values above 32767 are the negative ones: the bytes FE FF give 65534, which becomes -2.
    // Get_uint leaves the same bytes as 65534.
    v = value > 32767 ? value - 65536 : value;
    return true;
}

bool TDiskFile::Get_uint(unsigned& v) {
    unsigned char b[2];
    if (Get_block(b, 2) != 2)
        return false;
    v = b[0] | (b[1] << 8);
    return true;
}

bool TDiskFile::Get_long4(int& v) {
    unsigned char b[4];
    if (Get_block(b, 4) != 4)
        return false;
    // The top byte is made unsigned before the shift, as its high bit would not fit a signed int.
    // The bytes 00 00 00 80 give -2147483648.
    uint32_t value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    v = static_cast<int32_t>(value);
    return true;
}

bool TDiskFile::Remove() {
    close_stream();
    if (name_.IsEmpty()) {
        debug_msg(u"No filename given in TDiskFile::Remove()", 1);
        return false;
    }
    bool ok = delete_file(name_.Str_ptr());
    // The name is cleared even if the deletion failed, so a second try needs a new Open.
    name_ = u"";
    return ok;
}

// The stream is closed even when the renaming is then refused. name_ changes only on success, so
// for a file opened by name the next Go finds it under whichever name it really has, at the kept
// position.
bool TDiskFile::Rename(const char16_t* new_name) {
    close_stream();
    if (empty(new_name)) {
        debug_msg(u"No new filename given in TDiskFile::Rename()", 1);
        return false;
    }
    if (name_.IsEmpty()) {
        debug_msg(u"No old filename in TDiskFile::Rename()", 1);
        return false;
    }
    if (!rename_file(name_.Str_ptr(), new_name))
        return false;
    name_ = new_name;
    return true;
}

void TDiskFile::GetSuffix(TString& out) { get_suffix(out, name_); }

bool TDiskFile::Archive(const char* caller) { return archive(name_.Str_ptr(), caller); }

void TDiskFile::DidArchive() {
    bool was_open = stream_ != nullptr;
    if (was_open) {
        plat::os::TOsResult r = stream_->close();
        stream_.reset();
        if (!r) {
            TString msg(u"Cannot close file:\n     ");
            msg << name_ << u"\n   to change archive bit";
            debug_msg(msg.Str_ptr(), 1);
        }
    }
    did_archive(name_.Str_ptr(), was_open);
    if (was_open) {
        // Set before ReOpen, which seeks to it: a file that was open starts again from the
        // beginning.
        position_ = 0;
        ReOpen(u"DidArchive()");
    }
}

namespace {
// A count rather than a flag, so that with two nested objects the end of the inner one does not
// bring the boxes back.
int room_told_by_calleR = 0;
} // namespace

TRoomToldByCaller::TRoomToldByCaller() { ++room_told_by_calleR; }
TRoomToldByCaller::~TRoomToldByCaller() { --room_told_by_calleR; }

void TDiskFile::Out_of_room(int saved, int wanted) {
    // Both must hold: a write refused for another reason still gets its box while a caller has
    // promised to tell.
    if (ran_out_of_room_ && room_told_by_calleR > 0)
        return;
    TString msg(u"Cannot save to file: ");
    msg << name_;
    // The volume of the user's home stands for drive C; any other is a disk or medium that may be full.
    std::string path = native_path(name_);
    // A relative name gets the current folder in front, so that the volume is looked up by a full
    // path.
    if (!path.empty() && path[0] != '/')
        path = plat::os::current_folder() + "/" + path;
    std::optional<plat::os::TVolume> volume = plat::os::volume_of_path(path);
    if (volume && volume->letter != 'C') {
        // Closing empties name_, which is why the message took it first. The caller of the failed
        // write finds the object closed afterwards.
        Close(nullptr);
        msg << u"\nThere may not be enough room on the disk.";
        info_box(msg.Str_ptr(), nullptr);
        return;
    }
    msg << u"\n  at position: " << position_ << u" (File size is " << size_ << u")";
    // put_text passes 0 for both numbers, which leaves this sentence out. With saved 1 and wanted
    // 5 it reads "Tried to write: 5 bytes but only 1 was saved".
    if (wanted > 0) {
        msg << u"\nTried to write: " << wanted << u" byte";
        if (wanted >= 2)
            msg << u"s";
        msg << u" but ";
        if (saved == 0)
            msg << u"none were";
        else if (saved == 1)
            msg << u"only " << saved << u" was";
        else
            msg << u"only " << saved << u" were";
        msg << u" saved";
    }
    msg << u"\nThere may be a problem with your hard drive.";
    info_box(msg.Str_ptr(), nullptr);
}

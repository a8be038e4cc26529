#pragma once

// TDiskFile: the file class of the system. It wraps one buffered stream of the file layer
// and keeps its own idea of the byte position and the size, so callers ask the object and
// not the stream. Around the stream it adds what the system needs: its own line handling
// (byte-order marks, UTF-8 output), one retry of a failed open for writing, the read-only
// prompt, giving up the handle while keeping name, mode and position (Hold) and getting it
// back on the next use (Go), and a fixed report for every misuse or failure. Nothing throws.
//
// Positions and sizes are 32-bit signed: a file of 2 GiB or more is refused by Open, and a
// write that would pass that size is refused, so positions never wrap.

#include <cstdint>
#include <memory>

#include "foundation/text/tstring.h"
#include "platform/os/file.h"

using TStream = plat::os::TFile;

// Line buffers shared by all file objects: a piece of a line holds at most 2,500
// characters (its line feed included) and its terminator.
inline constexpr int LINE_BUFFER_MAX = 2501;
extern unsigned char line_buffeR[LINE_BUFFER_MAX + 1];
extern char16_t line16_buffeR[LINE_BUFFER_MAX + 1];

// While one lives, a write the disk has no room for shows no box of the file's own: the
// caller (a container's run) tells the user once, in its own words, with the folder and
// what to do. Any other refused write is told as before.
class TRoomToldByCaller {
public:
    TRoomToldByCaller();
    ~TRoomToldByCaller();
    TRoomToldByCaller(const TRoomToldByCaller&) = delete;
    TRoomToldByCaller& operator=(const TRoomToldByCaller&) = delete;
};

class TDiskFile {
public:
    TDiskFile();
    TDiskFile(const char16_t* name, const char16_t* mode);
    ~TDiskFile();
    TDiskFile(const TDiskFile&) = delete;
    TDiskFile& operator=(const TDiskFile&) = delete;

    // --- opening and closing
    bool Open(const char16_t* name, const char16_t* mode, const char* caller = nullptr, bool buffered = true);
    bool Close(const char* caller = nullptr);
    bool Hold();
    void Go(const char* caller = nullptr);
    bool IsOpen();
    bool Resume(const char16_t* mode, char how);
    bool Flush();
    bool ReOpen(const char16_t* caller);
    // Takes over a file opened elsewhere for writing (a work file made exclusively): it is
    // written through that descriptor only and never opened again by its name, which others
    // may have pointed elsewhere meanwhile.
    bool Adopt(std::unique_ptr<TStream> stream, const char16_t* name, bool buffered = true);
    // Flushes what was written to the disk itself; the file stays open.
    bool Sync();
    // The open stream, to tell which file it is (null when closed).
    const TStream* Stream() const { return stream_.get(); }
    // The open file is large and will be flushed to the disk when complete: its bytes start
    // on their way to the disk as they are written (see TStream::set_write_behind).
    void Write_behind();

    // --- positions and sizes
    int Get_pos() const { return position_; }
    bool Set_pos(long p);
    bool Rewind();
    int Size();
    signed char At_end();
    signed char At_end(long p);
    signed char AtStart();
    bool Truncate(long n);

    // --- blocks and bytes (little-endian)
    unsigned Get_block(unsigned char* buf, unsigned n);
    bool Put_block(const unsigned char* buf, unsigned n);
    bool Replace_block(const unsigned char* buf);
    bool Get_byte(unsigned char& b);
    bool Get_char(char& c);
    bool Get_int(int& v);
    bool Get_uint(unsigned& v);
    bool Get_long4(int& v);

    // --- the file as a whole
    bool Remove();
    bool Rename(const char16_t* new_name);
    void GetSuffix(TString& out);
    bool Archive(const char* caller);
    void DidArchive();
    void Out_of_room(int saved, int wanted);
    // Whether a write since the last Open was refused because the disk had no room left.
    bool Ran_out_of_room() const { return ran_out_of_room_; }

    // --- lines of text (UTF-8 out; 8-bit, UTF-8 or UTF-16 in)
    bool Get_line(char16_t* buf, int max, bool force = false);
    bool Put_line(const char16_t* text);
    bool Replace_line(const char16_t* text);
    int GetChar();
    bool NextChar(char& c);
    bool PutChar(char c);
    void SaveChar(int i, int c);

    // --- what the object knows
    const TString& Name() const { return name_; }
    const TString& Prev_name() const { return prev_name_; }
    const char16_t* Mode() const { return mode_; }
    bool Writable() const { return writable_; }
    // -1 unknown, 0 8-bit, 8 UTF-8, 16 UTF-16 little-endian.
    int Encoding() const { return encoding_; }
    void Set_encoding(int encoding) { encoding_ = encoding; }
    bool Has_stream() const { return stream_ != nullptr; }
    int Last_read() const { return last_read_; }
    int Last_block() const { return last_block_; }

protected:
    // Opens the stream again with the stored mode; never empties the file.
    bool reopen_stream();
    bool put_text(const char16_t* text, bool allow_mark);
    bool read_unit(int& c);
    void close_stream();

    TString name_;
    TString prev_name_;
    std::unique_ptr<TStream> stream_;
    const char16_t* mode_ = nullptr;
    char16_t read_mode_[4] = {};
    int32_t position_ = -1;
    int32_t size_ = 0;
    int32_t last_read_ = -1;
    int32_t last_block_ = 0;
    bool writable_ = false;
    int encoding_ = -1;
    bool no_mark_ = false;
    bool retry_allowed_ = true;
    bool ran_out_of_room_ = false;
    bool write_behind_ = false;
    bool adopted_ = false;

private:
    // Steps of Open and Get_line.
    bool take_stream(const TString& name_text, const char16_t* mode, bool buffered);
    bool line_stream_ready();
    bool skip_mark();
    int read_piece(int room);
};

// The byte-order mark at the start of four bytes: 3 UTF-8, 2 UTF-16 (either order), -1 a
// refused UTF-32 mark, 0 none.
int end_bom(const char* bytes);
// The pattern's length (bytes before its carriage return) when data begins with it, else 0.
int same_pattern(const char* pattern, const char* data);
// Developer self-test of the line reader: shows each line of a fixed test file.
bool test_utf16();

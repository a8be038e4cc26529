// TDiskFile: lines of text. Read whatever the encoding (found from the byte-order mark on
// the first line), written as UTF-8 with a mark at the start of the file.
#include <cstring>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/utf_codec.h"

unsigned char line_buffeR[LINE_BUFFER_MAX + 1];
char16_t line16_buffeR[LINE_BUFFER_MAX + 1];

namespace {

// Each mark's bytes, then a carriage return that ends it.
const char BOM_UTF8[] = "\xEF\xBB\xBF\r";
const char BOM_UTF32LE[] = "\xFF\xFE\x00\x00\r";
const char BOM_UTF32BE[] = "\x00\x00\xFE\xFF\r";
const char BOM_UTF16LE[] = "\xFF\xFE\r";
const char BOM_UTF16BE[] = "\xFE\xFF\r";

constexpr int PIECE_CHARS = 2375;

int mark_length(int encoding) { return encoding == 8 ? 3 : encoding == 16 ? 2 : 0; }

int quote_mapped(int c) {
    if (c == 0x91 || c == 0x92)
        return '\'';
    if (c == 0x93 || c == 0x94)
        return '"';
    return c;
}

} // namespace

int same_pattern(const char* pattern, const char* data) {
    int n = 0;
    while (pattern[n] != '\r') {
        if (pattern[n] != data[n])
            return 0;
        ++n;
    }
    return n;
}

int end_bom(const char* bytes) {
    if (same_pattern(BOM_UTF8, bytes))
        return 3;
    if (same_pattern(BOM_UTF32LE, bytes) || same_pattern(BOM_UTF32BE, bytes)) {
        debug_msg(u"Trying to read from a file that is\n   UTF-32 when it should be UTF-8 or UTF-16", 1);
        return -1;
    }
    if (same_pattern(BOM_UTF16LE, bytes) || same_pattern(BOM_UTF16BE, bytes))
        return 2;
    return 0;
}

namespace {

// The mark at the head of the file as the line reader takes it: 3 UTF-8, 2 UTF-16, 0 none,
// -1 a refused UTF-32 mark. A UTF-32 mark counts only when four bytes are there: FF FE
// alone is UTF-16.
int head_mark(const char* head, size_t got) {
    if (got == 4)
        return end_bom(head);
    if (same_pattern(BOM_UTF8, head))
        return 3;
    if (same_pattern(BOM_UTF16LE, head) || same_pattern(BOM_UTF16BE, head))
        return 2;
    return 0;
}

void store_unit(int encoding, int at, int c) {
    if (encoding == 16)
        line16_buffeR[at] = static_cast<char16_t>(c);
    else
        line_buffeR[at] = static_cast<unsigned char>(c);
}

// Units at the end of a full piece that belong to a character the piece does not hold
// whole: the start of a cut UTF-8 sequence or a lone high surrogate. They wait for the next
// piece.
int units_of_cut_character(int encoding, int n) {
    if (encoding == 8) {
        int k = n - 1;
        while (k >= 0 && k > n - 4 && (line_buffeR[k] & 0xC0) == 0x80)
            --k;
        if (k >= 0 && line_buffeR[k] >= 0xC0) {
            const int need = line_buffeR[k] >= 0xF0 ? 4 : line_buffeR[k] >= 0xE0 ? 3 : 2;
            if (n - k < need)
                return n - k;
        }
        return 0;
    }
    if (encoding == 16 && line16_buffeR[n - 1] >= 0xD800 && line16_buffeR[n - 1] <= 0xDBFF)
        return 1;
    return 0;
}

// The piece of n units in the shared buffer, as text in buf.
void copy_piece(int encoding, char16_t* buf, int n) {
    if (encoding == 16) {
        std::memcpy(buf, line16_buffeR, static_cast<size_t>(n) * sizeof(char16_t));
        buf[n] = 0;
    } else if (encoding == 8) {
        const int units = utf::decode_utf8(reinterpret_cast<const char*>(line_buffeR), n, buf);
        buf[units] = 0;
    } else {
        for (int i = 0; i < n; ++i)
            buf[i] = line_buffeR[i];
        buf[n] = 0;
    }
}

} // namespace

// One character as the line reader reads it: a code unit in UTF-16, a byte otherwise;
// false at the end of the file.
bool TDiskFile::read_unit(int& c) {
    if (encoding_ == 16) {
        unsigned char b[2];
        if (stream_->read(b, 2) != 2)
            return false;
        c = b[0] | (b[1] << 8);
        c = quote_mapped(c);
        return true;
    }
    unsigned char b = 0;
    if (stream_->read(&b, 1) != 1)
        return false;
    c = encoding_ == 8 ? b : quote_mapped(b);
    return true;
}

// The stream is there and can be read from where the object says it is.
bool TDiskFile::line_stream_ready() {
    Go();
    if (!stream_) {
        if (!mode_ || !*mode_)
            debug_msg(u"No mode given for file:\n%s in Get_line()", name_.Str_ptr(), 1);
        else
            debug_msg(u"File:%s closed in Get_line()", name_.Str_ptr(), 1);
        return false;
    }
    last_read_ = position_;
    if (!stream_->seek(0, SEEK_CUR)) {
        debug_msg(u"fseek() gives error for file:%s", name_.Str_ptr(), 1);
        return false;
    }
    return true;
}

// The first read finds the encoding from the mark; a read from the start of a file whose
// encoding is known steps over its mark. False for a refused mark.
bool TDiskFile::skip_mark() {
    if (encoding_ < 0) {
        char head[4] = {0, 0, 0, 0};
        (void)stream_->seek(0);
        const size_t got = stream_->read(head, 4);
        const int mark = head_mark(head, got);
        if (mark < 0)
            return false;
        encoding_ = mark == 2 ? 16 : mark == 3 ? 8 : 0;
        if (position_ < mark)
            position_ = mark;
        (void)stream_->seek(position_);
    } else if (position_ == 0) {
        position_ = mark_length(encoding_);
        (void)stream_->seek(position_);
    }
    return true;
}

// Reads up to room units of a line into the shared buffer and gives how many it kept. The
// line's end is kept as one line feed, a CR LF or LF CR pair taken whole; a NUL (or FFFF in
// UTF-16) ends the line and is dropped.
int TDiskFile::read_piece(int room) {
    int n = 0;
    int c = 0;
    bool more = false;
    while (n < room) {
        if (!read_unit(c)) {
            more = false;
            break;
        }
        more = true;
        if (c == 0 || (encoding_ == 16 && c == 0xFFFF))
            break;
        if (c == '\r' || c == '\n')
            break;
        store_unit(encoding_, n++, c);
        more = false;
    }
    const int unit = encoding_ == 16 ? 2 : 1;
    if (more && (c == '\r' || c == '\n')) {
        store_unit(encoding_, n++, '\n');
        int next = 0;
        if (read_unit(next)) {
            const bool pair = (c == '\r' && next == '\n') || (c == '\n' && next == '\r');
            if (!pair)
                (void)stream_->seek(stream_->tell() - unit);
        }
    } else if (n == room) {
        const int back = units_of_cut_character(encoding_, n);
        if (back && back < n) {
            n -= back;
            (void)stream_->seek(stream_->tell() - static_cast<int64_t>(back) * unit);
        }
    }
    return n;
}

bool TDiskFile::Get_line(char16_t* buf, int max, bool force) {
    if (!line_stream_ready())
        return false;
    // Files opened in other modes are read the same way: nothing in the system does it,
    // and reading them as they are loses nothing.
    (void)force;
    if (max > LINE_BUFFER_MAX)
        max = LINE_BUFFER_MAX;
    if (max < 2) {
        if (max == 1)
            buf[0] = 0;
        return false;
    }
    if (!skip_mark())
        return false;
    stream_->clear_state();
    const int n = read_piece(max - 1);
    if (n == 0) {
        last_read_ = -1;
        return false;
    }
    copy_piece(encoding_, buf, n);
    position_ = static_cast<int32_t>(stream_->tell());
    return true;
}

bool TDiskFile::Put_line(const char16_t* text) { return put_text(text, !no_mark_); }

bool TDiskFile::put_text(const char16_t* text, bool allow_mark) {
    if (!stream_) {
        debug_msg(u"File:%s closed in Put_line()", name_.Str_ptr(), 1);
        return false;
    }
    if (!writable_) {
        debug_msg(u"File:%s not opened for write in Put_line()", name_.Str_ptr(), 1);
        return false;
    }
    last_read_ = -1;
    (void)stream_->seek(position_);
    if (!text || !*text)
        return true;
    int left = 0;
    while (text[left])
        ++left;
    bool mark = position_ == 0 && allow_mark;
    const char16_t* at = text;
    int piece = PIECE_CHARS;
    while (left > 0) {
        if (piece > left)
            piece = left;
        int room = LINE_BUFFER_MAX - (mark ? 3 : 0);
        while (piece > 10 && utf::encode_utf8(at, piece, nullptr) + 1 > room)
            piece -= 10;
        while (piece > 1 && utf::encode_utf8(at, piece, nullptr) + 1 > room)
            --piece;
        // A piece never ends between the two halves of a surrogate pair.
        if (piece < left && piece > 1 && at[piece - 1] >= 0xD800 && at[piece - 1] <= 0xDBFF)
            --piece;
        int bytes = 0;
        if (mark) {
            std::memcpy(line_buffeR, "\xEF\xBB\xBF", 3);
            bytes = 3;
        }
        bytes += utf::encode_utf8(at, piece, reinterpret_cast<char*>(line_buffeR) + bytes);
        line_buffeR[bytes] = 0;
        if (static_cast<int64_t>(position_) + bytes > INT32_MAX ||
            stream_->write(line_buffeR, static_cast<size_t>(bytes)) != static_cast<size_t>(bytes)) {
            Out_of_room(0, 0);
            return false;
        }
        mark = false;
        position_ = static_cast<int32_t>(stream_->tell());
        if (position_ > size_)
            size_ = position_;
        at += piece;
        left -= piece;
    }
    return true;
}

bool TDiskFile::Replace_line(const char16_t* text) {
    if (!stream_) {
        debug_msg(u"File:%s closed in Replace_line()", name_.Str_ptr(), 1);
        return false;
    }
    if (last_read_ < 0) {
        debug_msg(u"Replace_line() called without previous Get_line() for file:%s", name_.Str_ptr(), 1);
        return false;
    }
    (void)stream_->seek(last_read_);
    position_ = last_read_;
    // The first line of a file is rewritten with a mark only when the file has one.
    return put_text(text, !no_mark_ && encoding_ == 8);
}

int TDiskFile::GetChar() {
    if (!stream_)
        return -1;
    int64_t at = stream_->tell();
    int c = 0;
    bool got = read_unit(c);
    (void)stream_->seek(at);
    if (!got)
        return encoding_ == 16 ? 65535 : -1;
    return c;
}

bool TDiskFile::NextChar(char& c) {
    if (!stream_) {
        debug_msg(u"File:%s closed in NextChar()", name_.Str_ptr(), 1);
        return false;
    }
    return stream_->read(&c, 1) == 1;
}

bool TDiskFile::PutChar(char c) {
    if (!stream_) {
        debug_msg(u"File:%s closed in PutChar()", name_.Str_ptr(), 1);
        return false;
    }
    if (!writable_) {
        debug_msg(u"File:%s not opened for write in PutChar()", name_.Str_ptr(), 1);
        return false;
    }
    return stream_->write(&c, 1) == 1;
}

void TDiskFile::SaveChar(int i, int c) {
    if (i < 0 || i > LINE_BUFFER_MAX)
        return;
    if (encoding_ == 16)
        line16_buffeR[i] = static_cast<char16_t>(c);
    else
        line_buffeR[i] = static_cast<unsigned char>(c);
}

bool test_utf16() {
    TDiskFile file;
    if (!file.Open(u"test_utf16.txt", u"rb")) {
        test_box(u"Cannot open");
        return false;
    }
    char16_t line[LINE_BUFFER_MAX];
    while (file.Get_line(line, LINE_BUFFER_MAX))
        test_box(line);
    return true;
}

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

bool TDiskFile::Get_line(char16_t* buf, int max, bool force) {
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
    if (encoding_ < 0) {
        char head[4] = {0, 0, 0, 0};
        (void)stream_->seek(0);
        size_t got = stream_->read(head, 4);
        // A UTF-32 mark counts only when four bytes are there: FF FE alone is UTF-16.
        int mark = got == 4                                                             ? end_bom(head)
                   : same_pattern(BOM_UTF8, head)                                       ? 3
                   : same_pattern(BOM_UTF16LE, head) || same_pattern(BOM_UTF16BE, head) ? 2
                                                                                        : 0;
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
    stream_->clear_state();

    const int unit = encoding_ == 16 ? 2 : 1;
    int n = 0;
    int c = 0;
    bool more = false;
    while (n < max - 1) {
        if (!read_unit(c)) {
            more = false;
            break;
        }
        more = true;
        if (c == 0 || (encoding_ == 16 && c == 0xFFFF))
            break;
        if (c == '\r' || c == '\n')
            break;
        if (encoding_ == 16)
            line16_buffeR[n++] = static_cast<char16_t>(c);
        else
            line_buffeR[n++] = static_cast<unsigned char>(c);
        more = false;
    }
    bool line_end = more && (c == '\r' || c == '\n');
    if (line_end) {
        if (encoding_ == 16)
            line16_buffeR[n++] = u'\n';
        else
            line_buffeR[n++] = '\n';
        int next = 0;
        if (read_unit(next)) {
            bool pair = (c == '\r' && next == '\n') || (c == '\n' && next == '\r');
            if (!pair)
                (void)stream_->seek(stream_->tell() - unit);
        }
    } else if (n == max - 1) {
        // A piece never ends inside a character: a cut UTF-8 sequence or a lone high
        // surrogate waits for the next piece.
        int back = 0;
        if (encoding_ == 8) {
            int k = n - 1;
            while (k >= 0 && k > n - 4 && (line_buffeR[k] & 0xC0) == 0x80)
                --k;
            if (k >= 0 && line_buffeR[k] >= 0xC0) {
                int need = line_buffeR[k] >= 0xF0 ? 4 : line_buffeR[k] >= 0xE0 ? 3 : 2;
                if (n - k < need)
                    back = n - k;
            }
        } else if (encoding_ == 16 && line16_buffeR[n - 1] >= 0xD800 && line16_buffeR[n - 1] <= 0xDBFF) {
            back = 1;
        }
        if (back && back < n) {
            n -= back;
            (void)stream_->seek(stream_->tell() - back * unit);
        }
    }
    if (n == 0) {
        last_read_ = -1;
        return false;
    }
    if (encoding_ == 16) {
        std::memcpy(buf, line16_buffeR, static_cast<size_t>(n) * sizeof(char16_t));
        buf[n] = 0;
    } else if (encoding_ == 8) {
        int units = utf::decode_utf8(reinterpret_cast<const char*>(line_buffeR), n, buf);
        buf[units] = 0;
    } else {
        for (int i = 0; i < n; ++i)
            buf[i] = line_buffeR[i];
        buf[n] = 0;
    }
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

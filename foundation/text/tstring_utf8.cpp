// TString: the UTF-8 form that record fields store, and the 8-bit views handed to code that
// takes byte strings.
#include <algorithm>
#include <cstring>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "foundation/text/utf_codec.h"

namespace {

// Fields are written through this one buffer, so writing a record allocates nothing. The
// UTF-8 form of a field text may be up to 511 bytes; a longer one is refused.
constexpr int field_form_limit = 511;
char cbuffeR[field_form_limit + 1];

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

bool TString::CopyFromUtf8(const char* bytes, int n) {
    if (n < 1) {
        clear_text();
        return true;
    }
    if (!bytes) {
        clear_text();
        return false;
    }
    // n bytes never decode to more than n units.
    if (capacity_ < n + 1) {
        release_text();
        text_ = new char16_t[static_cast<size_t>(n) + 1]();
        capacity_ = n + 1;
    }
    length_ = utf::decode_utf8(bytes, n, text_);
    text_[length_] = 0;
    return true;
}

bool TString::FitUtf8(int width) const {
    if (width < 1)
        return false;
    if (IsEmpty())
        return true;
    const int bytes = utf::encode_utf8(text_, length_, nullptr);
    return bytes <= field_form_limit && bytes > 0 && bytes <= width;
}

bool TString::SaveToUtf8(char* field, int width, const char* name) const {
    if (width < 1 || !field) {
        debug_msg(u"No UTF-8 buffer", 1);
        return false;
    }
    if (IsEmpty()) {
        std::memset(field, ' ', static_cast<size_t>(width));
        return true;
    }
    const int bytes = utf::encode_utf8(text_, length_, nullptr);
    if (bytes > field_form_limit) {
        const TString field_name(name ? name : "");
        debug_msg(u"Field: %s is too small for data", field_name.Str_ptr(), 1);
        return false;
    }
    utf::encode_utf8(text_, length_, cbuffeR);
    // A text that does not fit loses whole characters from its end, never half of one.
    int kept = std::min(bytes, width);
    while (kept < bytes && kept > 0 && continuation_byte(cbuffeR[kept]))
        --kept;
    std::memcpy(field, cbuffeR, static_cast<size_t>(kept));
    std::memset(field + kept, ' ', static_cast<size_t>(width - kept));
    if (bytes <= width)
        return true;
    if (!name || !name[0])
        return false;
    // The field may hold a key or a password, so the report gives its sizes, not its text.
    TString report(name);
    report << u": (Length:" << length_ << u" File Needs:" << bytes << u" Max:" << width << u")";
    append_too_long(report.Str_ptr());
    return true;
}

char* TString::view_room(int bytes) {
    if (view_capacity_ < bytes) {
        release_view();
        view_ = new char[static_cast<size_t>(bytes)];
        view_capacity_ = bytes;
    }
    return view_;
}

char* TString::Chr_ptr(char mode) {
    if (!text_)
        return nullptr;
    if (mode == 'U' || mode == 'u') {
        const auto encode = mode == 'U' ? utf::encode_utf8 : utf::encode_utf7;
        const int bytes = encode(text_, length_, nullptr);
        encode(text_, length_, view_room(bytes + 1));
        view_[bytes] = 0;
        view_length_ = bytes;
        return view_;
    }
    view_room(length_ + 1);
    for (int i = 0; i <= length_; ++i) {
        const char16_t c = text_[i];
        if (mode == '7')
            view_[i] = c < 128 ? static_cast<char>(c) : '%';
        else
            view_[i] = c < 256 ? static_cast<char>(c) : '?';
    }
    view_length_ = length_;
    return view_;
}

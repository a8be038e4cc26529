/*
 * Builds, fills, reads and extends a string's own NUL-terminated UTF-16 buffer. Assignments either
 * go through `assign` or empty the string and append to it; whole texts are appended by
 * `append_text`, single characters by `operator<<(char16_t)`. A default-built string has no buffer
 * and capacity 0 until something is stored. When a text outgrows its buffer, a larger one is
 * filled first, then the old one is cleared and freed, and only then are pointer and capacity
 * replaced. Length, capacity and pointer must change together, because most methods trust the
 * cached length.
 */
#include "foundation/text/tstring.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/number_text.h"
#include "platform/os/secrets.h"
#include "platform/os/state_resets.h"

const void* append_ptR = nullptr;
TString TOO_LONG_FILE;
// Stands below both globals because initialization within one file runs from top to bottom, so the
// call gets objects that are already built.
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(append_ptR, TOO_LONG_FILE);

namespace {

// Reads of an index outside the text see this copy; writes through it land nowhere.
char16_t scratch_chaR = 0;

// The count includes the NUL. The zero fill makes a new buffer a valid empty text, which `append`
// needs because it looks for the end of what is already there.
char16_t* allocate(int units) {
    auto* buffer = new char16_t[static_cast<size_t>(units)];
    std::fill_n(buffer, units, u'\0');
    return buffer;
}

// For 10 characters this gives 10 + 1 + 3 = 14 units, so a run of single appends does not
// reallocate each time.
int grown_capacity(int needed) { return needed + 1 + needed / 3; }

} // namespace

// ---------------------------------------------------------------- construction

TString::TString(int n) : capacity_(std::max(n + 1, 2)), text_(allocate(capacity_)) {}

TString::TString(char16_t c) : length_(c ? 1 : 0), capacity_(2), text_(allocate(2)) { text_[0] = c; }

// The fields start from their defaults in the class, so `assign` sees capacity 0 and allocates.
// Even a null or empty source leaves a buffer of two units, unlike the default constructor.
TString::TString(const char16_t* s) { Set_string(s, -1); }

TString::TString(const char* s) { Set_string(s, -1); }

TString::TString(const TString& other) { Set_string(other.text_, -1); }

TString::~TString() {
    release_text();
    release_view();
}

// A text may be a password, a key or a clear text: its units are cleared before the
// buffer goes back to the heap, where the next owner or a core file would find them.
void TString::release_text() {
    plat::os::clear_secret(text_, static_cast<size_t>(capacity_ > 0 ? capacity_ : 0) * sizeof(char16_t));
    delete[] text_;
}

void TString::release_view() {
    plat::os::clear_secret(view_, static_cast<size_t>(view_capacity_ > 0 ? view_capacity_ : 0));
    delete[] view_;
}

// ---------------------------------------------------------------- assignment

void TString::clear_text() {
    // Only a string without a buffer has a capacity this small, since the allocations here are of
    // at least two units.
    if (capacity_ < 2) {
        release_text();
        text_ = allocate(2);
        capacity_ = 2;
    }
    // Emptying is how a password or a key is forgotten: none of it stays in the buffer.
    plat::os::clear_secret(text_, static_cast<size_t>(capacity_) * sizeof(char16_t));
    length_ = 0;
}

// A negative n takes the whole text, otherwise at most n characters up to the NUL: "hello" with 3
// stores "hel". A null or empty source empties the string but keeps its buffer.
template <class U> TString& TString::assign(const U* s, int n) {
    if (!s || !s[0] || n == 0) {
        clear_text();
        return *this;
    }
    // The string's own text is already in place; going on would wipe it before it could be copied.
    if (static_cast<const void*>(s) == static_cast<const void*>(text_))
        return *this;
    int count = 0;
    if (n < 0)
        count = str_len(s);
    else
        while (count < n && s[count])
            ++count;
    // The old text is not needed, so it is freed before the new allocation. The size is exact
    // here, 11 units for 10 characters; spare room comes from appending and inserting.
    if (capacity_ < count + 1) {
        release_text();
        capacity_ = count + 1;
        text_ = allocate(capacity_);
    }
    // A string has a buffer whenever it has a capacity, which the analyzer cannot follow.
    text_[0] = 0; // NOLINT(clang-analyzer-core.NullDereference)
    if (n < 0) {
        // The NUL just written at the front makes `append` start there. The length is taken from
        // its result because the copy is bounded.
        length_ = append(text_, capacity_, s);
        return *this;
    }
    for (int i = 0; i < count; ++i) {
        // Going through unsigned char keeps byte 0xE9 as U+00E9; where char is signed, a direct
        // cast would give 0xFFE9.
        if constexpr (std::is_same_v<U, char>)
            text_[i] = static_cast<char16_t>(static_cast<unsigned char>(s[i]));
        else
            text_[i] = s[i];
    }
    text_[count] = 0;
    length_ = count;
    return *this;
}

TString& TString::Set_string(const char16_t* s, int n) { return assign(s, n); }
TString& TString::Set_string(const char* s, int n) { return assign(s, n); }

TString& TString::Set_string(char16_t c) {
    clear_text();
    // No NUL is written after c: `clear_text` has zeroed the whole buffer, which has at least two
    // units.
    text_[0] = c;
    length_ = c ? 1 : 0;
    return *this;
}

TString& TString::operator=(char16_t c) { return Set_string(c); }
TString& TString::operator=(char c) { return Set_string(text_detail::signed_widen(c)); }
TString& TString::operator=(const char16_t* s) { return Set_string(s, -1); }
TString& TString::operator=(const char* s) { return Set_string(s, -1); }

TString& TString::operator=(const TString& other) {
    if (this != &other)
        Set_string(other.text_, -1);
    return *this;
}

TString& TString::operator=(int v) { return *this = static_cast<long long>(v); }
TString& TString::operator=(long v) { return *this = static_cast<long long>(v); }

TString& TString::operator=(long long v) {
    clear_text();
    return *this << v;
}

TString& TString::operator=(double v) {
    clear_text();
    return *this << v;
}

// A negative n takes the end of the source: "abcdef" with -2 has length 6, so the copy starts at 4
// and gives "ef". Asking for more than there is takes the whole text.
template <class U> TString& TString::copy_part(const U* s, int n) {
    if (static_cast<const void*>(s) == static_cast<const void*>(text_) && s)
        return *this;
    if (n >= 0)
        return assign(s, n);
    const int len = str_len(s);
    const int take = std::min(-n, len);
    return assign(s + (len - take), -1);
}

TString& TString::Copy(const char16_t* s, int n) { return copy_part(s, n); }
TString& TString::Copy(const char* s, int n) { return copy_part(s, n); }
TString& TString::Copy(const TString& s, int n) { return copy_part(s.text_, n); }

// Exchanges the texts by copying, not the buffers, so a pointer from `Str_ptr` does not follow its
// text to the other string.
void swap(TString& a, TString& b) {
    TString keep(a);
    a = b;
    b = keep;
}

// ---------------------------------------------------------------- access

char16_t& TString::operator[](int i) {
    // An index equal to the length is valid and reaches the closing NUL.
    if (text_ && i >= 0 && i <= length_)
        return text_[i];
    if (!text_) {
        if (i == 0) {
            clear_text();    // leaves a buffer of two
            return text_[0]; // NOLINT(clang-analyzer-core.uninitialized.UndefReturn)
        }
        debug_msg(u"Empty string in TString[%d]", i, 0, 1);
        *this = u"Empty string?";
        scratch_chaR = text_[0];
        return scratch_chaR;
    }
    // The text itself may be a key or a password, so the report gives only its length.
    TString report(u"Invalid index in TString[");
    report << i << u"]\n   string=" << (length_ < 1 ? u"*EMPTY" : u"*TEXT") << u" (length=" << length_ << u")";
    debug_msg(report.Str_ptr(), 1);
    // Reloaded at each bad access, so a stray write through an earlier result is not read back.
    scratch_chaR = text_[0];
    return scratch_chaR;
}

// Only spaces and tabs count as blank; a line break is content.
bool TString::IsAny() const {
    for (int i = 0; i < length_; ++i)
        if (text_[i] != u' ' && text_[i] != u'\t')
            return true;
    return false;
}

// An empty string is neither blank nor any.
bool TString::IsBlank() const { return length_ > 0 && !IsAny(); }

// ---------------------------------------------------------------- appending

bool TString::overlaps(const void* p) const {
    const auto* c = static_cast<const char16_t*>(p);
    return text_ && c >= text_ && c < text_ + capacity_;
}

// `needed` leaves out the NUL. The old buffer is the source of the copy, so it can be released
// only after `append` has run.
void TString::grow_for(int needed) {
    if (capacity_ >= needed + 1)
        return;
    const int capacity = grown_capacity(needed);
    char16_t* buffer = allocate(capacity);
    length_ = append(buffer, capacity, text_);
    release_text();
    text_ = buffer;
    capacity_ = capacity;
}

template <class U> TString& TString::append_text(const U* s) {
    // With `s << s`, growing would free the source, and even without growth the append would
    // overwrite the NUL that ends it. The copy has its own buffer, so the second call does not
    // come back here.
    if (overlaps(s)) {
        const TString copy(s);
        return append_text(copy.text_);
    }
    const int n = str_len(s);
    // Appending nothing still gives a bufferless string its empty buffer, so `Str_ptr` is not null
    // afterwards.
    if (n == 0) {
        if (!text_)
            clear_text();
        return *this;
    }
    // A text that single characters took past the cap keeps its length; counting it again
    // would stop at the cap and lose track of the characters behind it.
    if (length_ >= MAX_STRING_LEN) {
        // At the cap the whole addition is dropped, not just its tail.
        text_detail::report_cut(text_, length_, n);
        return *this;
    }
    grow_for(length_ + n);
    length_ = append(text_, capacity_, s);
    return *this;
}

TString& TString::operator<<(const char16_t* s) { return append_text(s); }
TString& TString::operator<<(const TString& s) { return append_text(s.text_); }
TString& TString::operator<<(const char* s) { return append_text(s); }

// Does not test the cap, so single characters can take the text past it. A NUL is skipped, since
// it would end the text while the length went on counting.
TString& TString::operator<<(char16_t c) {
    if (!c)
        return *this;
    grow_for(length_ + 1);
    text_[length_] = c;
    text_[++length_] = 0;
    return *this;
}

TString& TString::operator<<(char c) { return *this << text_detail::signed_widen(c); }
TString& TString::operator<<(bool b) { return *this << (b ? u'T' : u'F'); }
TString& TString::operator<<(int v) { return *this << static_cast<long long>(v); }
TString& TString::operator<<(long v) { return *this << static_cast<long long>(v); }

TString& TString::operator<<(long long v) {
    char16_t digits[40] = {};
    append(digits, v);
    return append_text(static_cast<const char16_t*>(digits));
}

TString& TString::operator<<(double v) {
    // The longest double text: 309 digits, their grouping symbols, sign, decimals.
    char16_t digits[512] = {};
    append(digits, v);
    return append_text(static_cast<const char16_t*>(digits));
}

// Does not stop at a NUL, so s must have n readable units; a NUL among them is skipped and the
// rest still goes in.
TString& TString::Append(const char16_t* s, int n) {
    for (int i = 0; s && i < n; ++i)
        *this << s[i];
    return *this;
}

TString& TString::Append(const char* s, int n) {
    for (int i = 0; s && i < n; ++i)
        *this << s[i];
    return *this;
}

void repeat(TString& s, char16_t c, int n) {
    for (int i = 0; i < n; ++i)
        s << c;
}

// ---------------------------------------------------------------- inserting

namespace {
// Negative positions count from the end: with length 5, -1 gives 4, just before the last
// character, while -9 becomes 0 and 9 becomes 5.
int insert_position(int pos, int length) { return std::clamp(pos < 0 ? pos + length : pos, 0, length); }
} // namespace

TString& TString::InsertAt(char16_t c, int pos) {
    if (!c)
        return *this;
    if (!text_)
        return Set_string(c);
    const int p = insert_position(pos, length_);
    const int needed = length_ + 1;
    if (capacity_ >= needed + 1) {
        // The extra unit moves the NUL along with the tail.
        std::memmove(text_ + p + 1, text_ + p, sizeof(char16_t) * static_cast<size_t>(length_ - p + 1));
        text_[p] = c;
        length_ = needed;
        return *this;
    }
    const int capacity = grown_capacity(needed);
    char16_t* buffer = allocate(capacity);
    // The zero fill ends the new text right after c, so `append` puts the tail there and returns
    // the full length.
    std::copy_n(text_, p, buffer);
    buffer[p] = c;
    length_ = append(buffer, capacity, text_ + p);
    release_text();
    text_ = buffer;
    capacity_ = capacity;
    return *this;
}

template <class U> TString& TString::insert_text(const U* s, int pos) {
    if (!s || !s[0])
        return *this;
    if (!text_)
        return assign(s, -1);
    if (overlaps(s)) {
        const TString copy(s);
        return insert_text(copy.text_, pos);
    }
    const int p = insert_position(pos, length_);
    const int n = str_len(s);
    const int needed = length_ + n;
    // The `insert` call is not told the capacity, so room for the whole result must be proved
    // first.
    if (capacity_ >= needed + 1) {
        insert(text_ + p, s);
        length_ = needed;
        return *this;
    }
    const int capacity = grown_capacity(needed);
    char16_t* buffer = allocate(capacity);
    std::copy_n(text_, p, buffer);
    append(buffer, capacity, s);
    length_ = append(buffer, capacity, text_ + p);
    release_text();
    text_ = buffer;
    capacity_ = capacity;
    return *this;
}

TString& TString::InsertAt(const char16_t* s, int pos) { return insert_text(s, pos); }
TString& TString::InsertAt(const char* s, int pos) { return insert_text(s, pos); }
// Here a negative position means the front, whereas `InsertAt` counts it from the end.
TString& TString::Insert(char16_t c, int pos) { return InsertAt(c, std::max(pos, 0)); }
TString& TString::Insert(const char16_t* s, int pos) { return InsertAt(s, std::max(pos, 0)); }
TString& TString::Insert(const char* s, int pos) { return InsertAt(s, std::max(pos, 0)); }

void insert(TString& s, char16_t c, int n, int pos) {
    for (int i = 0; i < n; ++i)
        s.Insert(c, pos);
}

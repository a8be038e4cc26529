// Keys of keyed record files: prefix indexes, the next free key, the map of changed keys.

#include "records/merge/key_map.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "records/physical_file.h"
#include "records/record_types.h"

TListN<int> num_parT("num_parT");

namespace {

const char16_t* const TOO_MANY = u"Too many similar names in find_unused_key()";

// Character i of the key, 0 where the key is shorter.
char16_t key_char(const TString& key, int i) {
    const char16_t* p = key.Str_ptr();
    return p && i >= 0 && i < key.Length() ? p[i] : 0;
}

int letter_value(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 1;
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 1;
    return 0;
}

// The first three characters of a key; a shorter key is filled up with blanks, so that a
// new key made from it keeps the number in characters 4 to 6.
TString prefix_of(const TString& key) {
    TString prefix;
    for (int i = 0; i < 3; ++i) {
        const char16_t c = key_char(key, i);
        prefix << (c ? c : u' ');
    }
    return prefix;
}

// The number a key holds from its fourth character on, leading blanks skipped.
int key_number(const TString& key) {
    int i = 3;
    while (key_char(key, i) == u' ')
        ++i;
    int n = 0;
    for (char16_t c = key_char(key, i); c >= u'0' && c <= u'9'; c = key_char(key, ++i)) {
        // Anything this large is past every limit already; it must not wrap to a small number.
        if (n >= 100000000)
            return n;
        n = 10 * n + (c - u'0');
    }
    return n;
}

// prefix + n right-aligned in three characters.
void make_key(TString& key, const TString& prefix, int n) {
    key = prefix;
    if (n < 100)
        key << u' ';
    if (n < 10)
        key << u' ';
    key << n;
}

// One step of the odometer over a three-character prefix; false when all three carried.
// Letters run from A to Z (a to z) and carry; any other character goes up by one, except
// that one above the lower-case letters starts again at A: counting it up character by
// character would take tens of thousands of steps for each position.
bool step_prefix(TString& prefix) {
    char16_t* p = prefix.Str_ptr();
    if (!p || prefix.Length() < 3)
        return false;
    for (int i = 2; i >= 0; --i) {
        char16_t& c = p[i];
        if (c == u'Z' || c > u'z') {
            c = u'A';
        } else if (c == u'z') {
            c = u'a';
        } else {
            c = static_cast<char16_t>(c + 1);
            return true;
        }
    }
    return false;
}

// num_parT with one entry per prefix, all 0.
void clear_table() {
    num_parT.Stretch(NUM_KEY_PREFIXES, 1);
    for (int i = 1; i <= NUM_KEY_PREFIXES; ++i)
        num_parT[i] = 0;
}

// num_parT with one entry per prefix, all 0 when it had to be made: a key is never
// looked up past the table's end.
void ensure_table() {
    if (num_parT.Num_ele() != NUM_KEY_PREFIXES || num_parT.Lower() != 1)
        clear_table();
}

bool starts_with(const TString& key, const TString& prefix) {
    for (int i = 0; i < prefix.Length(); ++i)
        if (key_char(key, i) != key_char(prefix, i))
            return false;
    return true;
}

} // namespace

// --- TKeyInfo

TKeyInfo::TKeyInfo(const char* key_field_name, const char* num_field_name)
    : key_field(key_field_name), num_field(num_field_name) {}

void TKeyInfo::Add(TString& source_key, TString& dest_key, TLong dest_record) {
    SourceKey.Add(source_key);
    DestKey.Add(dest_key);
    DestRecordNum.Add(dest_record);
}

void TKeyInfo::Show() {
    TString text(u"Keys");
    if (renumber)
        text << u" for people file";
    text << u":";
    // The three lists grow together; should one be shorter, only the complete entries count.
    int n = SourceKey.Num_ele();
    if (DestKey.Num_ele() < n)
        n = DestKey.Num_ele();
    if (DestRecordNum.Num_ele() < n)
        n = DestRecordNum.Num_ele();
    for (int i = 1; i <= n; ++i) {
        if (SourceKey[i] == DestKey[i])
            continue;
        text << u" " << SourceKey[i] << u"=>" << DestKey[i] << u" R#" << static_cast<int>(DestRecordNum[i]);
    }
    info_box(text.Str_ptr(), nullptr);
}

// --- keys

int key_index(const TString& key) {
    return 1 + letter_value(key_char(key, 0)) + 27 * letter_value(key_char(key, 1)) +
           729 * letter_value(key_char(key, 2));
}

bool inc_name(TString& key) {
    if (key.Length() < 3) {
        TString padded = prefix_of(key);
        key = padded;
    }
    return step_prefix(key);
}

void init_keys(TString& key, TPhysicalFile& file) {
    clear_table();
    file.SetBefore(1);
    while (file.Read(NEXT_REC)) {
        const int i = key_index(key);
        const int n = key_number(key);
        if (n > num_parT[i])
            num_parT[i] = n;
    }
}

bool find_unused_key(TString& key) {
    ensure_table();
    TString prefix = prefix_of(key);
    for (;;) {
        const int i = key_index(prefix);
        const int n = num_parT[i];
        if (n < MAX_KEY_NUMBER) {
            num_parT[i] = n + 1;
            make_key(key, prefix, n + 1);
            return true;
        }
        if (!step_prefix(prefix)) {
            debug_msg(TOO_MANY, 1);
            return false;
        }
    }
}

bool find_unused_key_old(TString& key, TPhysicalFile& file) {
    TString prefix = prefix_of(key);
    for (;;) {
        int highest = 0;
        file.SetBefore(1);
        while (file.Read(NEXT_REC)) {
            if (!starts_with(key, prefix))
                continue;
            const int n = key_number(key);
            if (n > highest)
                highest = n;
        }
        if (highest < MAX_KEY_NUMBER) {
            make_key(key, prefix, highest + 1);
            return true;
        }
        if (!step_prefix(prefix)) {
            debug_msg(TOO_MANY, 1);
            return false;
        }
    }
}

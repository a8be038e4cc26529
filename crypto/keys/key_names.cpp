// Key-file prefixes, sequence numbers and the next free key-file name.
#include "crypto/keys/key_names.h"

#include <set>
#include <string_view>

#include "foundation/diag/messages.h"
#include "foundation/files/file_search.h"
#include "foundation/text/text_compare.h"
#include "foundation/ui/program_globals.h"

// Chooses the name of a user's next key file: the profile name becomes a prefix, the numbers found
// under it are collected, and a free one is appended. The last prefix is kept here and handed out
// by pointer; each format_key_name call overwrites it, so a caller must copy the text to keep it.
TString key_namE;

const char16_t* format_key_name(TString& name) {
    TString prefix(name);
    prefix.AlphaOnly();
    key_namE = u"";
    bool blank = false;
    for (int i = 0; i < prefix.Length(); ++i) {
        const char16_t c = prefix.Str_ptr()[i];
        if (c == u' ') {
            // blank stays set through a run of spaces, so the run yields a single dash.
            if (!blank)
                key_namE << u'-';
            blank = true;
            continue;
        }
        blank = false;
        key_namE << c;
    }
    key_namE << u'-';
    return key_namE.Str_ptr();
}

// Searches from the end, so dashes inside the prefix do no harm: "Mary-Ann-12.bkey" gives 12.
int get_seq(TString& name) {
    const char16_t* s = name.Str_ptr();
    int dash = -1;
    for (int i = name.Length() - 1; i >= 0; --i)
        if (s[i] == u'-') {
            dash = i;
            break;
        }
    if (dash < 0)
        return 0;
    // The number ends at the dot in "Mary-7.bkey" but at the underscore in "Mary-7_vkey.zve".
    const char16_t end = name.Contains(u".bkey", 1) ? u'.' : u'_';
    int stop = -1;
    for (int i = dash + 1; i < name.Length(); ++i)
        if (s[i] == end) {
            stop = i;
            break;
        }
    if (stop < 0)
        return -1;
    TString number;
    number.Set_string(s + dash + 1, stop - dash - 1);
    return static_cast<int>(str_float(number.Str_ptr()));
}

int get_key_name(TString& path, const char* ext) {
    path = format_key_name(profile_namE);
    // ext is tested first because a string_view must not be built from a null pointer.
    const bool private_key = ext && std::string_view(ext) == "vkey";
    TString pattern(path);
    pattern << (private_key ? u"*_vkey.zve" : u"*.bkey");
    std::set<int> used;
    TString found;
    while (file_search(found, pattern.Str_ptr(), false)) {
        // Names without a usable number give 0 or less and reserve nothing.
        const int n = get_seq(found);
        if (n >= 1)
            used.insert(n);
    }
    // Numbers it did not see may be taken: a new key under one would replace the key there.
    if (!file_search_failure().IsEmpty()) {
        TString text(u"Cannot choose a name for the new key: the keys could not be listed.\n   ");
        text << file_search_failure();
        info_box(text.Str_ptr(), nullptr);
        path = u"";
        return -1;
    }
    if (used.size() >= MAX_KEY_SEQ) {
        info_box(u"Too many private keys,\nThe one w/o a seq# will be overwritten.", nullptr);
        return 0;
    }
    int n = 1;
    if (!used.empty()) {
        n = *used.rbegin() + 1;
        // Normally the number after the highest is taken and gaps stay: 1, 2, 5 leads to 6. With
        // 1, 3, 999 the lowest gap, 2, is used; fewer than 999 numbers are in the set here, so the
        // search finds one within range.
        if (n > MAX_KEY_SEQ)
            for (n = 1; used.count(n); ++n) {
            }
    }
    path << n;
    if (ext && *ext)
        path << u'.' << ext;
    return n;
}

// File-name characters and the text of the last error.
#include "foundation/diag/messages.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "platform/os/last_error.h"
#include "platform/os/utf.h"

// This string and the next are parallel: the character at position k here is replaced by the one
// at k there, so both need the same length and order. "a:b" becomes "a-b", position 2 in each.
const char16_t* INVALID_FILE_CHARS = u"\\/:*?<>|\"";
const char16_t* REPLACE_FILE_CHARS = u"_%-@#[]!'";

// A null or empty name holds no bad character and so passes.
bool is_valid_name(const char16_t* name) {
    for (const char16_t* p = name; p && *p; ++p)
        for (const char16_t* bad = INVALID_FILE_CHARS; *bad; ++bad)
            if (*p == *bad)
                return false;
    return true;
}

void fix_file_name(TString& name) {
    char16_t* s = name.Str_ptr();
    for (int i = 0; s && i < name.Length(); ++i) {
        // A zero inside the counted length would cut the name short for readers that stop there.
        if (s[i] == 0) {
            s[i] = u'_';
            continue;
        }
        for (int k = 0; INVALID_FILE_CHARS[k]; ++k)
            if (s[i] == INVALID_FILE_CHARS[k])
                s[i] = REPLACE_FILE_CHARS[k];
    }
}

void append_last_err(TString& text) {
    unsigned code = plat::os::last_error();
    if (code == 0) {
        text << u"No System error";
        return;
    }
    std::u16string message = plat::os::from_utf8(plat::os::last_error_text(code));
    // A text over 149 characters is dropped whole, but the error number still follows.
    if (message.size() > 149)
        message.clear();
    // Trailing line ends and other control characters go, so the "Err#" line follows directly.
    while (!message.empty() && message.back() < 32)
        message.pop_back();
    text << u"System error: " << message.c_str() << u"\n   Err# " << static_cast<long long>(code);
}

void append_show_last_err(TString& text) {
    text << u"\n\n(";
    append_last_err(text);
    text << u")";
    info_box(text.Str_ptr(), nullptr);
}

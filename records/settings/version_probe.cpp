// The installed-version probe: the settings record first, then the marker in the program.

#include "records/settings/version_probe.h"

#include "foundation/files/disk_file.h"
#include "foundation/text/number_text.h"
#include "foundation/text/tstring.h"
#include "records/settings/perm_vars.h"

namespace {

// Reads only the version: no field beyond VERSION_NUM is bound.
class TVersionOnly final : public TPermVarsBase {
public:
    // Must return true although it binds nothing, or ReadPerm would stop with 'E' before reading
    // the version.
    bool LinkVars(TLinkAction) override { return true; }
};

bool accepted_ending(const char16_t* path, int n) {
    // Programs here carry no extension; their settings file is named by appending one.
    bool has_dot = false;
    // Stops at the last slash, so "/opt/v1.2/tool" counts as having no extension.
    for (int k = n - 1; k >= 0 && path[k] != u'/'; --k)
        has_dot = has_dot || path[k] == u'.';
    if (!has_dot && n > 0)
        return true;
    if (n < 3)
        return false;
    const TString tail(path + n - 3);
    // Only all-upper or all-lower spellings pass; "Exe" is refused.
    return tail == u"EXE" || tail == u"exe" || tail == u"PHF" || tail == u"phf";
}

bool is_letter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

} // namespace

float version_num(const char16_t* path, const char16_t* marker) {
    if (!path)
        return 0.0f;
    int n = 0;
    while (path[n])
        ++n;
    if (!accepted_ending(path, n))
        return 0.0f;
    {
        TString settings;
        set_perm_name(settings, path);
        TVersionOnly probe;
        // A non-strict probe stays quiet when the file is missing and accepts the fields it does
        // not bind.
        probe.strict = false;
        if (probe.ReadPerm(settings.Str_ptr(), 0) == 'Y')
            return probe.VERSION_NUM;
    }
    if (!marker || !marker[0])
        return 0.0f;
    TDiskFile program;
    if (!file_contains(program, path, marker, u"rb"))
        return 0.0f;
    // Up to a line end (or the text's terminator) or 7 characters.
    char16_t text[8] = {};
    int k = 0;
    unsigned char b = 0;
    while (k < 7 && program.Get_byte(b) && b != '\n' && b != '\r' && b != 0)
        text[k++] = b;
    program.Close();
    // Seven characters mean no end was met in time, so at most six are accepted: "1.25" followed
    // by a NUL gives 1.25.
    if (k > 6)
        return 0.0f;
    return static_cast<float>(TString(text).Get_num());
}

bool file_contains(TDiskFile& file, const char16_t* path, const char16_t* marker, const char16_t* mode) {
    if (!marker || !file.Open(path, mode, nullptr))
        return false;
    const bool digit_first = marker[0] >= u'0' && marker[0] <= u'9';
    // Multiplied in 64 bits so that a large size does not overflow a 32-bit long; a file of 1000
    // bytes is searched from byte 300.
    if (digit_first && !file.Set_pos(static_cast<long>(static_cast<long long>(file.Size()) * 3 / 10)))
        return false;
    int i = 0;
    unsigned char b = 0;
    for (;;) {
        if (!file.Get_byte(b))
            return false;
        // Skipped letters do not reset the match, so "1a2" in the file satisfies the marker "12".
        if (digit_first && is_letter(b))
            continue;
        // The marker's own terminator is compared like any other character, which is how the
        // closing NUL byte is required.
        if (marker[i] == u'*' || marker[i] == b) {
            ++i;
            if (b == 0)
                return true;
        } else if (i > 0) {
            // The byte that broke the match may itself begin a new one: for marker "AB", the bytes
            // "AAB" and a NUL are still found.
            i = marker[0] == u'*' || marker[0] == b ? 1 : 0;
        }
    }
}

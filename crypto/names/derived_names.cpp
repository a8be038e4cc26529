// Deriving a file's name from its source and finding the source's name again.
#include "crypto/names/derived_names.h"

#include "foundation/diag/messages.h"
#include "foundation/text/char_utils.h"
#include "foundation/text/tstring.h"

namespace {

// Start of the name part: just behind the last '/', 0 when there is none.
int name_begin(const TString& path) {
    for (int i = path.Length() - 1; i >= 0; --i)
        if (path.Str_ptr()[i] == u'/')
            return i + 1;
    return 0;
}

int last_of(const TString& text, char16_t c, int from) {
    for (int i = text.Length() - 1; i >= from; --i)
        if (text.Str_ptr()[i] == c)
            return i;
    return -1;
}

const char16_t* kind_word(const TString& suffix) {
    if (suffix.Length() < 3)
        return u"";
    if (suffix.Eq(u"zve", 1))
        return u"encrypted ";
    if (suffix.Eq(u"zvc", 1))
        return u"compressed ";
    return u"??? ";
}

} // namespace

bool change_suffix(TString& path, const char* suffix) {
    if (path.Length() > 0 && path.Str_ptr()[path.Length() - 1] == u'/')
        path.Truncate(path.Length() - 1);
    const int start = name_begin(path);
    // A leading dot marks a hidden file, not an extension.
    const int dot = last_of(path, u'.', start + 1);
    if (dot > start)
        path[dot] = u'_';
    path << u'.' << (suffix ? suffix : "");
    return true;
}

namespace {

bool restore_suffix(TString& path, bool is_file, bool tell) {
    TString suffix;
    const int d = find_last(u'.', path.Str_ptr(), 0);
    if (d > 0) {
        suffix.Set_string(path.Str_ptr() + d + 1, path.Length() - d - 1);
        path.Truncate(d);
        if (!is_file)
            return true;
        // Only a '_' inside the name part can be the folded extension's dot; one in a folder
        // name would move the restored file into another folder.
        const int start = name_begin(path);
        const int u = last_of(path, u'_', start + 1);
        if (u >= 1 && path.Length() - u - 1 <= 4) {
            path[u] = u'.';
            return true;
        }
    }
    if (!tell)
        return false;
    TString msg(u"The ");
    msg << kind_word(suffix) << (is_file ? u"file" : u"folder") << u": " << path << u"\nShould be in the format <name>";
    if (is_file)
        msg << u"_old";
    msg << u'.' << suffix;
    info_box(msg.Str_ptr(), nullptr);
    return false;
}

} // namespace

bool orig_suffix(TString& path, bool is_file) { return restore_suffix(path, is_file, true); }

bool orig_suffix_quiet(TString& path, bool is_file) { return restore_suffix(path, is_file, false); }

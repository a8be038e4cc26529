/*
 * Scans a path backwards for its last separator and copies what follows.
 */
#include "crypto/container/name_part.h"

#include "foundation/text/tstring.h"

namespace {
bool separator(char16_t c) { return c == u'/' || c == u'\\'; }
} // namespace

void last_part(TString& out, const TString& path) {
    int end = path.Length();
    // Drops one separator only: "a/b/" gives "b", but "a//" and a lone "/" give length 0.
    if (end > 1 && separator(path.Str_ptr()[end - 1]))
        --end;
    int start = 0;
    for (int i = end - 1; i >= 0; --i)
        if (separator(path.Str_ptr()[i])) {
            start = i + 1;
            break;
        }
    out.Set_string(path.Str_ptr() + start, end - start);
}

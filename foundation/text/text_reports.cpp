// What the bounded primitives report when a text meets the cap.
#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

void text_detail::report_max_length() { debug_msg(u"Max string length in str_len()", 1); }

void text_detail::report_cut(const void* dst, int length, int added) {
    if (dst == append_ptR)
        return;
    // The cut text may be a key or a password, so the report gives only its length.
    TString report(u"String has ");
    report << length << u" characters and\n   trying to add:\n     " << added << u" characters\n   in append()";
    debug_msg(report.Str_ptr(), 1);
    append_ptR = dst;
}

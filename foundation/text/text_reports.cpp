// What the bounded primitives report when a text meets the cap, and the report of a text
// that does not fit a record field.
#include "foundation/diag/debug_msg.h"
#include "foundation/files/too_long_file.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "foundation/ui/ui_service.h"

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

// Until something names a dump file (set_too_long), every such report is a box.
void append_too_long(const char16_t* text) {
    if (!TOO_LONG_FILE.IsEmpty()) {
        append_too_long_file(text);
        return;
    }
    TString message(u"This field is too long:\n");
    message << text << u"\n\nExtra characters will be removed.";
    ui().message_box(nullptr, set_custom(message.Str_ptr()), set_custom(u"Info:"), mb::ICONINFORMATION);
}

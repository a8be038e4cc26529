// Showing the diagnostic log to a developer, then starting it afresh.
#include "foundation/diag/debug_log.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/tstring.h"

void show_debug() {
    if (!test_mode())
        return;
    TDiskFile file;
    if (!file.Open(DEBUG_TXT, u"rt"))
        return;
    TString text;
    char16_t line[LINE_BUFFER_MAX];
    while (file.Get_line(line, LINE_BUFFER_MAX))
        text << line;
    file.Close();
    test_box(text.Str_ptr());
    (void)delete_file(DEBUG_TXT); // a log that stays is only shown again
}

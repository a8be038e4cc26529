/*
 * Shows one message box for each decrypt into a folder that was cut off, its wording chosen by
 * whether the files it had replaced are back.
 */
#include "app/startup/cut_off_merges.h"

#include "crypto/workfile/work_journal.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"

void tell_cut_off_merges() {
    // With no interrupted merge the body never runs, so an ordinary start shows no box here.
    for (const TInterruptedMerge& merge : take_interrupted_merges()) {
        TString text(u"A decrypt into the folder:\n   ");
        append_native(text, merge.folder);
        if (merge.put_back)
            text << u"\nwas cut off before it was complete.\n\nEvery file it had replaced is back as it was,\n"
                    u"and what it had added is gone. The encrypted\nfile was kept: you can decrypt it again.";
        else
            text << u"\nwas cut off before it was complete.\n\nWhat it had replaced cannot be put back now:\n"
                    u"is its disk there? This is tried again at the\nnext start.";
        info_box(text.Str_ptr(), nullptr);
    }
}

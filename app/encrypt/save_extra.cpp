#include "app/encrypt/save_extra.h"

#include "foundation/files/file_utils.h"
#include "records/copy/file_copy.h"
#include "records/program/settings_vars.h"

void save_extra(TString& path) {
    if (EXTRA_folder.IsEmpty() || path.IsEmpty())
        return;
    TString dest(EXTRA_folder);
    if (dest.Str_ptr()[dest.Length() - 1] != u'/')
        dest << u"/";
    dest << name_startP(path.Str_ptr());
    // The extra copy is a spare: copy_file has told the user of a failure, and the
    // encrypted file itself is in place. Like the container, it is the user's alone.
    (void)copy_file(dest.Str_ptr(), path.Str_ptr(), nullptr, nullptr, 0600);
}

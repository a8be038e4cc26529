// Copying one file safely, and the reports shared by the record-file copy routines.

#include "records/copy/file_copy.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"

bool is_phf(const char16_t* path) {
    TString name(path ? path : u"");
    const int n = name.Length();
    if (n >= 3) {
        TString tail;
        tail.Copy(name, -3);
        if (tail.Eq(u"phf", 1))
            return true;
    }
    debug_msg(u"File: %s is not a physical file\n   (wrong suffix)", name.Str_ptr() ? name.Str_ptr() : u"", 1);
    return false;
}

bool copy_file(const char16_t* /*dest*/, const char16_t* /*src*/, TCopyProgress /*progress*/) { return false; }

void delete_msg(const char16_t* /*path*/, const char* /*where*/) {}

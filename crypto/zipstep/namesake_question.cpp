#include "crypto/zipstep/namesake_question.h"

#include "crypto/workfile/work_file.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

namespace {

bool yes_no_default(const TString& text, const char16_t* title) {
    return msg_box(text.Str_ptr(), title, mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == mb::IDYES;
}

} // namespace

bool agree_to_unpack_over(const TString& target, bool is_file) {
    TString msg(u"The ");
    msg << (is_file ? u"file" : u"folder") << u": " << target << u"\nalready exists\n\nDo you want to over-write it?";
    if (!is_file)
        msg << u"\n\nWhat the encrypted folder holds replaces only what has the same name in it; "
               u"everything else in the folder is kept as it is.";
    return yes_no_default(msg, u"Already Exists:");
}

bool agree_to_replace_decrypted(const TString& path) { return agree_to_overwrite(path); }

#include "foundation/diag/failure.h"

#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"

bool fail(TString& err, const char16_t* text) {
    err << text;
    return false;
}

bool fail(TString& err, const char16_t* text, const TString& reason) {
    err << text;
    if (reason.Length() > 0)
        err << u": " << reason;
    return false;
}

TString& append_reason(TString& text, const std::string& reason) {
    if (reason.empty())
        return text;
    text << u"\n   ";
    return append_native(text, reason);
}

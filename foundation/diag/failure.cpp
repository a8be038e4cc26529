#include "foundation/diag/failure.h"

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
